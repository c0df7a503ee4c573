#pragma once
// The routines and delayed calls a node or component owns. When the owner
// goes, its routine frames are destroyed and its calls are dropped.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/routine/Routine.h"
#include "engine/routine/Scheduler.h"

namespace engine {

class RoutineOwner {
  public:
    RoutineOwner() : _token(std::make_shared<char>(0)) {}
    ~RoutineOwner();
    RoutineOwner(const RoutineOwner&) = delete;
    RoutineOwner& operator=(const RoutineOwner&) = delete;

    // Runs the routine to its first wait; empty handle when scheduler is null.
    RoutineHandle Start(Scheduler* scheduler, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll();
    std::size_t Running() const;

    CallId CallLater(Scheduler* scheduler, TimeKind kind, double seconds, std::function<void()> fn);
    void Cancel(Scheduler* scheduler, CallId id);
    void CancelAll(Scheduler* scheduler);

  private:
    std::vector<std::shared_ptr<RoutineState>> _routines;
    std::vector<CallId> _calls;
    std::shared_ptr<char> _token;  // delayed calls check it is still there
};

}  // namespace engine
