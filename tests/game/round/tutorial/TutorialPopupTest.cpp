/*
 * Opens the tutorial offer over a lobby scene and follows both answers. Accepting leads through
 * the card selection to the practice round; declining leaves the player in the lobby and lets the
 * chain of popups go on. Both answers store the same mark in the preferences, so the fixture
 * counts the skip and close callbacks to tell them apart. The tests call the handlers directly,
 * then run frames or time before they read the current scene.
 */
#include <gtest/gtest.h>

#include "game/net/GameData.h"
#include "game/round/tutorial/TutoCardSelectScene.h"
#include "game/round/tutorial/TutorialPopup.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

class TutorialPopupTest : public ::testing::Test {
  protected:
    TutorialPopupTest() {
        RegisterTutorialTemplates(shell.World().GetTemplates());
        RegisterTutoCardSelectScene(shell.app->Scenes());
        // A bare root stands in for the practice round, so the card selection has a scene to land
        // on without the round's own templates.
        shell.app->Scenes().Register(Define::SCENE_TUTO_GAME, [](engine::Node& root) {
            root.SetSize({1136, 640});
        });
        shell.app->Scenes().LoadScene(Define::SCENE_LOBBY);
        shell.Frames();
        // The layer hangs under the lobby's root, so a change of scene takes the popup away with
        // it.
        layer = shell.app->Scenes().CurrentRoot()->CreateChild("popups");
        layer->SetSize({1136, 640});
    }
    TutorialPopup* Open() {
        auto* p = TarnPopup::Create<TutorialPopup>(PrefabPool::POPUP_TUTORIAL, *layer);
        // A failed Create is handed back as null, for the ASSERT_NE in the calling test to report
        // instead of crashing here.
        if (p) {
            p->onSkipCallback = [this] { ++skips; };
            p->onClose = [this] { ++closes; };
        }
        shell.Frames();
        return p;
    }
    int Remembered() { return shell.Prefs().GetInt(PrefKeys::TUTORIAL, 0); }

    ShellApp shell;
    engine::Node* layer = nullptr;
    int skips = 0;
    int closes = 0;
};

TEST_F(TutorialPopupTest, AcceptingRemembersTheAnswerAndLeavesForTheCardSelection) {
    TutorialPopup* p = Open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Remembered(), 0);
    p->OnClickContinue();
    p->OnClickContinue();
    // Checked before a frame has run: the answer is stored by the press itself, not by the change
    // of scene.
    EXPECT_EQ(Remembered(), 1);
    shell.Frames(2);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_TUTO_CARD_SELECT);
    // Leaving with the lobby is not a decline: the chain stops here.
    EXPECT_EQ(skips, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);

    // The one card: chosen once, then the practice round with one card.
    auto* select = shell.app->Scenes().CurrentRoot()->GetComponent<TutoCardSelectScene>();
    ASSERT_NE(select, nullptr);
    EXPECT_FALSE(select->touchBlock->ActiveSelf());
    // Four beforehand, so the 1 below can only come from OnCardSelect.
    GameData::Instance().cardCount = 4;
    select->OnCardSelect();
    // The block is up as soon as the call returns, while the change of scene still needs time to
    // finish.
    EXPECT_TRUE(select->touchBlock->ActiveSelf());
    EXPECT_EQ(GameData::Instance().cardCount, 1);
    shell.RunFor(1.5);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_TUTO_GAME);
}

TEST_F(TutorialPopupTest, TheCardSelectionLeadsBackToTheLobby) {
    shell.app->Scenes().LoadScene(Define::SCENE_TUTO_CARD_SELECT);
    shell.Frames(2);
    auto* select = shell.app->Scenes().CurrentRoot()->GetComponent<TutoCardSelectScene>();
    ASSERT_NE(select, nullptr);
    select->GoLobby();
    shell.RunFor(1.5);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOBBY);
}

// The close button and the back key both decline; either way the chain goes
// on exactly once and the popup closes after its animation.
TEST_F(TutorialPopupTest, DecliningRemembersTheAnswerAndContinuesTheChainOnce) {
    for (bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close button");
        // Both rounds share one app, so the mark and counters left by the first would otherwise
        // satisfy or spoil the checks of the second.
        shell.Prefs().SetInt(PrefKeys::TUTORIAL, 0);
        skips = closes = 0;
        TutorialPopup* p = Open();
        ASSERT_NE(p, nullptr);
        if (byBackKey) {
            TarnPopup::BackButtonPressed();
            TarnPopup::BackButtonPressed();
        } else {
            p->Close();
            p->Close();
        }
        // The mark and the skip callback come at once with the decline; closes is read further
        // down, after the animation has had its time.
        EXPECT_EQ(Remembered(), 1);
        EXPECT_EQ(skips, 1);
        p->OnClickContinue();  // too late: the offer was declined
        shell.RunFor(0.5);
        EXPECT_EQ(skips, 1);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
        EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOBBY);
    }
}

}  // namespace
}  // namespace quill
