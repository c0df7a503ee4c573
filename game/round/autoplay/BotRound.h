#pragma once
// One seeded round of a shipped room on a headless app, played by a
// RoundBot: the round screen as the game builds it, the player a new
// account from the content, and a stand-in for the reward popup (the round
// stops where the report to the server would begin). For tests, benchmarks
// and the screenshot tool.
#include <cstdint>
#include <memory>
#include <string>

#include "game/round/autoplay/RoundBot.h"

namespace engine {
class App;
class MemoryPreferenceStore;
}  // namespace engine

namespace quill {

class GameScene;
class RoundHost;

namespace autoplay {

struct BotRoundSetup {
    std::string assetsRoot;  // the built assets (holds content/game.json)
    std::string dataDir;     // empty: one folder per process under the temporary folder
    int roomId = 10020;
    int cards = 1;
    int autoDaub = 0;
    // Seeds quill::Random: the balls, the opponents and the bot's timing.
    std::uint64_t seed = 1;
    // Draw into an offscreen surface (screenshots, render benchmarks).
    bool pixels = false;
    // Every opponent the room allows instead of a draw in its range.
    bool maxOpponents = false;
    // Exactly this many opponents when 0 or more (fewer places: a shorter round).
    int opponents = -1;
    // The player's six-cards setting: 3 to 6 cards share one page, smaller.
    bool sixCardsOn = false;
    // The screen in pixels: the layout fits itself to any shape.
    int width = 1136;
    int height = 640;
    bool withBot = true;
    // Jump the virtual clock over frames in which nothing can happen
    // (HeadlessBackend::SetSkipIdleFrames): the same round, far fewer frames.
    bool skipIdleFrames = false;
    BotOptions bot;
    // Changes to the game data before the round starts (the player's items, the shop).
    std::function<void(GameData&)> prepare;
};

class BotRound {
  public:
    explicit BotRound(const BotRoundSetup& setup);
    ~BotRound();
    BotRound(const BotRound&) = delete;
    BotRound& operator=(const BotRound&) = delete;

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }

    engine::App& GetApp() { return *_app; }
    GameScene& Scene() { return *_scene; }
    // nullptr without the bot.
    RoundBot* Bot() { return _bot; }

    void Frame();
    // Frames until the bot finishes or maxSeconds of game time pass; true if
    // it finished.
    bool PlayToEnd(double maxSeconds = 600);
    double Now() const;

  private:
    std::string _error;
    std::unique_ptr<engine::MemoryPreferenceStore> _prefs;
    std::unique_ptr<RoundHost> _host;
    std::unique_ptr<engine::App> _app;
    GameScene* _scene = nullptr;
    RoundBot* _bot = nullptr;
};

}  // namespace autoplay
}  // namespace quill
