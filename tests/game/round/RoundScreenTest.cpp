/*
 * Plays the round scene in a headless app and judges it by what a player would see and do. The
 * fixture resets GameData, fixes the random seed, installs a recording host and loads Scene_Game.
 * The tests then let game time pass with RunFor, inject pointer and key events, and read labels,
 * nodes and GameData back. SetUp puts the room and the card count into GameData before the scene
 * loads, and the host follows the app because it reads the clock of the app's world.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RoundTestKit.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/ui/Text.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/round/RoundLayout.h"
#include "game/ui/Taps.h"
#include "game/ui/Widgets.h"
#include "tests/ScreenCheck.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

// The round screen as the game builds it, on an offscreen app fed with input.
class RoundScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameData::Destroy();
        GameData::SetPreferenceStore(nullptr);
        Random::Seed(99);
        ThemeModel room;
        room.id = 10010;
        room.daubExp = 5;
        // An equal minimum and maximum pins the opponents to 20, which RoundTally turns into 20 *
        // 4 / 10 = 8 places; the tests below count down from that 8.
        room.playerMin = room.playerMax = 20;
        room.playerPower = 1000;
        room.playerMiss = 999;
        room.winPatterns = {{0, 1, 2, 3, 4}};
        GameData::Instance().currentTheme = room;
        // Three cards with one on auto-daub: cards 0 and 1 are the player's to tap, card 2 plays
        // itself.
        GameData::Instance().cardCount = 3;
        GameData::Instance().autoDaubCount = 1;

        engine::AppOptions o;
        o.headless = true;
        o.dataDir = quilltest::TestFolder("quill-round-test").string();
        auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, true);
        app = std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
        // A fatal failure here makes gtest skip the test body, so no test goes on with a
        // half-built app.
        ASSERT_TRUE(app->Ok()) << app->Error();
        host = std::make_unique<roundtest::RecordingHost>(app->GetWorld());
        RoundHost::SetCurrent(host.get());
        RegisterRoundTemplates(app->GetWorld().GetTemplates());
        RegisterGameScene(app->Scenes());
        ASSERT_TRUE(app->Scenes().LoadScene("Scene_Game"));
        app->RunFrame();
        app->RunFrame();
        scene = app->Scenes().CurrentRoot()->GetComponent<GameScene>();
        ASSERT_NE(scene, nullptr);
    }
    // The current host is a plain pointer to a member of this fixture, so it is cleared before
    // that member is destroyed.
    void TearDown() override { RoundHost::SetCurrent(nullptr); }

    engine::Vec2 Screen(engine::Vec2 world) { return app->WorldToScreen().Apply(world); }
    // Down and up are queued before the same frame, the quickest tap there can be. Two frames then
    // pass before the caller looks at the result.
    void Click(engine::Vec2 world) {
        app->Headless()->Inject(engine::InputEvent::PointerDown(Screen(world)));
        app->Headless()->Inject(engine::InputEvent::PointerUp(Screen(world)));
        app->RunFrame();
        app->RunFrame();
    }
    // Unlike a click, the key stays down for a whole frame, with its release injected only after
    // that frame has run.
    void Key(engine::Key k) {
        app->Headless()->Inject(engine::InputEvent::KeyDown(k));
        app->RunFrame();
        app->Headless()->Inject(engine::InputEvent::KeyUp(k));
        app->RunFrame();
    }

    // Members are destroyed in reverse order, so the host goes before the app whose world it
    // refers to. Keep app declared first.
    std::unique_ptr<engine::App> app;
    std::unique_ptr<roundtest::RecordingHost> host;
    GameScene* scene = nullptr;
};

TEST_F(RoundScreenTest, TheRoundScreenDrawsAndAnswersTapsAndKeys) {
    // The first number is called at 6 s, so at 8 s exactly one call is expected.
    app->RunFor(8.0);
    ASSERT_EQ(scene->Cards().size(), 3u);
    Card& card = *scene->Cards()[0];
    ASSERT_EQ(card.CellCount(), 25);
    EXPECT_EQ(GetLabel(card.GetCell(0)->txtNumber), std::to_string(card.Board().Cell(0).number));
    EXPECT_EQ(GetLabel(scene->txtRemain), "8");
    ASSERT_EQ(GameData::Instance().calledNumbers.size(), 1u);

    // Tapping a cell daubs it; the claim button without a bingo locks the card.
    const engine::Vec2 cardAt = card.GetNode().WorldPosition();
    // Offsets are measured from the card's own node: this one lands on cell 0, and {26, -212}
    // below lands on the claim button.
    Click(cardAt + engine::Vec2{-150, 160});
    EXPECT_TRUE(card.Board().Cell(0).isDaub);
    Click(cardAt + engine::Vec2{26, -212});
    EXPECT_TRUE(card.IsBlocked());
    app->RunFor(1.0);
    // A little over one second into the lock, the countdown has come down to four seconds.
    EXPECT_EQ(GetLabel(card.badBingo->Find("txtBadBingoTime")), "00:04");

    Key(engine::Key::Down);
    EXPECT_EQ(scene->CardPage(), 1);
    Key(engine::Key::W);
    EXPECT_EQ(scene->CardPage(), 0);
    Key(engine::Key::Escape);
    // The count must be exactly one: a key press handled twice would log the popup twice.
    EXPECT_EQ(host->Count("popup POPUP_LEAVE_GAME"), 1);

    app->RunFor(0.5);
    const std::string shot = QUILL_BUILD_DIR "/round_screen.png";
    ASSERT_TRUE(app->SaveScreenshot(shot));
    quilltest::ExpectDrawnScreen(shot);
}

TEST_F(RoundScreenTest, FirstRoomHintsAndColumnLightsFollowTheCalls) {
    GameData::Instance().currentTheme->winPatterns = {{12}};  // claimable from the start
    app->RunFor(3.0);
    Card& card = *scene->Cards()[0];
    EXPECT_TRUE(card.imgHint->ActiveSelf());
    EXPECT_FALSE(scene->Cards()[2]->imgHint->ActiveSelf());  // auto-daub cards get no hint

    // 3.0 + 3.2 = 6.2 s, just past the first call.
    app->RunFor(3.2);  // the first number is called at 6 s
    ASSERT_EQ(GameData::Instance().calledNumbers.size(), 1u);
    const int number = GameData::Instance().calledNumbers[0];
    // Each column covers 15 numbers: 1 to 15 give column 0, and 31 gives (31 - 1) / 15 = 2.
    const int column = (number - 1) / 15;
    for (int c = 0; c < 5; ++c) EXPECT_EQ(card.lights[c]->ActiveSelf(), c == column) << c;
    // The cell hints are checked at 7.7 s, later than the column light. Cell 12 is left out below
    // because the centre needs no daub.
    app->RunFor(1.5);
    for (int i = 0; i < card.CellCount(); ++i) {
        // The cell hint shows a called number that waits for its daub.
        const bool waiting = card.Board().Cell(i).number == number && i != 12;
        EXPECT_EQ(card.GetCell(i)->imgHint->ActiveSelf(), waiting) << i;
    }
    app->RunFor(3.0);
    EXPECT_FALSE(card.lights[column]->ActiveSelf());
}

TEST_F(RoundScreenTest, AnUpwardDragOnTheCardsTurnsToTheNextPage) {
    app->RunFor(1.0);
    // The press gets a frame of its own, then the move and the release share the next one. World y
    // grows upwards, so a rising y is an upward drag.
    auto drag = [&](engine::Vec2 from, engine::Vec2 to) {
        app->Headless()->Inject(engine::InputEvent::PointerDown(Screen(from)));
        app->RunFrame();
        app->Headless()->Inject(engine::InputEvent::PointerMove(Screen(to)));
        app->Headless()->Inject(engine::InputEvent::PointerUp(Screen(to)));
        app->RunFrame();
    };
    drag({0, -100}, {0, 0});
    EXPECT_EQ(scene->CardPage(), 1);
    // This drag points down, so it would turn back to page 0 if it counted; staying on page 1
    // shows that 30 units are ignored.
    drag({0, 0}, {0, -30});  // too short to count
    EXPECT_EQ(scene->CardPage(), 1);
    drag({0, 100}, {0, -100});
    EXPECT_EQ(scene->CardPage(), 0);
}

TEST_F(RoundScreenTest, APerfectBingoEndsInTheSummaryOfPlaces) {
    GameData::Instance().currentTheme->winPatterns = {{12}};  // every card wins from the start
    // The scene is already loaded when the pattern changes, so the round has to read it from the
    // current theme as it plays.
    app->RunFor(6.5);
    // The auto-daub card claims at the first call; the player claims the others.
    ASSERT_TRUE(scene->Cards()[2]->IsBingo());
    Click(scene->Cards()[0]->GetNode().WorldPosition() + engine::Vec2{26, -212});
    Click(engine::Vec2{-460, 280});  // the winners list instead of the board
    EXPECT_FALSE(scene->isAllNumbersVisible);
    // The page is turned before card 1 is claimed, and its position is read afterwards so that the
    // click follows the card.
    Key(engine::Key::S);
    Click(scene->Cards()[1]->GetNode().WorldPosition() + engine::Vec2{26, -212});
    EXPECT_TRUE(scene->IsGameFinish());
    EXPECT_EQ(GameData::Instance().bingoPlaces, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scene->winnerContainer->ChildCount(), 3u);
    // Three of the eight places are taken, all by the player's own cards, which leaves five.
    EXPECT_EQ(GetLabel(scene->txtRemain), "5");

    app->RunFor(5.5);
    engine::Node* summary = scene->uiPopup->Find("POPUP_SUMMARY");
    ASSERT_NE(summary, nullptr);
    // Once the summary is up, the shared list runs the other way round, from {1, 2, 3} to {3, 2,
    // 1}. Code that reads bingoPlaces after this point must not take it for claim order.
    EXPECT_EQ(GameData::Instance().bingoPlaces, (std::vector<int>{3, 2, 1}));
    engine::Node* places = summary->Find("cardPlaceParent");
    ASSERT_EQ(places->ChildCount(), 3u);
    EXPECT_EQ(GetLabel(places->Child(0)->Find("txtPlace")), "1<SIZE=20>st</SIZE>");
    // The summary still runs from left to right by place: first place has the smaller x.
    EXPECT_LT(places->Child(0)->Position().x, places->Child(2)->Position().x);
    ASSERT_TRUE(app->SaveScreenshot(QUILL_BUILD_DIR "/round_summary.png"));
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

TEST_F(RoundScreenTest, TappingThePowerButtonOpensTheMiniShopAndTappingItAgainClosesIt) {
    app->RunFor(7.0);
    // Three charges fill the meter. Which item comes out depends on the random draws, so the
    // assert stops the test if it is not the shop.
    for (int i = 0; i < 3; ++i) scene->ChargePower();
    ASSERT_EQ(scene->Meter().Item(), ItemType::Shop);
    engine::Node* power = taps::FindActive(*app->Scenes().CurrentRoot(), "btnPower");
    ASSERT_NE(power, nullptr);
    // A finger rests a few frames on the button; a bot taps within one.
    for (int held : {4, 0}) {
        // Both rounds of the loop share one scene. Four taps open and close the shop twice, so the
        // second round starts with it closed again.
        SCOPED_TRACE(held);
        auto tap = [&] {
            ASSERT_TRUE(taps::Reachable(*app, *power));
            const engine::Vec2 at = Screen(taps::Centre(*power));
            app->Headless()->Inject(engine::InputEvent::PointerDown(at));
            // With held at 0 no frame runs here, and press and release reach the button in the
            // same frame.
            for (int f = 0; f < held; ++f) app->RunFrame();
            app->Headless()->Inject(engine::InputEvent::PointerUp(at));
            app->RunFor(0.5);
        };
        tap();
        EXPECT_TRUE(scene->IsMiniShopShown());
        tap();
        EXPECT_FALSE(scene->IsMiniShopShown());
        tap();
        EXPECT_TRUE(scene->IsMiniShopShown());
        tap();
        EXPECT_FALSE(scene->IsMiniShopShown());
    }
}

}  // namespace
}  // namespace quill
