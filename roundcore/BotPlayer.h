#pragma once
// The player's side as the game's round bot (`autoplay::RoundBot`) plays it,
// frame by frame at 60 frames a second: it notices each call on the frame the
// call comes and may tap that number reactMin..reactMax s later; it acts at
// most once per tapMin..tapMax s, a complete card's claim first, then the
// offered power item, then the due numbers card by card. Its draws come from
// its own stream, as the bot's do. Every card is taken to be on screen (the
// bot turns pages to reach the others).
#include <cstdint>
#include <vector>

#include "roundcore/RoundCore.h"

namespace quill {

class BotPlayer {
  public:
    struct Options {
        double reactMin = 0.4, reactMax = 1.2;
        double tapMin = 0.25, tapMax = 0.45;
        bool usePower = true;
    };

    BotPlayer() = default;
    explicit BotPlayer(Options options) : _options(options) {}

    // Plays the started round to its end on a stream seeded so.
    void Play(RoundCore& core, std::uint64_t seed);

    static constexpr RoundTicks FRAME = RoundCore::TICKS_PER_SECOND / 60;

  private:
    bool Act(RoundCore& core, double now);
    double Draw(double min, double max) {
        return _draws.Range(static_cast<float>(min), static_cast<float>(max));
    }

    Options _options;
    RuleRandom _draws;
    std::vector<double> _dueAt;  // by call: when its number may be tapped
    double _nextAt = 0;
};

}  // namespace quill
