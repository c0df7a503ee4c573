// The simulator's round is the game's round: for the same seed and options
// the game's headless autoplay round and RoundCore with the bot's player
// model end on the same summary line.
#include "game/net/GameData.h"
#include "game/round/autoplay/RoundBot.h"
#include "roundcore/BotPlayer.h"
#include "roundcore/SimContent.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

// The game's line without the bot's own counters.
std::string GameLine(int room, int cards, int autoDaub, int seed) {
    const auto dir = quilltest::TestFolder("quill-simround");
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    // SDL's dummy drivers need neither a display nor a sound device, so the round can run on a
    // build machine.
    const pid_t pid =
        e2e::Spawn({e2e::Bin("quillmoor"), "--headless", "--data-dir", (dir / "data").string(),
                    "--scene", "Scene_Game", "--room", std::to_string(room), "--cards",
                    std::to_string(cards), "--auto-daub", std::to_string(autoDaub), "--seed",
                    std::to_string(seed), "--autoplay", "--run-for", "600"},
                   out, err, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    // A wrong exit code is recorded but does not stop the function, so the caller still gets a
    // string to compare.
    EXPECT_EQ(e2e::WaitExit(pid, 60), 0) << e2e::Tail(e2e::ReadText(err));
    const std::string text = e2e::ReadText(out);
    const auto at = text.find("round room=");
    // This text cannot equal a summary line, so the comparison fails and prints all that the game
    // wrote.
    if (at == std::string::npos) return "no line in: " + text;
    // With no newline after the match, the count is still larger than what is left, and substr
    // takes the rest of the text.
    const std::string line = text.substr(at, text.find('\n', at) - at);
    return line.substr(0, line.find(" bot:"));
}

// Plays the round in this process, then puts its counters into a GameData so that SummaryLine can
// format them.
std::string SimLine(const SimContent& content, int room, int cards, int autoDaub, int seed) {
    RoundSetup setup;
    setup.room = content.Room(room);
    setup.cards = cards;
    setup.autoDaub = autoDaub;
    setup.user = content.newAccount;
    RoundCore core;
    core.Start(setup, RoundSeed(static_cast<std::uint64_t>(seed), 0));
    BotPlayer().Play(core, PlayerSeed(static_cast<std::uint64_t>(seed), 0));
    GameData data;
    // Assigns only the RoundCounters part of data; its other members stay as constructed.
    static_cast<RoundCounters&>(data) = core.Counters();
    // The reward popup gives a round without a chest its one.
    if (data.earnProperty.Chest() <= 0) data.earnProperty.SetChest(1);
    return autoplay::SummaryLine(data);
}

TEST(SimulatedRoundTest, TheGamesAutoplayRoundAndTheSimulatorsEndAlike) {
    SimContent content;
    std::string error;
    ASSERT_TRUE(
        ReadSimContent(std::string(QUILL_BUILD_DIR) + "/assets/content/game.json", content, error))
        << error;
    struct Case {
        int room, cards, autoDaub;
    };
    // Three cases have as many auto daubs as cards, two have none. With three seeds each, that
    // makes 15 rounds, and each starts its own game process.
    for (Case c : {Case{10010, 3, 3}, Case{10050, 6, 6}, Case{10160, 4, 4}, Case{10010, 1, 0},
                   Case{10020, 2, 0}}) {
        for (int seed : {1, 2, 3}) {
            SCOPED_TRACE("room " + std::to_string(c.room) + ", " + std::to_string(c.cards) +
                         " cards, " + std::to_string(c.autoDaub) + " auto, seed " +
                         std::to_string(seed));
            // A mismatch does not end the loops, so one run reports every case and seed that
            // differs.
            EXPECT_EQ(GameLine(c.room, c.cards, c.autoDaub, seed),
                      SimLine(content, c.room, c.cards, c.autoDaub, seed));
        }
    }
}

}  // namespace
}  // namespace quill
