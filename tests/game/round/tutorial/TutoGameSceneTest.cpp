// The practice round's script: each step waits for the one control it points
// at, presses anywhere else change nothing, and the end is reported once,
// kept on the device while the server has not taken it.
#include <gtest/gtest.h>

#include <vector>

#include "common/wire/ApiPaths.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/round/RoundLayout.h"
#include "game/round/tutorial/TutoGameScene.h"
#include "game/round/tutorial/TutorialReportStore.h"
#include "game/shell/settings/LeavePopup.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/ui/Taps.h"
#include "game/ui/Widgets.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

class TutoGameSceneTest : public ::testing::Test {
  protected:
    TutoGameSceneTest() {
        RegisterRoundTemplates(shell.World().GetTemplates());
        RegisterTutoGameScene(shell.app->Scenes());
        GameData::Instance().user.userId = "u-1";
        GameData::Instance().calledNumbers = {7, 9};  // left from an earlier round
        shell.app->Scenes().LoadScene(Define::SCENE_TUTO_GAME);
        shell.Frames(2);
        scene = shell.app->Scenes().CurrentRoot()->GetComponent<TutoGameScene>();
    }

    // A finger on the control, as the player presses it.
    void Press(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(taps::Tap(*shell.app, *node)) << node->Name() << " is not reachable";
        shell.Frames(2);
        shell.RunFor(0.8);  // past the pick-up animation, which covers its cell
    }
    std::vector<engine::Node*> ScriptControls() const {
        return {scene->btnCell1, scene->btnCell2, scene->btnCell3,
                scene->btnPower, scene->btnBingo, scene->btnEnd};
    }
    std::vector<int> Daubed() const {
        std::vector<int> daubed;
        for (int i = 0; i < scene->card->CellCount(); ++i) {
            if (scene->card->Board().Cell(i).isDaub) daubed.push_back(i);
        }
        return daubed;
    }
    engine::Vec2 CentreOf(const engine::Node& n) const {
        return n.LocalToWorld().Apply(n.LocalRect().Center());
    }
    // Plays up to the end panel through the highlighted controls.
    void PlayToTheEnd() {
        shell.RunFor(1.0);
        for (int step = 1; step <= 5; ++step) Press(scene->Highlighted());
        ASSERT_EQ(scene->Step(), 6);
    }

    ShellApp shell;
    TutoGameScene* scene = nullptr;
};

TEST_F(TutoGameSceneTest, TheStepsRunInOrderEachOnTheControlItPointsAt) {
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(GameData::Instance().calledNumbers.empty());
    shell.RunFor(1.0);
    ASSERT_EQ(scene->Step(), 1);
    EXPECT_EQ(scene->card->Board().Cell(TutoGameScene::COIN_INDEX).item, CellItem::Coin);

    struct Expected {
        engine::Node* control;
        std::vector<int> called;
        int power;
        bool marker;  // the ring shows on the cells only
    };
    const Expected steps[] = {{scene->btnCell1, {32}, 0, true},
                              {scene->btnCell2, {32, 43}, 1, true},
                              {scene->btnCell3, {32, 43, 35}, 2, true},
                              {scene->btnPower, {32, 43, 35}, 3, false},
                              {scene->btnBingo, {32, 43, 35}, 0, false}};
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const Expected& e = steps[step - 1];
        ASSERT_EQ(scene->Step(), step);
        EXPECT_EQ(scene->Highlighted(), e.control);
        EXPECT_EQ(GameData::Instance().calledNumbers, e.called);
        EXPECT_EQ(scene->Power(), e.power);
        EXPECT_EQ(scene->Balls().size(), e.called.size());  // the rack never drops a ball
        EXPECT_TRUE(scene->arrow->ActiveSelf());
        EXPECT_EQ(scene->tutoPoint->ActiveSelf(), e.marker);
        const engine::Vec2 arrow = scene->arrow->WorldPosition(), at = CentreOf(*e.control);
        EXPECT_NEAR(arrow.x, at.x, 0.5f);
        EXPECT_NEAR(arrow.y, at.y, 0.5f);
        // The power button sits at the right edge: the hand comes mirrored.
        EXPECT_EQ(scene->arrow->Scale().x, step == 4 ? -1.0f : 1.0f);
        EXPECT_TRUE(scene->rtTutorialBox->ActiveSelf());
        EXPECT_FALSE(GetLabel(scene->txtTutorial).empty());
        // Only the control of this step takes a press.
        for (engine::Node* c : ScriptControls()) {
            const bool takes =
                c->ActiveInHierarchy() && c->GetComponent<engine::Button>()->Interactable();
            EXPECT_EQ(takes, c == e.control) << c->Name();
        }
        Press(e.control);
        if (step == 3) {
            // The coin of the second cell was collected.
            EXPECT_EQ(scene->card->Board().Cell(TutoGameScene::COIN_INDEX).item, CellItem::None);
        }
        if (step == 4) {
            // Full after three charges; a fourth would change nothing.
            EXPECT_EQ(scene->Power(), 0);
        }
    }
    EXPECT_EQ(scene->card->Board().Cell(TutoGameScene::DAUB_INDEX).item, CellItem::Daub);
    EXPECT_EQ(Daubed(), (std::vector<int>{10, 11, 14}));
    ASSERT_EQ(scene->Step(), 6);
    EXPECT_TRUE(scene->tutorialEnd->ActiveSelf());
    EXPECT_FALSE(scene->arrow->ActiveSelf());
    EXPECT_FALSE(scene->rtTutorialBox->ActiveSelf());
    EXPECT_FALSE(scene->btnBingo->ActiveSelf());
    EXPECT_TRUE(scene->card->bingo->ActiveSelf());
    EXPECT_EQ(scene->winnerContainer->ChildCount(), 1u);
    EXPECT_EQ(scene->Highlighted(), scene->btnEnd);
}

TEST_F(TutoGameSceneTest, TheMeterIsFullAtStepFourAndAFourthChargeChangesNothing) {
    shell.RunFor(1.0);
    for (int step = 1; step <= 3; ++step) Press(scene->Highlighted());
    ASSERT_EQ(scene->Step(), 4);
    EXPECT_EQ(scene->Power(), 3);
    EXPECT_TRUE(scene->powerParticle->ActiveSelf());
    auto* fill = scene->powerFill->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
    const engine::Vec2 light = scene->powerLightMint->Position();
    scene->ChargePower();
    shell.RunFor(0.5);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
    EXPECT_EQ(scene->powerLightMint->Position().x, light.x);
}

TEST_F(TutoGameSceneTest, PressesOutsideTheHighlightedControlDoNothing) {
    shell.RunFor(1.0);
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::vector<int> daubed = Daubed();
        const auto called = GameData::Instance().calledNumbers;
        std::vector<engine::Node*> elsewhere;
        for (engine::Node* c : ScriptControls()) {
            if (c != scene->Highlighted() && c->ActiveInHierarchy()) elsewhere.push_back(c);
        }
        // Other cells of the card: a called-looking one, the centre, the free daub's.
        for (int i : {0, 12, 13, 24}) elsewhere.push_back(&scene->card->GetCell(i)->GetNode());
        // Each press lands where a finger would (the controls are on screen).
        for (engine::Node* n : elsewhere) {
            EXPECT_TRUE(taps::Tap(*shell.app, *n)) << n->Name();
            shell.Frames(2);
        }
        // Out of order and twice, straight to the script: ignored by its guard.
        scene->DoStep(step);
        scene->DoStep(step - 1);
        shell.RunFor(0.5);
        EXPECT_EQ(scene->Step(), step);
        EXPECT_EQ(Daubed(), daubed);
        EXPECT_EQ(GameData::Instance().calledNumbers, called);
        Press(scene->Highlighted());
        EXPECT_EQ(scene->Step(), step + 1);
    }
}

// The end panel's button reports once: taken, refused for good, or lost.
// The lobby follows each time; only a lost report stays on the device.
TEST_F(TutoGameSceneTest, TheEndIsReportedOnceAndKeptOnlyWhileTheServerHasNotTakenIt) {
    struct Case {
        const char* name;
        const char* answer;  // nullptr: no answer at all
        bool kept;
        int tutorial;  // the account's mark afterwards
    };
    const Case cases[] = {
        {"taken", R"({"result":{"status":0},"user":{"userId":"u-1","tutorial":1}})", false, 1},
        {"refused", R"({"result":{"status":1,"message":"no"}})", false, 0},
        {"lost", nullptr, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::Instance().user.userId = "u-1";
        GameData::Instance().user.tutorial = 0;
        shell.http->sent.clear();
        if (c.answer)
            shell.Answer(api::FINISH_TUTORIAL, c.answer);
        else
            shell.NoAnswer(api::FINISH_TUTORIAL);
        shell.app->Scenes().LoadScene(Define::SCENE_TUTO_GAME);
        shell.Frames(2);
        scene = shell.app->Scenes().CurrentRoot()->GetComponent<TutoGameScene>();
        ASSERT_NE(scene, nullptr);
        PlayToTheEnd();
        engine::Node* end = scene->btnEnd;
        ASSERT_TRUE(taps::Tap(*shell.app, *end));
        shell.Frames(1);
        // A second press before the answer: the guard keeps it to one report.
        taps::Tap(*shell.app, *end);
        shell.RunFor(2.0);
        EXPECT_EQ(shell.Sent(api::FINISH_TUTORIAL), 1);
        EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOBBY);
        const auto kept = TutorialReportStore::Default().Load();
        EXPECT_EQ(kept.has_value(), c.kept);
        if (kept) {
            EXPECT_EQ(kept->path, api::FINISH_TUTORIAL);
            EXPECT_EQ(kept->body["userId"], "u-1");
        }
        EXPECT_EQ(GameData::Instance().user.tutorial, c.tutorial);
        TutorialReportStore::Default().Clear();
    }
}

// The way out mid-script: the leave popup's leave button goes to the lobby
// and tells the server nothing; the settings hide the card layout switch.
TEST_F(TutoGameSceneTest, LeavingMidwayReportsNothingAndTheSettingsHaveNoCardLayout) {
    shell.RunFor(1.0);
    Press(scene->Highlighted());
    engine::Node* root = shell.app->Scenes().CurrentRoot();
    Press(root->FindDeep("btnSettings"));
    auto* settings = shell.TopPopup<SettingPopup>();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->btn4Cards->ActiveSelf());
    shell.PressBack();
    shell.RunFor(0.5);
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);

    shell.PressBack();  // the back key asks to leave, as the lobby button does
    shell.RunFor(0.5);
    ASSERT_NE(shell.TopPopup<LeavePopup>(), nullptr);
    Press(taps::FindActive(shell.TopPopup<LeavePopup>()->GetNode(), "btnLeave"));
    shell.RunFor(1.5);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOBBY);
    EXPECT_EQ(shell.Sent(api::FINISH_TUTORIAL), 0);
    EXPECT_FALSE(TutorialReportStore::Default().Load());
}

}  // namespace
}  // namespace quill
