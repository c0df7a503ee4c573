/*
 * Lets the bot play whole rounds and checks that it plays well, repeatably and with the right
 * summary. Setup describes a round, Play steps it frame by frame and gathers what went wrong into
 * a Played, and PlayPaced runs it to the end to compare frame counts. Rounds are compared by their
 * summary line, which carries the counters kept in GameData. That object is shared, so results are
 * copied out before another round begins.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "engine/app/App.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "game/round/Card.h"
#include "game/round/GameScene.h"
#include "game/round/autoplay/BotRound.h"
#include "tests/TestFolder.h"

namespace quill::autoplay {
namespace {

BotRoundSetup Setup(int cards, std::uint64_t seed, bool sixCardsOn = false) {
    BotRoundSetup s;
    s.assetsRoot = QUILL_BUILD_DIR "/assets";
    s.dataDir = quilltest::TestFolder("quill-bot-round").string();
    s.roomId = 10020;  // takes up to six cards
    s.cards = cards;
    s.seed = seed;
    s.sixCardsOn = sixCardsOn;
    return s;
}

// The defaults describe a round that could not start: finished stays false, and the callers assert
// on that first.
struct Played {
    std::string summary;
    bool finished = false;
    int lateDaubs = 0;     // called numbers still undaubed when the next call came
    int wrongDaubs = 0;    // daubs on numbers never called
    int lockedFrames = 0;  // frames with a claim button locked by a bad claim
    int unclaimed = 0;     // complete cards without their bingo at the end
    // Counted from the cards' own flags, while bingoCount comes from GameData; the test expects
    // the two to agree.
    int cardBingos = 0;
    int bingoCount = 0;
    int claims = 0;
    int pages = 0;
    int powers = 0;
    int calls = 0;
};

// Manual cards' cells holding a called number other than the newest that
// are not daubed yet.
int UndaubedBeforeNewest(GameScene& scene) {
    const auto& called = GameData::Instance().calledNumbers;
    // With fewer than two calls there is no older number to have missed.
    if (called.size() < 2) return 0;
    // Drops the newest call, which the bot has not had time to answer: after 5, 17 and 33 only 5
    // and 17 are overdue.
    const std::set<int> old(called.begin(), called.end() - 1);
    int n = 0;
    for (Card* card : scene.Cards()) {
        // Auto-daub cards need no taps, and a card that has its bingo needs no more daubs.
        if (card->IsAutoDaub() || card->IsBingo()) continue;
        const CardBoard& b = card->Board();
        for (int i = 0; i < b.CellCount(); ++i) {
            const CardCell& c = b.Cell(i);
            // The centre and cells with a Daub item are left out, since they do not wait for a tap
            // on a called number.
            n += !c.isCenter && !c.isDaub && c.item != CellItem::Daub && old.count(c.number);
        }
    }
    return n;
}

Played Play(int cards, std::uint64_t seed, bool sixCardsOn = false) {
    BotRound round(Setup(cards, seed, sixCardsOn));
    Played p;
    EXPECT_TRUE(round.Ok()) << round.Error();
    // ASSERT macros need a void function, so Play reports the error and returns the unfinished
    // defaults by hand.
    if (!round.Ok()) return p;
    GameScene& scene = round.Scene();
    std::size_t calls = 0;
    // The limit is 600 s on the round's own clock and keeps a stuck bot from looping forever.
    while (!round.Bot()->Finished() && round.Now() < 600) {
        round.Frame();
        const std::size_t now = GameData::Instance().calledNumbers.size();
        // Looked at only in the frame where the list of calls has grown: by then the previous
        // numbers should be daubed.
        if (now != calls && !scene.IsGameFinish()) p.lateDaubs += UndaubedBeforeNewest(scene);
        calls = now;
        // Adds one per locked card and frame, so a single bad claim shows up as a large number.
        for (Card* card : scene.Cards()) p.lockedFrames += card->IsBlocked();
    }
    p.finished = round.Bot()->Finished();
    p.summary = round.Bot()->Summary();
    for (Card* card : scene.Cards()) {
        const CardBoard& b = card->Board();
        // A daub is wrong when the board does not accept the number of its cell.
        for (int i = 0; i < b.CellCount(); ++i)
            p.wrongDaubs += b.Cell(i).isDaub && !b.IsValidNumber(i);
        p.cardBingos += card->IsBingo();
        // CheckBingo still holding on a card without a bingo means that the bot left a complete
        // card unclaimed.
        p.unclaimed += !card->IsBingo() && b.CheckBingo();
    }
    const GameData& data = GameData::Instance();
    p.bingoCount = data.bingoCount;
    const BotCounters& c = round.Bot()->Counters();
    p.claims = c.claims;
    p.pages = c.pages;
    p.powers = c.powers;
    p.calls = c.calls;
    // The bot keeps its own count of calls; a difference means that it missed one.
    EXPECT_EQ(static_cast<std::size_t>(p.calls), data.calledNumbers.size());
    return p;
}

struct RoundCase {
    int cards;
    std::uint64_t seed;
    bool pages;  // more cards than one page holds
    bool sixCardsOn = false;
};

class RoundBotPlays : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundBotPlays, EveryCalledNumberDaubedEveryCompleteCardClaimedAndTheEndReached) {
    const RoundCase rc = GetParam();
    const Played p = Play(rc.cards, rc.seed, rc.sixCardsOn);
    ASSERT_TRUE(p.finished) << "no reward popup within 600 s";
    EXPECT_EQ(p.lateDaubs, 0);
    EXPECT_EQ(p.wrongDaubs, 0);
    EXPECT_EQ(p.lockedFrames, 0);
    EXPECT_EQ(p.unclaimed, 0);
    EXPECT_EQ(p.cardBingos, p.bingoCount);
    // Instant-bingo items win without a claim; no claim ever failed.
    EXPECT_LE(p.claims, p.bingoCount);
    // The bot should turn pages exactly when the cards do not fit: 6 cards turn them, but not with
    // sixCardsOn, which shows them on one page.
    EXPECT_EQ(p.pages > 0, rc.pages);
    EXPECT_GT(p.powers, 0);  // the new account holds power items
    // The trailing space ends the number, so that 1 does not match the start of 12.
    EXPECT_NE(p.summary.find("cards=" + std::to_string(rc.cards) + " "), std::string::npos)
        << p.summary;
    EXPECT_NE(p.summary.find("bingos=" + std::to_string(p.bingoCount) + " "), std::string::npos)
        << p.summary;
}

INSTANTIATE_TEST_SUITE_P(Cards, RoundBotPlays,
                         ::testing::Values(RoundCase{1, 11, false}, RoundCase{4, 12, true},
                                           RoundCase{6, 13, true}, RoundCase{6, 14, false, true}),
                         [](const auto& info) {
                             // gtest needs unique names: without the suffix, both six-card cases
                             // would be called 6cards.
                             return std::to_string(info.param.cards) + "cards" +
                                    (info.param.sixCardsOn ? "OnePage" : "");
                         });

TEST(RoundBotDeterminism, TheSameSeedPlaysTheSameRoundAndAnotherSeedAnother) {
    // Two runs with one seed show that nothing is carried over from the round before; the third
    // shows that the seed matters at all.
    const Played a = Play(4, 77);
    const Played b = Play(4, 77);
    const Played c = Play(4, 78);
    ASSERT_TRUE(a.finished && b.finished && c.finished);
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_NE(a.summary, c.summary);
}

// The bot's round is drawn over its room's own background, as the lobby's
// round is: the room is found among the rooms it knows.
TEST(RoundBotLooks, TheRoundWearsItsRoomsBackground) {
    // The qualifier is needed: inside a TEST body the plain name would find the member Setup of
    // ::testing::Test.
    BotRoundSetup s = autoplay::Setup(2, 3);
    // One frame is enough to see the background, so no bot is made.
    s.withBot = false;
    s.pixels = true;
    BotRound round(s);
    ASSERT_TRUE(round.Ok()) << round.Error();
    round.Frame();
    EXPECT_EQ(GameData::Instance().CurrentThemeIndex(), 1);  // 10020, the second room
    engine::Node* background = round.Scene().background;
    ASSERT_NE(background, nullptr);
    auto* image = background->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetPicture(), nullptr);
}

struct SkipCase {
    int roomId;
    int cards;
    std::uint64_t seed;
};

// The summary and the number of frames of one bot round.
std::pair<std::string, std::uint64_t> PlayPaced(const SkipCase& c, bool skip) {
    BotRoundSetup s = Setup(c.cards, c.seed);
    s.roomId = c.roomId;
    s.skipIdleFrames = skip;
    BotRound round(s);
    EXPECT_TRUE(round.Ok()) << round.Error();
    // The marker is checked by the caller, since two rounds that both failed would otherwise
    // compare as equal.
    if (!round.Ok() || !round.PlayToEnd()) return {"unfinished", 0};
    return {round.Bot()->Summary(), round.GetApp().GetWorld().GetClock().FrameCount()};
}

TEST(RoundBotSkipIdleFrames, SkippingFramesPlaysTheSameRoundInFewerFrames) {
    // The cases vary room, card count and seed, with one card as the smallest round and six as the
    // largest.
    const SkipCase cases[] = {{10020, 1, 21}, {10020, 4, 22}, {10160, 6, 23}, {10030, 2, 24}};
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.roomId) + " cards " + std::to_string(c.cards));
        const auto stepped = PlayPaced(c, false);
        const auto skipped = PlayPaced(c, true);
        ASSERT_NE(stepped.first, "unfinished");
        EXPECT_EQ(skipped.first, stepped.first);
        // Equal summaries alone would also pass if skipping did nothing; the frame count proves
        // that it did.
        EXPECT_LT(skipped.second, stepped.second);
    }
}

TEST(RoundBotSummary, TheLineCarriesTheRoundsCountersWithPlacesInOrder) {
    // No round is played here: the counters are filled in by hand, starting from a fresh GameData.
    GameData::Destroy();
    GameData& data = GameData::Instance();
    ThemeModel room;
    room.id = 10030;
    data.currentTheme = room;
    data.cardCount = 3;
    data.autoDaubCount = 1;
    data.calledNumbers = {5, 17, 33};
    data.bingoCount = 2;
    // Stored out of order on purpose: the line has to print them as 2,7.
    data.bingoPlaces = {7, 2};
    data.daubCount = 9;
    data.earnProperty.SetExp(45);
    data.earnProperty.SetCoin(100);
    // One bomb shows up twice in the line, as items=1 and as bomb=1.
    data.usedProperty.SetItemBomb(1);
    EXPECT_EQ(SummaryLine(data),
              "round room=10030 cards=3 auto=1 called=3 bingos=2 places=2,7 daubs=9 exp=45 "
              "coin=100 ticket=0 key=0 "
              "chest=0 piece=0 used: ticket=0 key=0 items=1 coin=0 chest=0 daub=0 double=0 bomb=1 "
              "instant=0");
    data.bingoPlaces.clear();
    // An empty list prints a dash, so the field keeps a value and the line can still be split at
    // spaces.
    EXPECT_NE(SummaryLine(data).find(" places=- "), std::string::npos);
    // Leaves no hand-made counters behind for the next test.
    GameData::Destroy();
}

}  // namespace
}  // namespace quill::autoplay
