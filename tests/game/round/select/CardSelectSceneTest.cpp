// The card selection screen as the game builds it, on a headless app whose
// server answers come from a table.
#include <gtest/gtest.h>

#include "common/wire/ApiPaths.h"
#include "common/wire/Requests.h"
#include "engine/audio/SilentAudio.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundDevice.h"
#include "game/round/reward/RoundReportStore.h"
#include "game/round/select/BuyCardLock.h"
#include "game/round/select/CardSelectScene.h"
#include "game/shell/SpritePool.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/Widgets.h"
#include "tests/game/round/reward/RoundEndTestKit.h"

namespace quill {
namespace {

using roundendtest::RoundEndApp;

// Drives the card selection screen from opening to the start of a round, pressing its controls as
// a player would and reading labels, requests and popups back. Choosing cards checks the room's
// maximum and the ticket balance; one or two cards ask the server to start at once, while more
// first open the auto daub panel. An accepted start runs a countdown into the game scene, and a
// failed one leaves only the back key. Balances and choices sit in the global GameData and outlast
// a reopened scene, so tests that loop reset what they depend on before calling Open().
constexpr const char* START = "/Game/startGame";
constexpr const char* FINISH = "/Game/finishGame";

class CardSelectSceneTest : public ::testing::Test {
  protected:
    // Loads the scene afresh and looks its component up again, so a test may call this repeatedly,
    // changing GameData in between. The ASSERT macros only leave this function, not the calling
    // test.
    void Open() {
        ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_CARD_SELECT));
        shell.Frames(2);
        scene = shell.app->Scenes().CurrentRoot()->GetComponent<CardSelectScene>();
        ASSERT_NE(scene, nullptr);
    }
    // The hook is static and one test stores a lambda holding a reference to its own local, which
    // must not outlive that test.
    void TearDown() override { CardSelectScene::rewardedVideoReady = nullptr; }
    bool Shown(engine::Node* n) const { return n && n->ActiveInHierarchy(); }
    // Both numbers are the balances after the start as the server reports them, not the price.
    void AnswerStart(int ticket, int coin) {
        shell.Answer(START, R"({"result":{"status":0},"user":)" +
                                RoundEndApp::UserJson(5, ticket, coin, 10) + "}");
    }

    RoundEndApp shell;
    // Points into the current scene, so it is only good until another scene is loaded.
    CardSelectScene* scene = nullptr;
};

TEST_F(CardSelectSceneTest, PricesAndTheLocksAboveTheRoomsMaximum) {
    // Lowers the kit's maximum of four, so indexes 0 and 1 stay open and 2 to 5 are locked.
    shell.Current().cardCountMax = 2;
    Open();
    ASSERT_EQ(scene->cardLock.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Each card costs 2 tickets in the kit's room, so the third button reads 6.
        EXPECT_EQ(GetLabel(scene->txtPrices[i]), std::to_string(2 * (i + 1)));
        const bool locked = i >= 2;
        EXPECT_EQ(scene->cardLock[i]->IsLocked(), locked);
        EXPECT_EQ(scene->rtCards[i]->GetComponent<engine::Button>()->Interactable(), !locked);
        EXPECT_EQ(scene->rtCards[i]->GetComponent<engine::Graphic>()->grayscale, locked);
        EXPECT_EQ(Shown(scene->cardLock[i]->imgLock), locked);
        const engine::Color outline =
            scene->rtCards[i]->GetComponent<engine::Outline>()->effectColor;
        // The red channel alone is enough to tell the locked outline from an open one.
        EXPECT_EQ(outline.r == BuyCardLock::LOCKED_GREY, locked);
    }
    // A locked count is never bought, however it is asked for.
    EXPECT_FALSE(shell.Press(scene->rtCards[2]));
    // Calls the handler directly, past the disabled button, to show that the handler itself turns
    // down three cards when the maximum is two.
    scene->OnCardSelect(3);
    shell.Frames(2);
    EXPECT_EQ(shell.Sent(START), 0);
    EXPECT_FALSE(Shown(scene->objSelectAutoDaub));
}

TEST_F(CardSelectSceneTest, TicketsMustCoverTheCardsExactly) {
    struct Case {
        int cards, tickets;
        bool buys;
    };
    // At 2 tickets a card, four cards need 8: a balance of 8 buys and 7 is one short. Each count
    // is tried at the exact price and one below it.
    const Case cases[] = {{1, 2, true},  {1, 1, false}, {2, 4, true},
                          {2, 3, false}, {4, 8, true},  {4, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cards) + " cards, " + std::to_string(c.tickets) + " tickets");
        GameData::Instance().user.ticket = c.tickets;
        // The request log and popup counts belong to the shell and outlive the scene, so they are
        // emptied for each case.
        shell.http->sent.clear();
        shell.opened.clear();
        Open();
        ASSERT_TRUE(shell.Press(scene->rtCards[c.cards - 1]));
        shell.Frames();
        const bool panel = Shown(scene->objSelectAutoDaub);
        EXPECT_EQ(shell.opened["POPUP_NO_TICKET"], c.buys ? 0 : 1);
        // A paid choice shows up as either a request or the panel, never both, so the sum is 1
        // when the tickets suffice and 0 when they do not.
        EXPECT_EQ(shell.Sent(START) + (panel ? 1 : 0), c.buys ? 1 : 0);
        EXPECT_EQ(panel, c.buys && c.cards > 2);
        // Opening the screen resets the count, so a refused purchase must leave it at 0.
        EXPECT_EQ(GameData::Instance().cardCount, c.buys ? c.cards : 0);
    }
}

TEST_F(CardSelectSceneTest, TwoCardsGoStraightToTheServerWithoutAutoDaub) {
    Open();
    ASSERT_TRUE(shell.Press(scene->rtCards[1]));
    shell.Frames();
    EXPECT_FALSE(Shown(scene->objSelectAutoDaub));
    ASSERT_EQ(shell.Sent(START), 1);
    // Compares the whole body, so a renamed, reordered or extra member fails here as well as a
    // wrong value.
    EXPECT_EQ(
        shell.LastBody(START),
        R"({"userId":"12","themeId":10010,"cardCount":2,"autoDaubCount":0,"appVersion":"0.1.0"})");
    EXPECT_TRUE(Shown(scene->touchBlock));
    EXPECT_TRUE(Shown(scene->imgCheckMark));
    // The single check mark is moved under the chosen card rather than each card having its own.
    EXPECT_EQ(scene->imgCheckMark->Parent(), scene->rtCards[1]);
}

TEST_F(CardSelectSceneTest, TheAutoDaubCountStaysBetweenOneAndOneLessThanTheCards) {
    Open();
    ASSERT_TRUE(shell.Press(scene->rtCards[2]));
    shell.Frames();
    ASSERT_TRUE(Shown(scene->objSelectAutoDaub));
    EXPECT_FALSE(Shown(scene->objSelectCards));
    EXPECT_EQ(GetLabel(scene->txtCardCount), "3");
    // One card is always left to daub by hand, so three cards allow two. The panel starts at that
    // maximum, priced at 2 x 300 = 600.
    EXPECT_EQ(GetLabel(scene->txtAutoMax), "Max : 2 / 3");
    EXPECT_EQ(GetLabel(scene->txtAutoCount), "2 / 3\nCards");
    EXPECT_EQ(GetLabel(scene->txtAutoPrice), "600");
    // Already at the maximum, so the press changes nothing. The first press down then gives 1 and
    // the singular label, and the second stays at 1.
    scene->OnClickAutoCountUp();
    EXPECT_EQ(scene->AutoDaubCount(), 2);
    scene->OnClickAutoCountDown();
    EXPECT_EQ(GetLabel(scene->txtAutoCount), "1 / 3\nCard");
    scene->OnClickAutoCountDown();
    EXPECT_EQ(scene->AutoDaubCount(), 1);
    EXPECT_EQ(GetLabel(scene->txtAutoPrice), "300");
}

TEST_F(CardSelectSceneTest, CoinsMustCoverTheAutoDaub) {
    struct Case {
        int coins;
        bool plays;
    };
    // Four cards start with three on auto daub, and 3 x 400 = 1200 coins: an exact balance plays
    // and one coin less does not.
    for (const Case c : {Case{1200, true}, Case{1199, false}}) {
        SCOPED_TRACE(c.coins);
        shell.Current().autoPrice = 400;
        GameData::Instance().user.coin = c.coins;
        shell.http->sent.clear();
        shell.opened.clear();
        Open();
        ASSERT_TRUE(shell.Press(scene->rtCards[3]));
        shell.Frames();
        EXPECT_EQ(GetLabel(scene->txtAutoPrice), "1,200");
        const engine::Color price = scene->txtAutoPrice->GetColor();
        // White has full green and red does not, so one channel separates the two colours.
        EXPECT_EQ(price.g == 1.0f, c.plays) << "white when covered, red otherwise";
        auto* audio = dynamic_cast<engine::SilentAudio*>(&SoundDevice::Current());
        ASSERT_NE(audio, nullptr);
        // Forgets the sounds made while opening the screen and choosing cards, so only the play
        // button's own sound is counted.
        audio->ClearPlays();
        ASSERT_TRUE(shell.Press(scene->btnAutoDaubPlay));
        shell.Frames();
        EXPECT_EQ(audio->PlayCount("sfx/Shop"), c.plays ? 1 : 0);
        EXPECT_EQ(shell.opened["POPUP_NO_COIN"], c.plays ? 0 : 1);
        EXPECT_EQ(shell.Sent(START), c.plays ? 1 : 0);
        if (c.plays) {
            EXPECT_EQ(GameData::Instance().autoDaubCount, 3);
            EXPECT_NE(shell.LastBody(START).find(R"("cardCount":4,"autoDaubCount":3)"),
                      std::string::npos);
            // Press() returns false for a control that is not interactable, so a second start
            // cannot be sent from the panel.
            EXPECT_FALSE(shell.Press(scene->btnAutoDaubSkip))
                << "disabled once the start is asked for";
        }
    }
}

TEST_F(CardSelectSceneTest, SkipPlaysEveryCardByHand) {
    Open();
    ASSERT_TRUE(shell.Press(scene->rtCards[2]));
    shell.Frames();
    ASSERT_TRUE(shell.Press(scene->btnAutoDaubSkip));
    EXPECT_EQ(GameData::Instance().autoDaubCount, 0);
    EXPECT_NE(shell.LastBody(START).find(R"("cardCount":3,"autoDaubCount":0)"), std::string::npos);
}

TEST_F(CardSelectSceneTest, AnAcceptedStartCountsDownNineToThirteenSecondsIntoTheRound) {
    // The length of the countdown is random, so several fixed seeds try the range while keeping
    // each run repeatable.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Random::Seed(seed);
        // The previous pass ended on the server's 96, so the balance is set back before the next
        // purchase.
        GameData::Instance().user.ticket = 100;
        // Two cards cost 4 of the 100 tickets, so the server answers 96.
        AnswerStart(96, 5000);
        Open();
        ASSERT_TRUE(shell.Press(scene->rtCards[1]));
        shell.Frames(2);
        EXPECT_EQ(GameData::Instance().user.ticket, 96);
        ASSERT_TRUE(scene->CountdownSeconds());
        const int s = *scene->CountdownSeconds();
        EXPECT_GE(s, CardSelectScene::COUNTDOWN_MIN);
        EXPECT_LE(s, CardSelectScene::COUNTDOWN_MAX);
        EXPECT_EQ(GetLabel(scene->txtTime), "Game starts in " + std::to_string(s));
        EXPECT_TRUE(Shown(scene->timeBg));
        // Zero stays on screen for about a second before the scene changes. From 9, for example,
        // the label reads 0 at 9.9 seconds with the selection still up; the next 0.2 passes the
        // ten-second mark and 0.6 more covers the change of scene.
        shell.RunFor(s + 0.9);
        EXPECT_EQ(GetLabel(scene->txtTime), "Game starts in 0");
        EXPECT_EQ(shell.SceneName(), Define::SCENE_CARD_SELECT);
        shell.RunFor(0.2 + 0.6);
        EXPECT_EQ(shell.SceneName(), Define::SCENE_GAME);
        EXPECT_EQ(GameData::Instance().cardCount, 2);
    }
}

TEST_F(CardSelectSceneTest, AFailedStartChargesNothingAndLeavesOnlyTheWayBack) {
    const std::pair<const char*, std::string> answers[] = {
        {"no network", ""},
        {"refused", R"({"result":{"status":3,"message":"not enough tickets"}})"},
        {"no user", R"({"result":{"status":0}})"},
    };
    for (const auto& [what, body] : answers) {
        SCOPED_TRACE(what);
        GameData::Instance().user.ticket = 100;
        if (body.empty()) {
            shell.NoAnswer(START);
        } else {
            shell.Answer(START, body);
        }
        Open();
        ASSERT_TRUE(shell.Press(scene->rtCards[0]));
        // Longer than the longest countdown, its second on zero and the scene change together, so
        // a count started by mistake would have left the screen by now.
        shell.RunFor(15);
        EXPECT_EQ(GameData::Instance().user.ticket, 100);
        EXPECT_FALSE(scene->CountdownSeconds());
        // The block stays up after the failure, so no other card can be chosen; the back key below
        // still works.
        EXPECT_TRUE(Shown(scene->touchBlock));
        EXPECT_EQ(shell.SceneName(), Define::SCENE_CARD_SELECT);
        // The top bar shows the balance again, not the spending it played.
        EXPECT_EQ(GetLabel(UserDisplay::Instance().txtTicket), "100");
        shell.PressBack();
        shell.RunFor(0.6);
        EXPECT_EQ(shell.SceneName(), Define::SCENE_LOBBY);
    }
}

TEST_F(CardSelectSceneTest, ARefusalArrivingMidCountPutsTheTicketsBack) {
    // The answer comes while the spending count sleeps between two steps.
    for (double held : {0.05, 0.3, 0.55}) {
        SCOPED_TRACE(held);
        GameData::Instance().user.ticket = 100;
        shell.Answer(START, R"({"result":{"status":3,"message":"not enough tickets"}})");
        // Holds the scripted answer back until the set is cleared, which lets the spending
        // animation start first.
        shell.http->held.insert(RoundEndApp::Url(START));
        Open();
        ASSERT_TRUE(shell.Press(scene->rtCards[1]));
        shell.RunFor(held);
        // The label has already moved although no answer has arrived, so there is something to put
        // back.
        EXPECT_NE(GetLabel(UserDisplay::Instance().txtTicket), "100");
        shell.http->held.clear();
        shell.RunFor(3);
        EXPECT_EQ(GetLabel(UserDisplay::Instance().txtTicket), "100");
        // The label could read correctly while this field still held the spent amount, so both are
        // checked.
        EXPECT_EQ(UserDisplay::Instance().lastTicket, 100);
    }
}

TEST_F(CardSelectSceneTest, TheTicketVideoIsOfferedOncePerRunToPlayersLowOnTickets) {
    bool ready = true;
    // The lambda reads the local by reference, so changing ready below changes what the next
    // Open() is told.
    CardSelectScene::rewardedVideoReady = [&] { return ready; };
    // Five tickets are just enough not to be offered the video; four, below, are few enough.
    GameData::Instance().user.ticket = 5;
    Open();
    EXPECT_EQ(shell.opened["POPUP_REWARD_ADS"], 0);
    ready = false;
    GameData::Instance().user.ticket = 4;
    Open();
    EXPECT_EQ(shell.opened["POPUP_REWARD_ADS"], 0) << "no video ready";
    // The attempt without a video did not use up the single offer, so the next opening still makes
    // it.
    ready = true;
    Open();
    EXPECT_EQ(shell.opened["POPUP_REWARD_ADS"], 1);
    EXPECT_TRUE(Static::didAdsTicketShow);
    // Still four tickets and a video ready, so only the flag set by the first offer stops a second
    // popup.
    Open();
    EXPECT_EQ(shell.opened["POPUP_REWARD_ADS"], 1);
}

TEST_F(CardSelectSceneTest, TheRoomPicksTheMusicAndTheBackgroundAndClearsTheRoundsChoice) {
    // Left over as if from an earlier round; opening the screen must set both back to 0.
    GameData::Instance().cardCount = 5;
    GameData::Instance().autoDaubCount = 3;
    // The second room, so the expected music and the background at index 1 differ from those of
    // the first.
    GameData::Instance().currentTheme = GameData::Instance().normalThemes[1];
    Open();
    EXPECT_EQ(MusicManager::Instance().CurrentType(), MusicManager::Type::Ski);
    EXPECT_EQ(GameData::Instance().cardCount, 0);
    EXPECT_EQ(GameData::Instance().autoDaubCount, 0);
    auto* bg = scene->background->GetComponent<engine::Image>();
    ASSERT_NE(bg->GetPicture(), nullptr);
    EXPECT_EQ(bg->GetPicture(), SpritePool::Instance().spBackgrounds[1].Get());
}

TEST_F(CardSelectSceneTest, TheBackKeyLeavesForTheLobby) {
    Open();
    shell.PressBack();
    // Leaving plays a transition, so the lobby is current only after a little more than half a
    // second.
    shell.RunFor(0.6);
    EXPECT_EQ(shell.SceneName(), Define::SCENE_LOBBY);
}

TEST_F(CardSelectSceneTest, AKeptReportIsSettledBeforeTheRoundStarts) {
    struct Case {
        const char* what;
        std::string answer;  // "": no answer
        bool kept;           // still on the device once the round starts
    };
    const Case cases[] = {
        {"accepted",
         R"({"result":{"status":0},"user":)" + RoundEndApp::UserJson(5, 90, 5000, 10) + "}", false},
        {"refused for good", R"({"result":{"status":7,"message":"round already reported"}})",
         false},
        {"refused until a new login", R"({"result":{"status":3,"message":"session expired"}})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.http->sent.clear();
        const RoundReportStore store = RoundReportStore::Default();
        api::RequestContext ctx;
        // Must match the signed-in player, because a report of another account is left waiting
        // instead of being sent.
        ctx.userId = "12";
        api::RoundReport counters;
        counters.themeId = 10010;
        ASSERT_TRUE(store.Keep(api::FinishGame(ctx, counters)));
        // The start would succeed at once, so only the unsettled report can be holding it back.
        AnswerStart(90, 5000);
        shell.NoAnswer(FINISH);
        Open();
        ASSERT_TRUE(shell.Press(scene->rtCards[0]));
        shell.Frames(3);
        EXPECT_EQ(shell.Sent(FINISH), 1);
        EXPECT_EQ(shell.Sent(START), 0) << "a round started before the kept report was settled";
        auto* internet = shell.TopPopup<InternetPopup>();
        ASSERT_NE(internet, nullptr) << "no answer: the connection popup offers to try again";

        // Replaces the missing answer before the retry, so the second attempt gets the case's
        // verdict.
        shell.Answer(FINISH, c.answer);
        internet->OnClickTryAgain();
        shell.Frames(3);
        // One failed attempt plus the retry. With the start last in the log, both reports must
        // have gone before it.
        EXPECT_EQ(shell.Sent(FINISH), 2);
        ASSERT_EQ(shell.Sent(START), 1);
        EXPECT_EQ(shell.http->sent.back().url, RoundEndApp::Url(START))
            << "the start went before the report";
        // Status 3 lets the round start but keeps the report for a later login; acceptance and
        // status 7 remove it.
        EXPECT_EQ(store.Load().has_value(), c.kept);
        // The last case leaves its report on the device, so it is removed here rather than left
        // behind for a later resend.
        store.Clear();
    }
}

}  // namespace
}  // namespace quill
