#pragma once
// Resumes waiting step routines and runs delayed calls, at fixed points of the
// frame. Waiting routines sit in heaps ordered by wake-up tick; the scheduler
// only holds weak references, so a routine destroyed with its node simply
// never wakes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/routine/Routine.h"

namespace engine {

using CallId = std::uint64_t;

class Scheduler {
  public:
    explicit Scheduler(const Clock& clock) : _clock(clock) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    const Clock& GetClock() const { return _clock; }

    // Runs the routine up to its first wait and returns its state (done
    // already if it never waited). The caller owns the state.
    std::shared_ptr<RoutineState> Start(Routine routine);

    // Marks a routine stopped; its frame is destroyed at the next safe point
    // (a routine may stop itself).
    void Stop(std::shared_ptr<RoutineState> state);

    // Delayed call. With an owner, the call is dropped once the owner expires.
    CallId CallLater(TimeKind kind, double seconds, std::function<void()> fn,
                     std::weak_ptr<void> owner = {}, bool hasOwner = false);
    void Cancel(CallId id);
    bool Pending(CallId id) const;

    // Frame points.
    void RunDue();         // timers due, next-frame waits, conditions, delayed calls
    void RunEndOfFrame();  // end-of-frame waits

    // The tick (of that clock) of the earliest timer or delayed call, if any.
    std::optional<Ticks> NextDue(TimeKind kind) const;
    // Whether the next frame has work whatever the time: next-frame waits or
    // conditions to test.
    bool WantsNextFrame() const { return !_nextFrame.empty() || !_conditions.empty(); }
    // Routines resumed and delayed calls run so far (a count that only grows).
    std::uint64_t Ran() const { return _ran; }

    // Routines currently parked in the scheduler (diagnostics and tests).
    std::size_t Waiting() const;

    // Registration, used by the awaitables of Waits.h.
    void WaitTicks(RoutineState& s, TimeKind kind, Ticks duration);
    void WaitNextFrame(RoutineState& s);
    void WaitEndOfFrame(RoutineState& s);
    void WaitCondition(RoutineState& s, std::function<bool()> condition);

  private:
    struct Timer {
        Ticks wake;
        std::uint64_t seq;
        std::weak_ptr<RoutineState> state;
        bool operator>(const Timer& o) const {
            return wake != o.wake ? wake > o.wake : seq > o.seq;
        }
    };
    struct Call {
        Ticks wake;
        std::uint64_t seq;
        CallId id;
        bool operator>(const Call& o) const { return wake != o.wake ? wake > o.wake : seq > o.seq; }
    };
    struct CallBody {
        std::function<void()> fn;
        std::weak_ptr<void> owner;
        bool hasOwner;
    };
    struct Condition {
        std::weak_ptr<RoutineState> state;
        std::function<bool()> test;
    };
    using TimerHeap = std::priority_queue<Timer, std::vector<Timer>, std::greater<>>;
    using CallHeap = std::priority_queue<Call, std::vector<Call>, std::greater<>>;

    void Resume(const std::weak_ptr<RoutineState>& weak);
    void RunTimers(TimerHeap& heap, TimeKind kind, std::uint64_t passStart);
    void RunCalls(CallHeap& heap, TimeKind kind, std::uint64_t passStart);
    void Bury();

    const Clock& _clock;
    std::uint64_t _seq = 0;
    TimerHeap _timers[2];
    CallHeap _calls[2];
    std::vector<std::pair<CallId, CallBody>> _callBodies;  // few at a time; linear is fine
    CallId _nextCall = 1;
    std::uint64_t _ran = 0;
    std::vector<std::weak_ptr<RoutineState>> _nextFrame;
    std::vector<std::weak_ptr<RoutineState>> _endOfFrame;
    std::vector<Condition> _conditions;
    std::vector<std::shared_ptr<RoutineState>> _graveyard;
    int _depth = 0;  // resumes in progress; frames are freed only at depth 0
};

}  // namespace engine
