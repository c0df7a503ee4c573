/*
 * Parks routines in heaps and lists, then wakes them from RunDue and RunEndOfFrame through Resume,
 * which runs the leaf frame to its next wait. A delayed call is split in two: a heap entry gives
 * its time and _callBodies holds its function, joined by id. Timers and calls draw stamps from the
 * same _seq, which lets a pass tell older entries from those added while it runs.
 */
#include "engine/routine/Scheduler.h"

#include <algorithm>
#include <utility>

namespace engine {

std::shared_ptr<RoutineState> Scheduler::Start(Routine routine) {
    auto state = std::make_shared<RoutineState>();
    state->root = routine.Release();
    state->scheduler = this;
    state->self = state;
    if (!state->root) {
        state->done = true;
        return state;
    }
    // Must be set before the first Resume: the awaitables reach the scheduler through the
    // promise's root.
    state->root.promise().root = state.get();
    state->leaf = state->root;
    Resume(state);
    return state;
}

void Scheduler::Stop(std::shared_ptr<RoutineState> state) {
    if (!state) return;
    state->stopped = true;
    // A routine stopping itself is still executing in its frame, so the state is held here and
    // Bury frees it only when no resume is in progress.
    _graveyard.push_back(std::move(state));
    Bury();
}

void Scheduler::Resume(const std::weak_ptr<RoutineState>& weak) {
    auto s = weak.lock();
    // The running check refuses re-entry: resuming a coroutine that is not suspended is undefined.
    if (!s || !s->Alive() || s->running) return;
    // Keep the state alive while it runs even if its node lets go of it.
    ++_depth;
    ++_ran;
    s->running = true;
    s->leaf.resume();
    s->running = false;
    // Covers a normal end. After a failure in a nested step the root never reaches its end, and
    // FinalAwaiter has already set done.
    if (s->root.done()) s->done = true;
    --_depth;
}

void Scheduler::Bury() {
    if (_depth == 0) _graveyard.clear();
}

void Scheduler::WaitTicks(RoutineState& s, TimeKind kind, Ticks duration) {
    _timers[static_cast<int>(kind)].push(Timer{_clock.Now(kind) + duration, _seq++, s.self});
}

void Scheduler::WaitNextFrame(RoutineState& s) {
    _nextFrame.push_back(s.self);
}
void Scheduler::WaitEndOfFrame(RoutineState& s) {
    _endOfFrame.push_back(s.self);
}

void Scheduler::WaitCondition(RoutineState& s, std::function<bool()> condition) {
    _conditions.push_back(Condition{s.self, std::move(condition)});
}

void Scheduler::RunTimers(TimerHeap& heap, TimeKind kind, std::uint64_t passStart) {
    Ticks now = _clock.Now(kind);
    // Only waits registered before this pass: a routine that waits 0 again
    // must not spin inside one frame.
    std::vector<Timer> due;
    // If the pass began at stamp 7, entries 0 to 6 may fire; a zero wait added during the pass
    // gets 7 or more and stays. Due timers are collected before any is resumed, because resumed
    // routines push into this same heap.
    while (!heap.empty() && heap.top().wake <= now && heap.top().seq < passStart) {
        due.push_back(heap.top());
        heap.pop();
    }
    for (auto& t : due) Resume(t.state);
}

void Scheduler::RunCalls(CallHeap& heap, TimeKind kind, std::uint64_t passStart) {
    Ticks now = _clock.Now(kind);
    std::vector<CallId> due;
    while (!heap.empty() && heap.top().wake <= now && heap.top().seq < passStart) {
        due.push_back(heap.top().id);
        heap.pop();
    }
    for (CallId id : due) {
        // Looked up afresh for each id, as an earlier call in this pass may have cancelled it or
        // moved the entries.
        auto it = std::find_if(_callBodies.begin(), _callBodies.end(),
                               [&](auto& p) { return p.first == id; });
        if (it == _callBodies.end()) continue;  // cancelled
        // Taken out before it runs: the function may add or cancel calls, which would invalidate
        // the iterator.
        CallBody body = std::move(it->second);
        _callBodies.erase(it);
        // An empty weak_ptr also counts as expired, so hasOwner is what lets calls without an
        // owner run.
        if (body.hasOwner && body.owner.expired()) continue;
        ++_ran;
        if (body.fn) body.fn();
    }
}

void Scheduler::RunDue() {
    // Everything registered from here on waits for the next frame.
    std::uint64_t passStart = _seq;
    // Emptying the lists first sends waits registered during this pass to the next one.
    auto next = std::move(_nextFrame);
    _nextFrame.clear();
    auto conditions = std::move(_conditions);
    _conditions.clear();

    RunTimers(_timers[0], TimeKind::Game, passStart);
    RunTimers(_timers[1], TimeKind::Real, passStart);
    for (auto& w : next) Resume(w);
    for (auto& c : conditions) {
        auto s = c.state.lock();
        if (!s || !s->Alive()) continue;
        if (c.test()) {
            Resume(c.state);
        } else {
            // Not true yet, so it is tested again next frame.
            _conditions.push_back(std::move(c));
        }
    }

    RunCalls(_calls[0], TimeKind::Game, passStart);
    RunCalls(_calls[1], TimeKind::Real, passStart);
    Bury();
}

void Scheduler::RunEndOfFrame() {
    auto list = std::move(_endOfFrame);
    _endOfFrame.clear();
    for (auto& w : list) Resume(w);
    Bury();
}

CallId Scheduler::CallLater(TimeKind kind, double seconds, std::function<void()> fn,
                            std::weak_ptr<void> owner, bool hasOwner) {
    CallId id = _nextCall++;
    _callBodies.emplace_back(id, CallBody{std::move(fn), std::move(owner), hasOwner});
    _calls[static_cast<int>(kind)].push(
        Call{_clock.Now(kind) + Clock::SecondsToTicks(seconds), _seq++, id});
    return id;
}

void Scheduler::Cancel(CallId id) {
    // Only the body goes. The heap entry stays until its time comes, when RunCalls finds no body
    // and skips it.
    std::erase_if(_callBodies, [&](auto& p) { return p.first == id; });
}

bool Scheduler::Pending(CallId id) const {
    return std::any_of(_callBodies.begin(), _callBodies.end(),
                       [&](auto& p) { return p.first == id; });
}

std::optional<Ticks> Scheduler::NextDue(TimeKind kind) const {
    const int k = static_cast<int>(kind);
    std::optional<Ticks> due;
    // Tops may be stale (a cancelled call, a routine gone): waking for them
    // early costs one empty frame, never a missed one.
    if (!_timers[k].empty()) due = _timers[k].top().wake;
    // The earlier of the two wins: a timer at 120 and a call at 90 give 90.
    if (!_calls[k].empty() && (!due || _calls[k].top().wake < *due)) due = _calls[k].top().wake;
    return due;
}

std::size_t Scheduler::Waiting() const {
    auto alive = [](const std::weak_ptr<RoutineState>& w) {
        auto s = w.lock();
        return s && s->Alive();
    };
    std::size_t n = 0;
    for (auto& w : _nextFrame) n += alive(w);
    for (auto& w : _endOfFrame) n += alive(w);
    for (auto& c : _conditions) n += alive(c.state);
    for (const auto& heap : _timers) {
        // A priority_queue shows only its top, so a copy is popped to visit each entry.
        auto copy = heap;
        for (; !copy.empty(); copy.pop()) n += alive(copy.top().state);
    }
    return n;
}

}  // namespace engine
