#pragma once
// Scenes by name. A scene is a builder that fills a fresh root node (adding
// the scene's components); the root goes under the world's scene layer and
// the previous scene is freed whole. Switches happen between frames.
//
// Background loads build with a step routine over several frames while the
// current scene keeps running, then switch at the next frame start.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/node/NodeHandle.h"
#include "engine/routine/Routine.h"

namespace engine {

class Node;
class World;

// What a background load reports; shared with whoever asked for it.
struct SceneLoad {
    float progress = 0;                // 0..1, set by the builder
    bool done = false;                 // built and switched to
    bool allowSceneActivation = true;  // hold the switch while false
    bool failed = false;               // no scene of that name, or replaced by a later load
};

class SceneManager {
  public:
    using Builder = std::function<void(Node& root)>;
    // Builds step by step: co_await between parts and write progress.
    using StepBuilder = std::function<Routine(Node& root, SceneLoad& load)>;

    explicit SceneManager(World& world) : _world(world) {}

    void Register(const std::string& name, Builder builder);
    void RegisterSteps(const std::string& name, StepBuilder builder);
    bool Has(const std::string& name) const { return _scenes.count(name) != 0; }

    // Replaces the current scene at the start of the next frame. False for an
    // unknown name (nothing changes).
    bool LoadScene(const std::string& name);
    // Builds in the background; the switch follows once built and allowed.
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);

    const std::string& CurrentName() const { return _currentName; }
    Node* CurrentRoot() const { return _current.Get(); }
    // The scene asked for and not yet shown (empty when none).
    const std::string& PendingName() const { return _pendingName; }

    // Called by the App between frames.
    void ApplyPending();

    // Moves a node into the service layer so it outlives scene changes.
    void KeepAcrossScenes(Node& node);

  private:
    struct Entry {
        Builder builder;
        StepBuilder steps;
    };
    void SwitchTo(const std::string& name, std::unique_ptr<Node> root);
    Routine BuildInBackground(std::string name, Node* loader, std::shared_ptr<SceneLoad> load);

    World& _world;
    std::unordered_map<std::string, Entry> _scenes;
    std::string _currentName;
    NodeHandle _current;
    std::string _pendingName;
    // Background build: an active loader node owns the routine and holds the
    // new (inactive) root until the switch.
    NodeHandle _loader;
    std::shared_ptr<SceneLoad> _asyncLoad;
    std::string _asyncName;
};

}  // namespace engine
