/*
 * Each awaiter finds the RoutineState through its frame's promise and registers that state, so a
 * wait in a nested step parks the whole routine. The frame needs a root, set by Scheduler::Start
 * or NestedAwaiter before it runs.
 */
#include "engine/routine/Waits.h"

#include "engine/routine/Scheduler.h"

namespace engine {

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().root;
    s->scheduler->WaitTicks(*s, TimeKind::Game, ticks);
}

void WaitRealtime::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().root;
    s->scheduler->WaitTicks(*s, TimeKind::Real, ticks);
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().root;
    s->scheduler->WaitNextFrame(*s);
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
    auto* s = h.promise().root;
    s->scheduler->WaitEndOfFrame(*s);
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto* s = h.promise().root;
    s->scheduler->WaitCondition(*s, std::move(condition));
}

}  // namespace engine
