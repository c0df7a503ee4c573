#pragma once
// A step routine: a C++20 coroutine that waits with co_await and is resumed
// by the engine once per frame. Start one with Node::StartRoutine; it belongs
// to that node and is destroyed with it.
//
//     engine::Routine CountDown(int from) {
//         for (int i = from; i > 0; --i) { Show(i); co_await engine::WaitSeconds(1); }
//     }
//
// A routine can wait on another: `co_await Other();` runs Other as a nested
// step and continues when it ends.
//
// Member functions make the best routines (`this` lives as long as the
// routine, which dies with its node or component). A lambda that is itself a
// coroutine must not capture anything: its closure is gone once the call
// returns, so pass what it needs as parameters.
#include <memory>
#include <utility>

#include "engine/core/Coroutine.h"

namespace engine {

class Scheduler;
struct RoutineState;

class Routine {
  public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        coro::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* root = nullptr;           // the started routine this frame runs under
        coro::coroutine_handle<> continuation;  // the frame waiting on this one, if nested
        bool failed = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(_h); }
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{_h}; }
    // Hands the frame over to a scheduler.
    Handle Release() { return std::exchange(_h, {}); }

  private:
    explicit Routine(Handle h) : _h(h) {}
    Handle _h;
};

// A started routine: owned by its node (shared_ptr) and watched by the
// scheduler (weak_ptr), so a routine whose node is gone is never resumed.
struct RoutineState {
    Routine::Handle root;
    coro::coroutine_handle<> leaf;  // the innermost frame that is waiting
    Scheduler* scheduler = nullptr;
    std::weak_ptr<RoutineState> self;  // what waits register with the scheduler
    bool done = false;
    bool stopped = false;
    bool running = false;

    RoutineState() = default;
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;
    ~RoutineState();

    bool Alive() const { return !done && !stopped; }
};

// What Node::StartRoutine hands back: lets the starter stop the routine or ask
// whether it still runs. Empty handles answer "not running".
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : _state(std::move(s)) {}
    bool Running() const {
        auto s = _state.lock();
        return s && s->Alive();
    }
    std::shared_ptr<RoutineState> Lock() const { return _state.lock(); }
    bool operator==(const RoutineHandle& o) const {
        return !_state.owner_before(o._state) && !o._state.owner_before(_state);
    }

  private:
    std::weak_ptr<RoutineState> _state;
};

}  // namespace engine
