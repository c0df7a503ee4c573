#include "engine/node/FramePacing.h"

#include <algorithm>

namespace engine {

Ticks NextFrameIn(const FrameFacts& f, Pace pace) {
    // Headless, tweens that call back wait like timers (untilDue holds
    // their next callback); on screen every tween that ends is motion.
    const bool busy = f.input || f.worked || f.routinesNextFrame || f.scenePending ||
                      (pace == Pace::Window && (f.tweens > 0 || f.lookTweens > 0 ||
                                                f.sinceInput < BUSY_AFTER_INPUT_SECONDS));
    if (busy) return TICKS_PER_FRAME;
    Ticks wait = pace == Pace::Headless           ? HEADLESS_MAX_JUMP_TICKS
                 : f.presented || f.ambientTweens ? AMBIENT_FRAME_TICKS
                                                  : IDLE_FRAME_TICKS;
    if (f.untilDue) wait = std::min(wait, *f.untilDue);
    if (pace == Pace::Headless) {
        // Whole frames, rounded up: every frame that runs starts at the tick
        // it would have had frame by frame, so timers fire on the same frame.
        wait = (wait + TICKS_PER_FRAME - 1) / TICKS_PER_FRAME * TICKS_PER_FRAME;
    }
    return std::max(wait, TICKS_PER_FRAME);
}

}  // namespace engine
