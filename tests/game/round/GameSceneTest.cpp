/*
 * Plays rounds of GameScene against a recording host on a simulated clock, from loading through
 * the countdown, number calls and claims to the closing popups. A test writes its room and
 * GameData settings before Open, because loading reads the card settings and wipes the round
 * counters. It then moves time with RunUntil and checks the scene, the GameData singleton and the
 * host's log of named events. That log gives counts and times, so many checks concern when
 * something happened and not just whether it did.
 */
#include "game/round/GameScene.h"

#include <gtest/gtest.h>

#include "RoundTestKit.h"
#include "common/records/Define.h"
#include "game/net/Static.h"
#include "game/round/Card.h"
#include "game/round/Player.h"
#include "game/shell/GameCenterManager.h"
#include "platform/games/GamesService.h"

namespace quill {
namespace {

using roundtest::RoundFixture;

// Protected inheritance is enough here: TEST_F bodies are members of a derived class, so they
// reach Open, Room, Now, RunUntil, host and world directly.
class GameSceneTest : public ::testing::Test, protected RoundFixture {};

// A games service that records progress reports and ignores scores and UI requests. Tests flip
// signedIn to choose the player's state.
class SignedInGames : public platform::GamesService {
  public:
    bool signedIn = true;
    std::vector<std::pair<std::string, double>> progress;

    void Activate() override {}
    bool IsAuthenticated() const override { return signedIn; }
    // Answers before returning, with the same flag IsAuthenticated gives, so a test needs no extra
    // frames for sign-in.
    void Authenticate(bool, std::function<void(bool)> done) override {
        if (done) done(signedIn);
    }
    void ReportScore(const std::string&, std::int64_t, std::function<void(bool)>) override {}
    // The completion callback is dropped, so a caller that waits for it would not continue under
    // this fake.
    void ReportProgress(const std::string& id, double p, std::function<void(bool)>) override {
        progress.emplace_back(id, p);
    }
    void ShowLeaderboardUI() override {}
    void ShowAchievementsUI() override {}
};

TEST_F(GameSceneTest, TheShippedHostCompletesTheRoomsPlayedAchievementOnTheGamesService) {
    struct Case {
        int room;
        bool signedIn;
        bool reported;
    };
    // Both rooms in the 10000s report when signed in. The same room reports nothing when signed
    // out, and 20010 reports nothing even when signed in.
    const Case cases[] = {
        {10020, true, true}, {10150, true, true}, {10020, false, false}, {20010, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        SignedInGames games;
        games.signedIn = c.signedIn;
        // The service has to be in place before Open, since the report is made while the scene
        // loads. It is cleared straight afterwards because games lives for one loop pass and the
        // static pointer would dangle.
        GameCenterManager::service = &games;
        // Removing the recording host lets the scene fall back to the real one, which is what this
        // test exercises. The recording host is put back once loading is done.
        RoundHost::SetCurrent(nullptr);
        Room().id = c.room;
        GameScene& s = Open();
        GameCenterManager::service = nullptr;
        RoundHost::SetCurrent(&host);
        if (c.reported) {
            ASSERT_EQ(games.progress.size(), 1u);
            EXPECT_EQ(games.progress[0].first, Define::ACHIEVEMENT_PLAY_THEME(c.room));
            // Without this check, two empty ids would compare equal and the case would pass.
            EXPECT_FALSE(games.progress[0].first.empty());
            EXPECT_EQ(games.progress[0].second, 100);
        } else {
            EXPECT_TRUE(games.progress.empty());
        }
        // Destroying and then running a frame lets the old scene go before the next case opens its
        // own.
        s.GetNode().Destroy();
        enginetest::Frame(world);
    }
}

TEST_F(GameSceneTest, LoadingClearsTheRoundCountersAndRegistersTheScene) {
    // Every counter starts at a value that differs from its reset value, so a skipped reset shows
    // up below.
    GameData& data = GameData::Instance();
    data.calledNumbers = {1, 2};
    data.bingoPlaces = {3};
    data.bingoCount = 2;
    data.daubCount = 9;
    data.earnProperty.SetCoin(50);
    data.usedProperty.SetItemBomb(1);
    GameScene& s = Open();
    EXPECT_EQ(Static::gameScene, &s);
    EXPECT_TRUE(data.calledNumbers.empty());
    EXPECT_TRUE(data.bingoPlaces.empty());
    EXPECT_EQ(data.bingoCount, 0);
    EXPECT_EQ(data.daubCount, 0);
    EXPECT_EQ(data.earnProperty.Coin(), 0);
    // "No collection" is -1 and not 0, unlike the other earnings.
    EXPECT_EQ(data.earnProperty.Collection(), -1);
    EXPECT_EQ(data.usedProperty.ItemBomb(), 0);
    EXPECT_EQ(host.Count("topbar off"), 1);
    EXPECT_EQ(host.Count("played 10020"), 1);
    // The scene also unregisters itself: after the destroy and one frame, the static pointer must
    // be null again.
    s.GetNode().Destroy();
    enginetest::Frame(world);
    EXPECT_EQ(Static::gameScene, nullptr);
}

// Timeline measured from t0: countdown popup at 0 s, item drop at 5 s, first number at 6 s, then
// one number every 5 s.
TEST_F(GameSceneTest, CountsDownThenCallsANumberEveryFiveSeconds) {
    GameData::Instance().cardCount = 3;
    GameData::Instance().autoDaubCount = 1;
    GameScene& s = Open();
    const double t0 = Now();
    ASSERT_EQ(s.Cards().size(), 3u);
    // Auto-daub is handed out from the end: with one auto card among three, the last card gets it.
    EXPECT_FALSE(s.Cards()[0]->IsAutoDaub());
    EXPECT_FALSE(s.Cards()[1]->IsAutoDaub());
    EXPECT_TRUE(s.Cards()[2]->IsAutoDaub());
    EXPECT_EQ(s.Cards()[1]->GetNode().Name(), "Bingo Card 2");
    EXPECT_EQ(s.Players().size(), 10u);
    EXPECT_EQ(s.RemainCount(), 4);

    EXPECT_NEAR(host.FirstAt("popup POPUP_COUNT_DOWN"), t0, 1e-6);
    // 5.5 s falls between the item drop at 5 s and the first call at 6 s, so items must be there
    // while no number is.
    RunUntil(t0 + 5.5);
    EXPECT_NEAR(host.FirstAt("effect ItemDrop"), t0 + 5, 0.02);
    for (Card* c : s.Cards()) {
        int items = 0;
        // The comparison adds 1 for a cell that holds an item, so the sum is the number of items
        // on the card.
        for (int i = 0; i < c->CellCount(); ++i) items += c->Board().Cell(i).item != CellItem::None;
        EXPECT_EQ(items, 3);
    }
    EXPECT_TRUE(GameData::Instance().calledNumbers.empty());

    RunUntil(t0 + 6.5);
    ASSERT_EQ(GameData::Instance().calledNumbers.size(), 1u);
    const int first = GameData::Instance().calledNumbers[0];
    EXPECT_NEAR(host.FirstAt("voice " + std::to_string(first)), t0 + 6, 0.02);
    // 10.9 s and 11.1 s bracket the second call, due at 6 + 5 = 11 s.
    RunUntil(t0 + 10.9);
    EXPECT_EQ(GameData::Instance().calledNumbers.size(), 1u);
    RunUntil(t0 + 11.1);
    EXPECT_EQ(GameData::Instance().calledNumbers.size(), 2u);

    // The tenth call comes nine intervals after the first, at 6 + 45 = 51 s; the check is made
    // half a second later.
    RunUntil(t0 + 6 + 5 * 9 + 0.5);
    EXPECT_EQ(GameData::Instance().calledNumbers.size(), 10u);
    // The rack shows just the five latest balls, while the stack has given up ten: 75 - 10 = 65.
    EXPECT_EQ(s.BallsShown(), 5u);
    EXPECT_EQ(s.BallsLeft(), 65u);
}

TEST_F(GameSceneTest, WithoutBingosTheRoundEndsFiveSecondsAfterTheLastNumber) {
    GameScene& s = Open();
    const double t0 = Now();
    // The 75th number falls at 6 + 74 * 5 = 376 s. One second later all are called, yet the round
    // is still open for late claims.
    RunUntil(t0 + 6 + 74 * 5 + 1);
    EXPECT_EQ(GameData::Instance().calledNumbers.size(), 75u);
    EXPECT_FALSE(s.IsGameFinish());
    // One more interval after the last number, at 381 s, the round closes.
    RunUntil(t0 + 6 + 75 * 5 + 0.5);
    EXPECT_TRUE(s.IsGameFinish());
    EXPECT_NEAR(host.FirstAt("popup POPUP_ROUND_OVER"), t0 + 381, 0.02);
    // The dismissal must come no later than the banner; the tiny margin allows both at the same
    // instant.
    EXPECT_LT(host.FirstAt("dismiss"), host.FirstAt("popup POPUP_ROUND_OVER") + 1e-9);
    EXPECT_GE(host.FirstAt("voice RoundOver"), 0);
    RunUntil(t0 + 384);
    // No bingo: the reward popup follows directly.
    EXPECT_NEAR(host.FirstAt("popup POPUP_REWARD"), t0 + 383.5, 0.02);
    EXPECT_EQ(host.Count("popup POPUP_SUMMARY"), 0);
    EXPECT_EQ(host.Count("popup POPUP_ROUND_OVER"), 1);
}

TEST_F(GameSceneTest, OpponentsTakeThePlacesAndEndTheRound) {
    Room().winPatterns = {{12}};  // complete from the start on every card
    Room().playerMiss = -1;       // and never overlooked
    GameScene& s = Open();
    const double t0 = Now();
    // The first call is at 6 s and an opponent reacts within 5 s, so by 11.1 s all ten have
    // reacted.
    RunUntil(t0 + 6 + 5.1);
    // Four places for ten opponents: the first four claims end the round.
    EXPECT_TRUE(s.IsGameFinish());
    EXPECT_EQ(s.RemainCount(), 0);
    int claimed = 0;
    // Opponents who claim after the places run out are still marked as having a bingo, so ten are
    // counted although four places, and four Hit effects, were given.
    for (Player* p : s.Players()) claimed += p->IsBingo();
    EXPECT_EQ(claimed, 10);
    EXPECT_EQ(host.CountPrefix("voicec Bingo_"), 0);
    EXPECT_EQ(host.Count("effect Hit"), 4);
    EXPECT_EQ(GameData::Instance().earnProperty.Ticket(), 0);
    RunUntil(t0 + 20);
    // The fourth claim came before the second call was due, and ending the round stopped the
    // calling.
    EXPECT_EQ(GameData::Instance().calledNumbers.size(), 1u);
    EXPECT_EQ(host.Count("popup POPUP_ROUND_OVER"), 1);
}

TEST_F(GameSceneTest, ThePlayersClaimTakesAPlaceAndIsPaid) {
    Room().winPatterns = {{12}};
    GameData::Instance().cardCount = 2;
    GameScene& s = Open();
    // Seven seconds is after the first call at 6 s but before the quickest opponent reaction at 6
    // + 2 = 8 s, so the player's claim takes first place.
    RunUntil(Now() + 7);
    s.Cards()[1]->OnClickBingo();
    GameData& data = GameData::Instance();
    EXPECT_TRUE(s.Cards()[1]->IsBingo());
    EXPECT_EQ(s.RemainCount(), 3);
    EXPECT_EQ(data.bingoCount, 1);
    EXPECT_EQ(data.bingoPlaces, std::vector<int>{1});
    // The pay for first place in this room.
    EXPECT_EQ(data.earnProperty.Ticket(), 30);
    EXPECT_EQ(data.earnProperty.Coin(), 300);
    EXPECT_EQ(data.earnProperty.Chest(), 1);
    EXPECT_EQ(host.Count("voicec Waa"), 1);
    EXPECT_FALSE(s.IsGameFinish());

    // The last card's bingo ends the round with places to spare.
    s.Cards()[0]->OnClickBingo();
    EXPECT_EQ(data.bingoPlaces, (std::vector<int>{1, 2}));
    EXPECT_TRUE(s.IsGameFinish());
    EXPECT_EQ(host.Count("voice PerfectBingo"), 1);
    RunUntil(Now() + 3);
    // With at least one bingo, the summary appears where a round without bingos goes straight to
    // the reward popup.
    EXPECT_EQ(host.Count("popup POPUP_SUMMARY"), 1);
    EXPECT_EQ(host.Count("popup POPUP_REWARD"), 0);
}

TEST_F(GameSceneTest, AFailedClaimLocksTheCardForSixSeconds) {
    Room().winPatterns = {{0, 1, 2, 3, 4}};
    GameScene& s = Open();
    // One number has been called and nothing daubed, so the five-cell column cannot be complete
    // and the claim must fail.
    RunUntil(Now() + 7);
    Card& card = *s.Cards()[0];
    card.OnClickBingo();
    EXPECT_TRUE(card.IsBlocked());
    EXPECT_EQ(host.Count("effect BadBingo"), 1);
    EXPECT_EQ(host.CountPrefix("voice BadBingo"), 1);
    card.OnClickBingo();  // ignored while locked
    EXPECT_EQ(host.Count("effect BadBingo"), 1);
    // 5.9 s and then 0.2 s more bracket the six-second lock.
    RunUntil(Now() + 5.9);
    EXPECT_TRUE(card.IsBlocked());
    RunUntil(Now() + 0.2);
    EXPECT_FALSE(card.IsBlocked());
    // A failed claim uses up no place.
    EXPECT_EQ(s.RemainCount(), 4);
}

TEST_F(GameSceneTest, AutoDaubCardsPlayTheRoundByThemselves) {
    // Cells are indexed by column, five to each, so these are the first two columns and a
    // diagonal. The diagonal crosses the free centre, cell 12, and needs four numbers.
    Room().winPatterns = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {0, 6, 12, 18, 24}};
    GameData::Instance().cardCount = 2;
    GameData::Instance().autoDaubCount = 2;
    GameScene& s = Open();
    // Long enough for a full round: the last call would be at 376 s and the end at 381 s, leaving
    // 4 s for the popups.
    RunUntil(Now() + 6 + 75 * 5 + 4);
    for (Card* c : s.Cards()) EXPECT_TRUE(c->IsBingo());
    EXPECT_TRUE(s.IsGameFinish());
    EXPECT_EQ(GameData::Instance().bingoCount, 2);
    EXPECT_GT(GameData::Instance().daubCount, 0);
    EXPECT_EQ(host.Count("effect Daub"), 0);  // auto-daubs are silent
    EXPECT_EQ(host.Count("popup POPUP_SUMMARY"), 1);
    // The round stopped calling once both cards had their bingo.
    EXPECT_LT(GameData::Instance().calledNumbers.size(), 75u);
}

TEST_F(GameSceneTest, PagesTurnByButtonsAndDragsUntilTheRoundEnds) {
    GameData::Instance().cardCount = 3;
    GameScene& s = Open();
    // Three cards at two per page give pages 0 and 1; cardPageMax is the last index, not the page
    // count.
    EXPECT_EQ(s.cardPerPage, 2);
    EXPECT_EQ(s.cardPageMax, 1);
    // Turning past either end leaves the page where it is.
    s.PageUp();
    EXPECT_EQ(s.CardPage(), 0);
    s.OnDragEnd({0, 0}, {0, 60});
    EXPECT_EQ(s.CardPage(), 1);
    s.PageDown();
    EXPECT_EQ(s.CardPage(), 1);
    s.OnDragEnd({0, 60}, {0, 0});
    EXPECT_EQ(s.CardPage(), 0);
    // A 40-unit drag is too short to turn the page, while the 60-unit drags above do turn it.
    s.OnDragEnd({0, 0}, {0, 40});
    EXPECT_EQ(s.CardPage(), 0);
    // Two real turns, two sounds: the blocked button presses and the short drag make none.
    EXPECT_EQ(host.Count("effect PaperFlip"), 2);

    // The 6-card setting re-lays the cards and goes back to the first page.
    s.PageDown();
    GameData::Instance().SetIs6CardsOn(true);
    s.Set2RowMode(true);
    EXPECT_EQ(s.cardPerPage, 4);
    EXPECT_EQ(s.cardPageMax, 0);
    EXPECT_EQ(s.CardPage(), 0);
    // With four per page the third card opens the lower row, hence y = -132 on the same page.
    EXPECT_EQ(s.Cards()[2]->GetNode().Position(), (engine::Vec2{-75, -132}));
}

}  // namespace
}  // namespace quill
