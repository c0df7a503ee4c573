/*
 * Keeps a component's flags in step with its hooks, and passes its routines and delayed calls to
 * the RoutineOwner it holds. The scheduler is looked up through the node's world at each call, so
 * a component without a node or world has none to offer.
 */
#include "engine/node/Component.h"

#include "engine/log/Log.h"
#include "engine/node/World.h"

namespace engine {

World* Component::GetWorld() const {
    return _node ? _node->GetWorld() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Reported even when the node is inactive and no hook follows. _enabled is already set, so a
    // hook that asks sees the new value.
    Node::ActivityChanged();
    if (_destroyed || !_node || !_node->ActiveInHierarchy()) return;
    if (enabled) {
        OnEnable();
    } else {
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _node && _node->ActiveInHierarchy();
}

void Component::Destroy() {
    if (_destroyed) return;
    // Marked now (queries stop finding it); OnDestroy and the free come at the
    // end of the frame.
    _destroyed = true;
    Node::StructureChanged();
    StopAllRoutines();
    // The flag above lets this run at most once per component. What is queued is the node, not the
    // component.
    if (World* w = GetWorld()) w->QueueComponentFree(_node);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    World* w = GetWorld();
    // A world implies a node, since GetWorld answers null without one, so _node is set by the last
    // test.
    if (!w || _destroyed || !_node->ActiveInHierarchy()) {
        LogWarning("routine not started: a component of '",
                   _node ? _node->Name() : std::string("?"), "' is inactive or outside the world");
        return {};
    }
    return _owned.Start(&w->GetScheduler(), std::move(routine));
}

CallId Component::CallLater(double seconds, std::function<void()> fn) {
    World* w = GetWorld();
    return _owned.CallLater(w ? &w->GetScheduler() : nullptr, TimeKind::Game, seconds,
                            std::move(fn));
}

CallId Component::CallLaterRealtime(double seconds, std::function<void()> fn) {
    World* w = GetWorld();
    return _owned.CallLater(w ? &w->GetScheduler() : nullptr, TimeKind::Real, seconds,
                            std::move(fn));
}

void Component::CancelCall(CallId id) {
    World* w = GetWorld();
    _owned.Cancel(w ? &w->GetScheduler() : nullptr, id);
}

void Component::CancelAllCalls() {
    World* w = GetWorld();
    _owned.CancelAll(w ? &w->GetScheduler() : nullptr);
}

}  // namespace engine
