#pragma once
// Behaviour attached to a node: game classes such as a card or a popup are
// components with public fields wired to the nodes of their layout.
//
// Hooks, all on the main thread:
//   Awake      once, right after AddComponent (the node is set)
//   OnEnable   after Awake if enabled and the node is active, and whenever that
//              becomes true again; OnDisable when it stops being true
//   Start      once, before the first Update
//   Update / LateUpdate   every frame while enabled and the node is active
//   OnDestroy  just before the component is freed (end of frame)
// Routines started here belong to the component: they stop when the node is
// deactivated and die with the component. Disabling a component does not stop
// them (only its updates).
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/math/Vec2.h"
#include "engine/routine/RoutineOwner.h"

namespace engine {

class Node;
class RenderContext;
class World;
class Component;

// Weak reference to a component: Get() answers nullptr once it is freed
// (alone or with its node). For services and popups that outlive a frame.
template <class T>
class ComponentRef {
  public:
    ComponentRef() = default;
    ComponentRef(T* component);
    T* Get() const {
        auto l = _life.lock();
        return l && *l ? static_cast<T*>(*l) : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

  private:
    std::weak_ptr<Component*> _life;
};

class Component {
  public:
    Component() : _life(std::make_shared<Component*>(this)) {}
    virtual ~Component() { *_life = nullptr; }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& GetNode() const { return *_node; }
    World* GetWorld() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Removes the component at the end of the frame.
    void Destroy();
    bool IsDestroyed() const { return _destroyed; }

    template <class T>
    T* GetComponent() const;

    // Inactive nodes start nothing (empty handle), as the tree would stop it.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle) { _owned.Stop(handle); }
    void StopAllRoutines() { _owned.StopAll(); }
    std::size_t RunningRoutines() const { return _owned.Running(); }

    CallId CallLater(double seconds, std::function<void()> fn);
    CallId CallLaterRealtime(double seconds, std::function<void()> fn);
    void CancelCall(CallId id);
    void CancelAllCalls();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The empty defaults mark the component so the frame walk stops calling them.
    virtual void Update(double /*dt*/) { _noUpdate = true; }
    virtual void LateUpdate(double /*dt*/) { _noLateUpdate = true; }
    virtual void OnDestroy() {}
    // Runs after LateUpdate for components given to World::AddLatePoll.
    virtual void LatePoll() {}

    // Drawing and pointer hooks (widgets). Draw paints this component's graphic
    // in the node's space; the subtree hooks wrap the node's children too.
    virtual void Draw(RenderContext&) {}
    virtual void BeginSubtree(RenderContext&) {}
    virtual void EndSubtree(RenderContext&) {}
    // Whether a pointer over the node's rectangle hits this node.
    virtual bool RaycastTarget() const { return false; }
    // False lets pointers at this world point pass the subtree by (masks).
    virtual bool AcceptsPointerAt(Vec2 /*world*/) const { return true; }
    // False blocks pointer hits on the whole subtree (canvas groups).
    virtual bool BlocksRaycasts() const { return true; }
    // False makes controls in the subtree ignore the player.
    virtual bool SubtreeInteractable() const { return true; }
    // True for components whose SubtreeInteractable can answer false; controls
    // keep a list of those above them instead of walking up every frame.
    virtual bool GatesInteraction() const { return false; }

    // Internal to the engine.
    const std::shared_ptr<Component*>& Life() const { return _life; }
    void Attach(Node* node) { _node = node; }
    bool StartedFlag() const { return _started; }
    bool HasUpdateWork() const { return !_noUpdate; }
    bool HasLateUpdateWork() const { return !_noLateUpdate; }

  protected:
    // Takes the component's LateUpdate out of the frame walk for good.
    void StopLateUpdates() { _noLateUpdate = true; }

  public:
    void MarkStarted() { _started = true; }
    void MarkDestroyed() { _destroyed = true; }
    // True the first time only: OnDestroy runs once however the end comes.
    bool TakeDestroyNotice() { return !std::exchange(_destroyNoticed, true); }
    RoutineOwner& Owned() { return _owned; }

  private:
    Node* _node = nullptr;
    bool _enabled = true;
    bool _started = false;
    bool _destroyed = false;
    bool _destroyNoticed = false;
    bool _noUpdate = false;
    bool _noLateUpdate = false;
    RoutineOwner _owned;
    std::shared_ptr<Component*> _life;
};

template <class T>
ComponentRef<T>::ComponentRef(T* component) {
    if (component) _life = component->Life();
}

}  // namespace engine

#include "engine/node/Node.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return _node->GetComponent<T>();
}
}  // namespace engine
