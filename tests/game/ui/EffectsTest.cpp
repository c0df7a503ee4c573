#include "game/ui/Effects.h"

#include <gtest/gtest.h>

#include "engine/node/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

using engine::Vec2;

class UiEffectsTest : public servicetest::ServiceApp {
  protected:
    Vec2 Px(Vec2 world) { return App().WorldToScreen().Apply(world); }
    void Inject(const engine::InputEvent& e) {
        App().Headless()->Inject(e);
        App().RunFrame();
    }
};

TEST_F(UiEffectsTest, TheDragThresholdIsHalfACentimetreAtEveryDensity) {
    EXPECT_EQ(EventSystemDragModifier::ThresholdPixels(0.5f, 96), 18);
    EXPECT_EQ(EventSystemDragModifier::ThresholdPixels(0.5f, 320), 62);
    for (float dpi : {96.f, 320.f}) {
        App().Headless()->SetDpi(dpi);
        engine::Node& scene = Scene(dpi > 100 ? "Scene_Dense" : "Scene_Plain");
        scene.CreateChild("Events")->AddComponent<EventSystemDragModifier>();
        Frames(1);
        EXPECT_EQ(App().Events().DragThreshold(), dpi > 100 ? 62.f : 18.f) << dpi << " dpi";
    }
}

TEST_F(UiEffectsTest, ThePressedPictureFollowsAPressThatSlidesOffAndBack) {
    engine::Node& scene = Scene();
    engine::Node* button = scene.CreateChild("Button");
    button->SetSize({200, 80});
    button->AddComponent<engine::Image>();
    button->CreateChild("Label");
    auto* press = button->AddComponent<ButtonPress>();
    Frames(1);
    ASSERT_NE(press->imgPressed, nullptr);
    EXPECT_EQ(press->imgPressed->Name(), ButtonPress::IMAGE_NAME);
    EXPECT_EQ(button->Child(0), press->imgPressed) << "drawn beneath the label";
    EXPECT_FALSE(press->imgPressed->ActiveSelf());

    Inject(engine::InputEvent::PointerMove(Px({0, 0})));
    Inject(engine::InputEvent::PointerMove(Px({300, 0})));
    EXPECT_FALSE(press->imgPressed->ActiveSelf()) << "hover alone shows nothing";

    Inject(engine::InputEvent::PointerDown(Px({0, 0})));
    EXPECT_TRUE(press->imgPressed->ActiveSelf());
    Inject(engine::InputEvent::PointerMove(Px({300, 0})));
    EXPECT_FALSE(press->imgPressed->ActiveSelf()) << "slid off";
    Inject(engine::InputEvent::PointerMove(Px({10, 5})));
    EXPECT_TRUE(press->imgPressed->ActiveSelf()) << "back on, still held";
    Inject(engine::InputEvent::PointerUp(Px({10, 5})));
    EXPECT_FALSE(press->imgPressed->ActiveSelf());
    EXPECT_FALSE(press->isPointerDown);
}

TEST_F(UiEffectsTest, OneFramePullMovesAFixedStepAndLandsExactly) {
    struct Case {
        Vec2 from;
        int frames;
    } cases[] = {{{0.15f, 0}, 1}, {{1, 0}, 5}, {{0, -0.6f}, 3}, {{0, 0}, 0}};
    const Vec2 target{0, 0};
    for (const Case& c : cases) {
        engine::ParticleEffect effect;
        effect.Particles().push_back({});
        effect.Particles()[0].position = c.from;
        effect.Particles()[0].velocity = {30, 40};
        int frames = 0;
        while (effect.Particles()[0].position != target && frames < 20) {
            ParticleAttraction2D::Pull(effect, target, ParticleAttraction2D::STEP);
            ++frames;
            EXPECT_EQ(effect.Particles()[0].velocity, (Vec2{0, 0}));
        }
        EXPECT_EQ(frames, c.frames) << c.from.x << "," << c.from.y;
    }
}

TEST_F(UiEffectsTest, TheAttractorDeliversEveryParticleToItsTarget) {
    engine::Node& scene = Scene();
    engine::Node* burst = scene.CreateChild("Coins");
    burst->SetActive(false);  // set up as a screen's template is, then shown
    auto* effect = burst->AddComponent<engine::ParticleEffect>();
    effect->playOnAwake = false;
    effect->lifetimeMin = effect->lifetimeMax = 60;
    effect->gravity = {0, -300};
    auto* pull = burst->AddComponent<ParticleAttraction2D>();
    pull->Target = {400, 280};
    pull->step = 20;
    pull->interval = 0.5f;
    pull->gravity = {0, -300};
    burst->SetActive(true);
    effect->Stop(true);  // only the burst, no stream
    effect->maxParticles = 500;
    effect->Emit(150);

    Frames(10);  // under the interval: still falling
    EXPECT_FALSE(pull->isActive);
    EXPECT_EQ(effect->gravity, (Vec2{0, -300}));
    Frames(300);
    EXPECT_TRUE(pull->isActive);
    EXPECT_EQ(effect->gravity, (Vec2{0, 0}));
    ASSERT_EQ(effect->Particles().size(), 150u);
    for (const auto& p : effect->Particles()) EXPECT_EQ(p.position, pull->Target);

    pull->SetEnabled(false);
    EXPECT_FALSE(pull->isActive);
    EXPECT_EQ(effect->gravity, (Vec2{0, -300}));
}

TEST(FPSDisplayTest, TheReadoutSmoothsTheFrameTime) {
    EXPECT_EQ(FPSDisplay::Readout(1 / 60.f), "16.7 ms (60 fps)");
    FPSDisplay fps;
    for (int i = 0; i < 200; ++i) fps.Update(0.02);
    EXPECT_NEAR(fps.deltaTime, 0.02f, 1e-4);
    EXPECT_NEAR(fps.GetFPS(), 50, 0.5);
    fps.Update(0.12);  // one slow frame moves the average a tenth of the way
    EXPECT_NEAR(fps.deltaTime, 0.03f, 1e-4);
}

}  // namespace
}  // namespace quill
