#pragma once
// What a step routine can wait on. Each resumes at the frame's routine point
// (after the updates), except EndOfFrame, which resumes after drawing.
// A wait always lasts at least until the next frame: WaitSeconds(0) is one frame.
//
// Compiler trap (g++ 12): a lambda written inside a co_await expression is
// destroyed twice if it captures by value anything with a destructor
// (shared_ptr, string, vector). Capture `this`, references or pointers, or
// name the lambda first:
//     co_await WaitUntil([this] { return _ready; });          // fine
//     auto done = [tween] { return !tween->IsActive(); };      // fine
//     co_await WaitUntil(done);
//     co_await WaitUntil([tween] { return ...; });             // corrupts tween's count
#include <functional>
#include <utility>

#include "engine/core/Clock.h"
#include "engine/routine/Routine.h"

namespace engine {

// Game time: stretched or stopped by the time scale.
struct WaitSeconds {
    Ticks ticks;
    explicit WaitSeconds(double seconds) : ticks(Clock::SecondsToTicks(seconds)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Real time: unaffected by the time scale.
struct WaitRealtime {
    Ticks ticks;
    explicit WaitRealtime(double seconds) : ticks(Clock::SecondsToTicks(seconds)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// After the frame is drawn (screenshots, layout read-back).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked at once, then once per frame at the routine point.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition || condition(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> c)
        : WaitUntil([c = std::move(c)] { return !c || !c(); }) {}
};

}  // namespace engine
