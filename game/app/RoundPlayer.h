#pragma once
// Plays the player's side of a round the way a person would, through the
// real input path: taps each called number on its cards a little after the
// call, turns card pages to reach them, fires the power item when the meter
// offers one, claims bingo on a complete card, then goes through the summary
// and the reward popup (chests opened when the keys suffice). Prints one
// summary line per round once its report is settled.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "engine/input/InputEvent.h"
#include "engine/node/Component.h"

namespace engine {
class App;
class Node;
}  // namespace engine

namespace quill {

class GameScene;
class RewardPopup;

class RoundPlayer : public engine::Component {
  public:
    // The seed only shapes the bot's own reaction times; the round's draws
    // stay the game's.
    explicit RoundPlayer(std::uint64_t seed) : _rng(seed) {}

    // Daub, fire items and claim on the cards, and continue the summary;
    // off when another bot plays the round and this one only finishes it.
    bool playRound = true;
    // Quit the app once the round's report is made (a development round
    // with no server to take it).
    bool quitAtRoundEnd = false;
    // Print the summary only when the server has accepted the report.
    bool quitWhenReported = false;
    // Stay at the reward popup, neither opening nor skipping, and say so
    // once on stdout (to close the game there from outside).
    bool holdAtReward = false;
    // Seconds between a call and the first tap, and between taps.
    double reactMin = 0.4, reactMax = 1.1;
    double tapMin = 0.25, tapMax = 0.6;
    // Where the summary lines go (stdout when empty).
    std::function<void(const std::string&)> print;

    void Update(double dt) override;

    int RoundsFinished() const { return _rounds; }
    const std::string& LastSummary() const { return _lastSummary; }
    // True between the round's end and its printed summary.
    bool InRoundEnd() const { return _scene && _ending; }

  private:
    bool Act(engine::App& app, GameScene& scene);
    bool ActAtEnd(engine::App& app, GameScene& scene);
    // Turns the page towards the card; false when it is on this page already.
    bool PageTowards(engine::App& app, GameScene& scene, int cardIndex);
    // chestRewards: what the opened chests paid besides a piece; -1 unknown.
    void Finish(bool settled, bool refused = false, int chestRewards = -1);
    double Draw(double min, double max);
    double Now() const;

    std::mt19937_64 _rng;
    GameScene* _scene = nullptr;
    std::size_t _calls = 0;
    double _nextAt = 0;
    std::optional<engine::Key> _keyUp;
    bool _ending = false;
    bool _printed = false;
    bool _holding = false;
    bool _saidHolding = false;
    int _rounds = 0;
    std::string _lastSummary;
};

}  // namespace quill
