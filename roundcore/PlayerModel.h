#pragma once
// Models of the person playing the player's cards against a RoundCore: when
// they notice a call, how fast they tap, what they overlook. `Perfect` plays
// as the game's round bot does (every called number daubed 0.4-1.2 s after
// the call, one tap every 0.25-0.45 s, a complete card claimed at once, the
// power item fired as soon as it is offered); `Casual` is a person at ease:
// it notices a call after 0.8-2.5 s, taps every 0.4-1.0 s, overlooks a
// card's number with a chance of 12 % until the next call, looks 0.5-3 s at
// a complete card before claiming it and fires the power item 1-6 s after
// the meter fills. Its draws come from a stream of its own.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "roundcore/RoundCore.h"

namespace quill {

struct PlayerStyle {
    double reactMin = 0.4, reactMax = 1.2;  // seconds from a call to noticing it
    double tapMin = 0.25, tapMax = 0.45;    // seconds between two acts
    double missChance = 0;                  // a card's number overlooked until the next call
    double claimMin = 0, claimMax = 0;      // a look at a complete card before the claim
    double powerMin = 0, powerMax = 0;      // from the full meter to firing it
    bool usePower = true;

    static PlayerStyle Perfect() { return {}; }
    static PlayerStyle Casual() { return {0.8, 2.5, 0.4, 1.0, 0.12, 0.5, 3.0, 1.0, 6.0, true}; }
};

class PlayerModel {
  public:
    explicit PlayerModel(PlayerStyle style = {}) : _style(style) {}

    // Plays the started round to its end on a stream seeded so.
    void Play(RoundCore& core, std::uint64_t seed);

    // What it did in the last round.
    int Taps() const { return _taps; }
    int Claims() const { return _claims; }
    int Powers() const { return _powers; }

  private:
    static constexpr int MAX_CARDS = 8;
    double Draw(double min, double max);
    RoundTicks DrawTicks(double min, double max) { return RoundCore::Seconds(Draw(min, max)); }
    void Notice(const RoundCore& core);
    // When it will next act, NEVER if nothing is to be done.
    RoundTicks NextAct(const RoundCore& core);
    bool Act(RoundCore& core);
    RoundTicks DueOf(int card, int number) const;

    PlayerStyle _style;
    std::mt19937_64 _rng;
    // By call: when each card has seen that number (NEVER: overlooked for good).
    std::vector<std::array<RoundTicks, MAX_CARDS>> _due;
    std::array<int, 76> _callIndex{};
    std::array<RoundTicks, MAX_CARDS> _claimAt{};
    RoundTicks _powerAt = RoundCore::NEVER;
    RoundTicks _nextAt = 0;
    int _taps = 0, _claims = 0, _powers = 0;
};

}  // namespace quill
