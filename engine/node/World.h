#pragma once
// The running tree and its time: clock, routine scheduler, tweens, and the
// root node with its two layers. The scene layer holds the current scene;
// the service layer holds what survives scene changes (drawn above the scene).
//
// Frame order (App::RunFrame drives it; written down once here):
//   1. scene switch, if one was asked for (between frames: nothing is walking)
//   2. clock advance
//   3. pre-update hooks (HTTP pump), then input dispatch (pointer handlers, clicks)
//   4. Start (first time) and Update of every enabled component, in tree order
//   5. tweens
//   6. routines due (timers, next-frame, conditions), then delayed calls
//   7. LateUpdate
//   8. draw
//   9. end-of-frame routines
//  10. components and nodes destroyed this frame are freed
//  11. preferences written if anything changed them (App::FlushPrefs)
// Tweens step before routines so that a routine waiting for a tween resumes on
// the frame it ended. Any tween or wait started during a frame first counts
// on the next one, so a 0.5 s tween and a 0.5 s wait started together end
// together, whichever code started them. Preferences go last so that what
// any step of the frame stored (destructors included) is on disk before the
// next frame: a phone may kill the app between any two frames.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/math/Vec2.h"
#include "engine/node/FramePacing.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/routine/Scheduler.h"
#include "engine/tween/TweenManager.h"

namespace engine {

inline constexpr float REFERENCE_WIDTH = 1136;
inline constexpr float REFERENCE_HEIGHT = 640;
inline constexpr Vec2 REFERENCE_SIZE{REFERENCE_WIDTH, REFERENCE_HEIGHT};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Clock& GetClock() { return _clock; }
    const Clock& GetClock() const { return _clock; }
    Scheduler& GetScheduler() { return _scheduler; }
    TweenManager& Tweens() { return _tweens; }

    Templates& GetTemplates() { return _templates; }

    Node& Root() { return *_root; }
    Node& SceneLayer() { return *_sceneLayer; }
    Node& ServiceLayer() { return *_serviceLayer; }

    // The visible area in layout units: always 640 high, as wide as the
    // window's shape allows.
    void SetViewSize(Vec2 units);
    Vec2 ViewSize() const { return _root->Size(); }

    // Runs every frame before input and updates (the HTTP client's pump).
    void AddPreUpdateHook(std::function<void()> hook);

    // Components that follow their state every frame without keeping their
    // subtree in the frame walk (button looks): LatePoll runs right after
    // LateUpdate while they are active and enabled, until they are freed.
    void AddLatePoll(Component& c);

    // Frame steps, in the order above.
    void BeginFrame(Ticks realTicks);
    void RunPreUpdate();
    void UpdateTree();
    void StepTweens();
    void RunRoutines();
    void LateUpdateTree();
    void RunEndOfFrame();
    void FreeDestroyed();

    // A component whose Update waits for a moment of time (without a
    // routine) says when, each frame it waits, so paced frames do not sleep
    // or jump past it. Cleared when the next frame begins.
    void WakeAt(TimeKind kind, Ticks at);
    // What the tree's time left for the next frame: tweens, routines, timers
    // and wake-ups (FrameFacts' fields the world knows; the rest stays unset).
    FrameFacts TimeFacts() const;

    // Called by Node::Destroy and Component::Destroy.
    void QueueFree(Node* node);
    void QueueComponentFree(Node* owner);
    std::size_t PendingFrees() const { return _toFree.size(); }

  private:
    // True when nothing in the subtree had anything to run.
    bool Walk(Node* n, double dt, bool late);

    // Declared first so they outlive the tree: nodes cancel calls on the way out.
    Clock _clock;
    Scheduler _scheduler{_clock};
    TweenManager _tweens{_clock};
    std::vector<std::function<void()>> _preUpdate;
    std::vector<std::weak_ptr<Component*>> _latePoll;
    Templates _templates;
    std::vector<NodeHandle> _toFree;
    std::vector<NodeHandle> _componentsToFree;
    std::vector<Node*> _nodeScratch;
    std::vector<Component*> _componentScratch;
    std::optional<Ticks> _wakeAt[2];
    std::uint64_t _ranBefore = 0, _endedBefore = 0;  // counts when the frame began
    std::unique_ptr<Node> _root;
    Node* _sceneLayer = nullptr;
    Node* _serviceLayer = nullptr;
};

}  // namespace engine
