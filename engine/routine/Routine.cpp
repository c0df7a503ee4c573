/*
 * Passes control between nested coroutine frames by symmetric transfer, keeping root->leaf on the
 * frame to resume next. NestedAwaiter enters a child and FinalAwaiter returns to its parent,
 * unless unhandled_exception has marked the frame failed.
 */
#include "engine/routine/Routine.h"

#include <exception>
#include <string>

#include "engine/log/Log.h"

namespace engine {

coro::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation && !p.failed) {
        // Moved before the jump, because the finished child must not be resumed again.
        if (p.root) p.root->leaf = p.continuation;
        return p.continuation;
    }
    // A failure inside a nested step ends the whole routine: the steps after
    // it assumed it had worked.
    if (p.root) p.root->done = true;
    return coro::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        // Rethrown only to recover the exception's type for the log; nothing leaves this function.
        throw;
    } catch (const std::exception& e) {
        LogError("routine stopped by an exception: ", e.what());
    } catch (...) {
        LogError("routine stopped by an unknown exception");
    }
}

coro::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    auto& cp = child.promise();
    cp.root = parent.promise().root;
    cp.continuation = parent;
    // The next wait parks the routine as a whole, and Scheduler::Resume must then continue in the
    // child.
    if (cp.root) cp.root->leaf = child;
    return child;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (_h) _h.destroy();
        _h = std::exchange(o._h, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

RoutineState::~RoutineState() {
    if (root) root.destroy();
}

}  // namespace engine
