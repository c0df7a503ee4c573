/*
 * Checks the timing of scene changes on a virtual clock: a delayed fade with its load in the
 * middle, two overlapping fades, and a load without a fade. The tests start in Scene_Login, run
 * frames up to times measured from a start, and compare the alpha of the shared fade group with
 * the current scene's name.
 */
#include "game/shell/SceneFlow.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/CanvasGroup.h"
#include "game/net/Indicator.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

class SceneFlowTest : public servicetest::ServiceApp {
  protected:
    void SetUp() override {
        ServiceApp::SetUp();
        App().Scenes().Register("Scene_Lobby", [](engine::Node&) {});
        Scene("Scene_Login");
        // Kept as a raw pointer across scene loads, so the tests rely on the indicator outliving
        // the scene it was fetched in.
        fade = Indicator::Instance(World()).cgFade;
        ASSERT_NE(fade, nullptr);
    }
    // Runs frames until t seconds from now.
    void RunUntil(double start, double t) {
        while (Now() < start + t - 1e-9) App().RunFrame();
    }
    engine::CanvasGroup* fade = nullptr;
};

TEST_F(SceneFlowTest, FadeWaitsItsDelayFadesOutLoadsThenFadesBackIn) {
    const double start = Now();
    std::string sceneAtCallback;
    double callbackAt = -1;
    SceneFlow::FadeScene("Scene_Lobby", 1, [&] {
        sceneAtCallback = App().Scenes().CurrentName();
        callbackAt = Now() - start;
    });

    RunUntil(start, 0.98);
    EXPECT_EQ(fade->alpha, 0);
    // With a 1 s delay and 0.5 s to black, 1.25 is halfway through the fade out, and the load is
    // due at 1.5.
    RunUntil(start, 1.25);
    EXPECT_GT(fade->alpha, 0.3);
    EXPECT_LT(fade->alpha, 0.95);
    EXPECT_EQ(App().Scenes().CurrentName(), "Scene_Login");
    RunUntil(start, 1.55);
    EXPECT_EQ(App().Scenes().CurrentName(), "Scene_Lobby");
    // The callback ran as the load was asked for, before the new scene showed.
    EXPECT_EQ(sceneAtCallback, "Scene_Login");
    EXPECT_NEAR(callbackAt, 1.5, 0.05);
    EXPECT_GT(fade->alpha, 0.8);
    RunUntil(start, 1.75);
    EXPECT_GT(fade->alpha, 0.05);
    EXPECT_LT(fade->alpha, 0.7);
    RunUntil(start, 2.1);
    EXPECT_EQ(fade->alpha, 0);
    EXPECT_FALSE(fade->GetNode().ActiveSelf());
}

TEST_F(SceneFlowTest, TwoFadesRunTheirOwnStepsAndTheLaterLoadWins) {
    App().Scenes().Register("Scene_Game", [](engine::Node&) {});
    const double start = Now();
    SceneFlow::FadeScene("Scene_Lobby", 0, nullptr);
    RunUntil(start, 0.2);
    SceneFlow::FadeScene("Scene_Game", 0, nullptr);
    // The first load is due at 0.5 and the second, started at 0.2, at 0.7, so 0.6 and 0.8 fall
    // just after each.
    RunUntil(start, 0.6);
    EXPECT_EQ(App().Scenes().CurrentName(), "Scene_Lobby");
    RunUntil(start, 0.8);
    EXPECT_EQ(App().Scenes().CurrentName(), "Scene_Game");
    RunUntil(start, 2);
    EXPECT_EQ(fade->alpha, 0);
}

TEST_F(SceneFlowTest, AnImmediateLoadSwitchesAtTheNextFrameWithoutFading) {
    SceneFlow::LoadScene("Scene_Lobby");
    Frames(1);
    EXPECT_EQ(App().Scenes().CurrentName(), "Scene_Lobby");
    EXPECT_EQ(fade->alpha, 0);
}

}  // namespace
}  // namespace quill
