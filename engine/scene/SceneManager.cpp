#include "engine/scene/SceneManager.h"

#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"

namespace engine {

void SceneManager::Register(const std::string& name, Builder builder) {
    _scenes[name] = Entry{std::move(builder), {}};
}

void SceneManager::RegisterSteps(const std::string& name, StepBuilder builder) {
    _scenes[name] = Entry{{}, std::move(builder)};
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!Has(name)) {
        LogError("no scene named '", name, "'");
        return false;
    }
    if (_scenes[name].steps) {
        LoadSceneAsync(name);  // step-built scenes only load in the background
        return true;
    }
    // The latest request wins: a background load still building is dropped.
    if (Node* loader = _loader.Get()) {
        loader->Destroy();
        if (_asyncLoad) _asyncLoad->failed = true;
        _asyncLoad.reset();
        _asyncName.clear();
    }
    _pendingName = name;
    return true;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    if (!Has(name)) {
        LogError("no scene named '", name, "'");
        load->failed = true;
        return load;
    }
    if (Node* old = _loader.Get()) old->Destroy();  // a newer request wins
    Node* loader = _world.ServiceLayer().CreateChild("SceneLoader:" + name);
    _loader = loader->Handle();
    _asyncLoad = load;
    _asyncName = name;
    loader->StartRoutine(BuildInBackground(name, loader, load));
    return load;
}

Routine SceneManager::BuildInBackground(std::string name, Node* loader,
                                        std::shared_ptr<SceneLoad> load) {
    Node* root = loader->CreateChild(name);
    root->SetActive(false);  // built unseen: no updates, no drawing
    root->SetSize(_world.ViewSize());
    Entry& e = _scenes[name];
    if (e.steps) {
        co_await e.steps(*root, *load);
    } else {
        e.builder(*root);
    }
    load->progress = 1;
    // The frame's own `load` keeps it alive; a raw pointer in the condition
    // keeps shared_ptr copies out of the awaited temporary.
    SceneLoad* state = load.get();
    co_await WaitUntil([state] { return state->allowSceneActivation; });
    // Switch at the next frame start, not in the middle of this one.
    _pendingName = name;
}

void SceneManager::ApplyPending() {
    if (_pendingName.empty()) return;
    std::string name = std::move(_pendingName);
    _pendingName.clear();
    Node* loader = _loader.Get();
    bool prebuilt = loader && _asyncName == name && loader->ChildCount() > 0 && _asyncLoad &&
                    _asyncLoad->progress >= 1;
    std::unique_ptr<Node> root = prebuilt ? loader->Child(0)->DetachFromParent() : nullptr;
    if (loader && _asyncName == name) {
        loader->Destroy();
        if (_asyncLoad) _asyncLoad->done = true;
        _asyncLoad.reset();
        _asyncName.clear();
    }
    SwitchTo(name, std::move(root));
}

void SceneManager::SwitchTo(const std::string& name, std::unique_ptr<Node> root) {
    // Free the old scene first and at once: nothing is walking the tree now,
    // and the new scene's components must not meet the old one's.
    if (Node* old = _current.Get()) old->Destroy();
    _world.FreeDestroyed();
    Node* added = nullptr;
    if (root) {
        added = _world.SceneLayer().AddChild(std::move(root));
    } else {
        // Built in place, inside the world but unseen until complete.
        added = _world.SceneLayer().CreateChild(name);
        added->SetSize(_world.ViewSize());
        added->SetActive(false);
        _scenes[name].builder(*added);
    }
    _current = added->Handle();
    _currentName = name;
    added->SetActive(true);
    LogInfo("scene ", name);
}

void SceneManager::KeepAcrossScenes(Node& node) {
    node.SetParentKeepWorld(&_world.ServiceLayer());
}

}  // namespace engine
