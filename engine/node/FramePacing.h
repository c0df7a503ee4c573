#pragma once
// When the next frame is due, from what the frame just run left behind. A
// window sleeps until then (input wakes it early); a headless run that skips
// idle frames jumps its virtual clock there in one step.
#include <cstddef>
#include <optional>

#include "engine/core/Clock.h"

namespace engine {

struct FrameFacts {
    bool input = false;              // input arrived this frame
    double sinceInput = 1e9;         // real seconds since the last input
    std::size_t tweens = 0;          // playing tweens that call back (and end)
    std::size_t lookTweens = 0;      // playing tweens that only move their target, and end
    std::size_t ambientTweens = 0;   // playing tweens that loop for ever unobserved
    bool routinesNextFrame = false;  // next-frame waits or conditions to test
    // Routines, timers or delayed calls ran, or a tween ended, this frame:
    // Update code sees what they changed on the next frame, so it runs.
    bool worked = false;
    bool scenePending = false;  // a scene switch waits for the next frame
    bool presented = false;     // this frame showed something new
    // Real ticks from the start of this frame to the nearest timer, delayed
    // call, tween callback or component wake-up; none when nothing is
    // waiting on time.
    std::optional<Ticks> untilDue;
};

enum class Pace {
    Window,    // a player watches: full rate while things move, slower when only ambience does
    Headless,  // nobody watches: whole frames, skipped only when nothing could happen in them
};

// Player-driven motion (input within the last half second, tweens that end,
// routines stepping every frame) keeps 60 fps. Only ambient motion: 15 fps.
// Nothing at all: sleep until the next timer, at most a tenth of a second so
// components that poll in Update still see time pass.
inline constexpr double BUSY_AFTER_INPUT_SECONDS = 0.5;
inline constexpr Ticks AMBIENT_FRAME_TICKS = TICKS_PER_SECOND / 15;
inline constexpr Ticks IDLE_FRAME_TICKS = TICKS_PER_SECOND / 10;
// Headless jumps stop at least once a second (Update code that waits on time
// without telling the world still runs).
inline constexpr Ticks HEADLESS_MAX_JUMP_TICKS = TICKS_PER_SECOND;

// Real ticks from the start of this frame to the start of the next one; at
// least one frame. Headless answers are whole frames.
Ticks NextFrameIn(const FrameFacts& facts, Pace pace);

}  // namespace engine
