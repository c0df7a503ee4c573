/*
 * Advances real and scaled time in whole ticks, one Advance a frame.
 */
#include "engine/core/Clock.h"

#include <cmath>

namespace engine {

Ticks Clock::SecondsToTicks(double seconds) {
    if (!(seconds > 0)) return 0;  // negative and NaN waits end at once
    return static_cast<Ticks>(std::llround(seconds * TICKS_PER_SECOND));
}

void Clock::Advance(Ticks realTicks) {
    if (realTicks < 0) realTicks = 0;
    _realDelta = realTicks;
    _real += realTicks;
    _realSinceScale += realTicks;
    // At scale 0.5, three 1000-tick frames give 500, 1000 and 1500.
    Ticks game = _gameAtScale +
                 static_cast<Ticks>(std::llround(static_cast<double>(_realSinceScale) * _scale));
    _gameDelta = game - _game;
    _game = game;
    ++_frames;
}

void Clock::SetTimeScale(double scale) {
    _scale = (scale > 0 && std::isfinite(scale)) ? scale : 0.0;
    // Game time continues from here, so a new scale never alters time already passed.
    _gameAtScale = _game;
    _realSinceScale = 0;
}

}  // namespace engine
