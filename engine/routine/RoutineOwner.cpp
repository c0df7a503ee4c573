/*
 * Keeps the strong references to one owner's routines and the ids of its delayed calls, and
 * forwards starts, stops and cancels to the scheduler. Calls carry a weak reference to _token, so
 * they lapse once the owner is destroyed.
 */
#include "engine/routine/RoutineOwner.h"

#include <algorithm>

namespace engine {

RoutineOwner::~RoutineOwner() {
    // Frames go now; states the scheduler still holds are already stopped.
    for (auto& r : _routines) r->stopped = true;
}

RoutineHandle RoutineOwner::Start(Scheduler* scheduler, Routine routine) {
    if (!scheduler) return {};
    std::erase_if(_routines, [](auto& s) { return !s->Alive(); });
    auto state = scheduler->Start(std::move(routine));
    RoutineHandle handle(state);
    // A routine that ended during its first run is not kept. The handle is made earlier because
    // this move empties state.
    if (state->Alive()) _routines.push_back(std::move(state));
    return handle;
}

void RoutineOwner::Stop(const RoutineHandle& handle) {
    auto state = handle.Lock();
    if (!state) return;
    auto it = std::find(_routines.begin(), _routines.end(), state);
    if (it == _routines.end()) return;  // someone else's routine
    _routines.erase(it);
    // Read first, since the state is moved away in the call.
    auto* scheduler = state->scheduler;
    scheduler->Stop(std::move(state));
}

void RoutineOwner::StopAll() {
    // Taken out first, so that code run by a dying frame's destructors cannot disturb this loop by
    // changing _routines.
    auto routines = std::move(_routines);
    _routines.clear();
    for (auto& r : routines) {
        auto* scheduler = r->scheduler;
        scheduler->Stop(std::move(r));
    }
}

std::size_t RoutineOwner::Running() const {
    return static_cast<std::size_t>(
        std::count_if(_routines.begin(), _routines.end(), [](auto& s) { return s->Alive(); }));
}

CallId RoutineOwner::CallLater(Scheduler* scheduler, TimeKind kind, double seconds,
                               std::function<void()> fn) {
    if (!scheduler) return 0;
    // Forgets ids that have run or been cancelled, so the list does not grow with each call.
    std::erase_if(_calls, [&](CallId c) { return !scheduler->Pending(c); });
    CallId id = scheduler->CallLater(kind, seconds, std::move(fn), _token, true);
    _calls.push_back(id);
    return id;
}

void RoutineOwner::Cancel(Scheduler* scheduler, CallId id) {
    if (scheduler) scheduler->Cancel(id);
    std::erase(_calls, id);
}

void RoutineOwner::CancelAll(Scheduler* scheduler) {
    if (scheduler) {
        for (CallId id : _calls) scheduler->Cancel(id);
    }
    _calls.clear();
}

}  // namespace engine
