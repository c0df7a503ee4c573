#pragma once
// Game time and real time, counted in whole ticks so that waits end on the
// same frame every run (a float sum of 1/60 drifts by a frame in half a second).
#include <cstdint>

namespace engine {

using Ticks = std::int64_t;

// 60 000 ticks a second: a 60 fps frame is exactly 1000 ticks, and scaled
// time keeps sub-frame precision.
inline constexpr Ticks TICKS_PER_SECOND = 60000;
inline constexpr Ticks TICKS_PER_FRAME = TICKS_PER_SECOND / 60;

enum class TimeKind {
    Game,  // scaled by the time scale
    Real,  // unaffected by the time scale
};

class Clock {
  public:
    static Ticks SecondsToTicks(double seconds);
    static double TicksToSeconds(Ticks ticks) {
        return static_cast<double>(ticks) / TICKS_PER_SECOND;
    }

    // Starts a frame that lasted realTicks of real time.
    void Advance(Ticks realTicks);

    Ticks Now(TimeKind kind) const { return kind == TimeKind::Game ? _game : _real; }
    Ticks GameTicks() const { return _game; }
    Ticks RealTicks() const { return _real; }
    double GameTime() const { return TicksToSeconds(_game); }
    double RealTime() const { return TicksToSeconds(_real); }

    // Length of the current frame in seconds.
    double DeltaTime() const { return TicksToSeconds(_gameDelta); }
    double UnscaledDeltaTime() const { return TicksToSeconds(_realDelta); }
    double Delta(TimeKind kind) const {
        return kind == TimeKind::Game ? DeltaTime() : UnscaledDeltaTime();
    }
    Ticks DeltaTicks(TimeKind kind) const {
        return kind == TimeKind::Game ? _gameDelta : _realDelta;
    }

    // Negative scales count as 0 (paused).
    void SetTimeScale(double scale);
    double TimeScale() const { return _scale; }

    std::uint64_t FrameCount() const { return _frames; }

  private:
    Ticks _game = 0;
    Ticks _real = 0;
    Ticks _gameDelta = 0;
    Ticks _realDelta = 0;
    double _scale = 1.0;
    // Game time since the last scale change is computed from the real time
    // since then, so rounding never piles up.
    Ticks _gameAtScale = 0;
    Ticks _realSinceScale = 0;
    std::uint64_t _frames = 0;
};

}  // namespace engine
