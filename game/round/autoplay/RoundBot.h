#pragma once
// Plays the player's side of one round as an attentive person would, and only
// through the input back end: presses and releases on the screen positions
// of cells, the claim buttons, the page buttons, the power button and the
// summary's continue button. A little after each call it daubs that number
// on every manual card, turning pages to reach them; it claims a complete
// card, spends the item the power meter offers, never taps a number that was
// not called and never claims an incomplete card. When the round reaches its
// reward popup it writes one summary line.
//
// Its reaction times come from a stream of its own, seeded by the round
// (GameScene::PlayerSeedValue), so a seeded run repeats and the simulator's
// BotPlayer plays the same round the same way.
// Runs only on a headless app (it needs the injectable input).
#include <functional>
#include <string>
#include <vector>

#include "engine/node/Component.h"
#include "roundcore/RuleRandom.h"

namespace engine {
class App;
class Node;
class World;
}  // namespace engine

namespace quill {

class Card;
class GameData;
class GameScene;

namespace autoplay {

struct BotOptions {
    // Seconds from a call until its number may be tapped.
    double reactMin = 0.4, reactMax = 1.2;
    // Seconds between two presses (long enough for a page to slide).
    double tapMin = 0.25, tapMax = 0.45;
    // Seconds spent looking at the summary before continuing.
    double readMin = 2.0, readMax = 3.0;
    bool usePower = true;
    // A coin product to buy in the mini shop the first time the full meter
    // offers it: the bot opens the panel, closes it with a press on an empty
    // spot, opens it again and buys, printing each step ("" never).
    std::string miniShopBuy;
    bool continueSummary = true;
    // Ask the app to quit once the summary line is made (--run-for runs).
    bool quitWhenFinished = false;
};

// What the bot itself did.
struct BotCounters {
    int calls = 0;   // calls seen
    int taps = 0;    // cell presses
    int pages = 0;   // page-button presses
    int powers = 0;  // power-button presses
    int claims = 0;  // claim-button presses
    int waits = 0;   // steps where the next target was covered
};

class RoundBot : public engine::Component {
  public:
    explicit RoundBot(BotOptions options = {}) : _options(options) {}

    // Adds a bot to node (the scene root or any node that outlives it).
    static RoundBot* AttachTo(engine::Node& node, BotOptions options = {});

    void Update(double dt) override;
    BotOptions& Options() { return _options; }

    // True once the round reached its reward popup (or ended with nothing to
    // follow); the summary line is ready then.
    bool Finished() const { return _finished; }
    const std::string& Summary() const { return _summary; }
    const BotCounters& Counters() const { return _counters; }
    // Runs once with the summary line.
    std::function<void(const std::string&)> onFinished;

  private:
    void Reset(GameScene* scene);
    bool Act(engine::App& app, GameScene& scene, double now);
    bool ActAtEnd(engine::App& app, GameScene& scene, double now);
    bool ReachCard(engine::App& app, GameScene& scene, int cardIndex);
    // One step of the mini shop visit; true while it holds the bot's hands.
    bool MiniShop(engine::App& app, GameScene& scene, double now);
    void Finish();
    double Draw(double min, double max) const;
    // Tells the world when the bot next has something to do, so skipped
    // idle frames never jump past it.
    static void WakeAt(engine::World& world, double now, double at);
    void WakeForWaits(engine::World& world, double now);

    BotOptions _options;
    BotCounters _counters;
    mutable RuleRandom _draws;
    GameScene* _scene = nullptr;
    // When each called number (by call order) may be tapped.
    std::vector<double> _dueAt;
    double _nextAt = 0;
    double _finishedAt = -1;
    bool _summarySeen = false;
    bool _finished = false;
    enum class MiniShopStep { Wait, Opened, PressedAside, Reopen, Reopened, Bought, Done };
    MiniShopStep _miniShop = MiniShopStep::Wait;
    double _miniShopAt = 0;
    bool _covered = false;  // the last try found its cell covered
    std::string _summary;
};

// The round's one summary line from the game data, e.g.
// "round room=10010 cards=4 auto=0 called=41 bingos=3 places=2,5,9 daubs=…
//  exp=… coin=… ticket=… key=… chest=… piece=… used: ticket=… key=… coin=…".
std::string SummaryLine(const GameData& data);

}  // namespace autoplay
}  // namespace quill
