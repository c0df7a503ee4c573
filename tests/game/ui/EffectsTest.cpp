/*
 * Drives the small screen effects through a headless app: drag thresholds, pressed pictures on
 * buttons, particles drawn to a point, and the frame-rate readout. Pointer tests convert world
 * positions to screen pixels, inject an event and run a frame before looking at the nodes.
 * Button::onCreated is shared by the whole program, so tests that may leave a hook there clear it
 * again. The one-step particle pull and the readout are also checked by direct calls, where exact
 * step counts and averages can be compared.
 */
#include "game/ui/Effects.h"

#include <gtest/gtest.h>

#include "engine/node/Node.h"
#include "engine/resource/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/ScrollView.h"
#include "game/ui/PopupParts.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

using engine::Vec2;

class UiEffectsTest : public servicetest::ServiceApp {
  protected:
    Vec2 Px(Vec2 world) { return App().WorldToScreen().Apply(world); }
    // Runs a frame after every event, so the effects have reacted before the next expectation and
    // two events never share a frame.
    void Inject(const engine::InputEvent& e) {
        App().Headless()->Inject(e);
        App().RunFrame();
    }
};

TEST_F(UiEffectsTest, TheDragThresholdIsHalfACentimetreAtEveryDensity) {
    // Half a centimetre is 0.5 / 2.54 inch: at 96 dpi that is 18.9 pixels, at 320 dpi 62.99. Both
    // are cut down to whole pixels, not rounded, hence 18 and 62.
    EXPECT_EQ(EventSystemDragModifier::ThresholdPixels(0.5f, 96), 18);
    EXPECT_EQ(EventSystemDragModifier::ThresholdPixels(0.5f, 320), 62);
    for (float dpi : {96.f, 320.f}) {
        // The density has to be set before the component starts, because the threshold is worked
        // out then.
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
    // Added after the label on purpose: the pressed picture must still end up as child 0, since
    // later children are drawn on top of earlier ones.
    auto* press = button->AddComponent<ButtonPress>();
    Frames(1);
    ASSERT_NE(press->imgPressed, nullptr);
    EXPECT_EQ(press->imgPressed->Name(), ButtonPress::IMAGE_NAME);
    EXPECT_EQ(button->Child(0), press->imgPressed) << "drawn beneath the label";
    EXPECT_FALSE(press->imgPressed->ActiveSelf());

    // The button is 200 wide around the origin, so x = 300 lies well outside it and (10, 5)
    // inside.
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

// A flat picture of one colour with real pixels, as a drawing run loads them.
std::shared_ptr<engine::Picture> Flat(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // 8 by 4 pixels for a picture of 80 by 40 units, which is 0.1 pixel per unit. Alpha is full
    // everywhere, so a test can tell darkening from fading.
    engine::PixelImage pixels(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            std::uint8_t* p = pixels.At(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return std::make_shared<engine::Picture>(Vec2{80, 40}, std::move(pixels), 0.1f);
}

class HouseLookTest : public UiEffectsTest {
  protected:
    void SetUp() override {
        UiEffectsTest::SetUp();
        UseButtonPressEverywhere();
    }
    void TearDown() override {
        // The hook is static and would otherwise act on buttons made by later tests.
        engine::Button::onCreated = nullptr;
        UiEffectsTest::TearDown();
    }
    ButtonPress* PressOf(engine::Button* b) { return b->GetNode().GetComponent<ButtonPress>(); }
    void Press(Vec2 at) { Inject(engine::InputEvent::PointerDown(Px(at))); }
    void Release(Vec2 at) { Inject(engine::InputEvent::PointerUp(Px(at))); }
};

TEST_F(HouseLookTest, EveryButtonShowsItsOwnPictureDarkerWhileHeld) {
    engine::Node& scene = Scene();
    int clicks = 0;
    engine::Button* button = parts::PictureButton(
        scene, "btnPlay", "", {0, 0}, [&] { ++clicks; }, "PLAY");
    auto* image = button->GetNode().GetComponent<engine::Image>();
    image->SetPicture(Flat(200, 100, 50));
    // The picture measures 80 by 40, so a pressed picture of 160 by 60 can only have taken its
    // size from the control.
    button->GetNode().SetSize({160, 60});  // stretched: the pressed picture follows the control
    ButtonPress* press = PressOf(button);
    ASSERT_NE(press, nullptr) << "made by the kit, pressed by the house look";
    Frames(1);
    ASSERT_NE(press->imgPressed, nullptr);
    EXPECT_EQ(button->GetNode().Child(0), press->imgPressed) << "beneath the caption";
    EXPECT_FALSE(press->imgPressed->ActiveSelf());

    Press({0, 0});
    ASSERT_TRUE(press->imgPressed->ActiveSelf());
    auto* pressed = press->imgPressed->GetComponent<engine::Image>();
    ASSERT_NE(pressed->GetPicture(), nullptr);
    EXPECT_EQ(press->imgPressed->Size(), (Vec2{160, 60}));
    // Any pixel would do, as the source is one flat colour. Red and green must drop below 200 and
    // 100 while alpha stays 255.
    const std::uint8_t* dark = pressed->GetPicture()->Pixels().At(3, 2);
    EXPECT_LT(dark[0], 200);
    EXPECT_LT(dark[1], 100);
    EXPECT_EQ(dark[3], 255) << "the outline stays";
    EXPECT_EQ(button->pressedColor, button->normalColor) << "no second darkening by the tint";
    Release({0, 0});
    EXPECT_FALSE(press->imgPressed->ActiveSelf());
    EXPECT_EQ(clicks, 1) << "the press look takes nothing from the click";

    // Screens swap pictures (tabs): the next press follows the new one.
    image->SetPicture(Flat(10, 220, 10));
    Press({0, 0});
    // The first picture had a green of 100 and was darkened from there, so a value above 100
    // proves the new picture is in use, and one below 220 that it is darkened too. The same Image
    // component is read again, so only its picture has been replaced.
    EXPECT_GT(pressed->GetPicture()->Pixels().At(0, 0)[1], 100);
    EXPECT_LT(pressed->GetPicture()->Pixels().At(0, 0)[1], 220);
    Release({0, 0});

    // A shut button does not give way.
    button->SetInteractable(false);
    Press({0, 0});
    EXPECT_FALSE(press->imgPressed->ActiveSelf());
    Release({0, 0});
}

TEST_F(HouseLookTest, ControlsWithoutAPictureOrWithTheirOwnPressedPictureKeepTheirLook) {
    engine::Node& scene = Scene();
    engine::Node* label = scene.CreateChild("label");
    label->SetSize({200, 60});
    label->SetPosition({-300, 0});
    label->AddComponent<engine::Image>();  // a flat colour: the tint is its pressed look
    engine::Button* flat = label->AddComponent<engine::Button>();

    engine::Node* swapped = scene.CreateChild("swapped");
    swapped->SetSize({200, 60});
    swapped->SetPosition({300, 0});
    swapped->AddComponent<engine::Image>()->SetPicture(Flat(200, 200, 200));
    engine::Button* own = swapped->AddComponent<engine::Button>();
    own->pressedPicture = Flat(20, 20, 20);
    Frames(1);

    // The two controls stand 300 units either side of the centre and are 200 wide, so each press
    // lands on one of them only. IsPressed shows that the press did arrive; the hidden picture is
    // therefore a choice of look and not a missed event.
    for (auto [button, at] : {std::pair{flat, Vec2{-300, 0}}, std::pair{own, Vec2{300, 0}}}) {
        SCOPED_TRACE(button->GetNode().Name());
        ButtonPress* press = PressOf(button);
        ASSERT_NE(press, nullptr);
        Press(at);
        EXPECT_TRUE(button->IsPressed());
        EXPECT_FALSE(press->imgPressed->ActiveSelf());
        Release(at);
    }
    EXPECT_NE(flat->pressedColor, flat->normalColor) << "the tint stays for a flat control";
}

TEST_F(UiEffectsTest, AScrollListWaitsForHalfACentimetreOfTravelAtEachDensity) {
    struct Case {
        float dpi;
        // Each pair brackets the threshold: 15 and 21 around 18 pixels, 58 and 66 around 62. A
        // threshold fixed in pixels could not satisfy both rows.
        float still, moves;  // pixels of travel
    } cases[] = {{96, 15, 21}, {320, 58, 66}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        App().Headless()->SetDpi(c.dpi);
        engine::Node& scene = Scene(c.dpi > 100 ? "Scene_Dense" : "Scene_Plain");
        // As the game does, once: the service outlives the scenes. Another
        // screen gets its own, measured as it starts.
        if (engine::Node* old = World().ServiceLayer().Find("EventSystem")) old->Destroy();
        AttachScreenEffects(World());
        engine::Node* view = scene.CreateChild("list");
        view->SetSize({400, 300});
        auto* scroll = view->AddComponent<engine::ScrollView>();
        engine::Node* content = view->CreateChild("content");
        content->SetSize({400, 1200});
        scroll->content = content->Handle();
        // Without inertia the content moves only with the finger, so its position can be compared
        // directly. With 1200 units of content in a view of 300 there is room to scroll.
        scroll->inertia = false;
        scroll->SetNormalizedPosition({0, 1});
        Frames(1);
        const float startY = content->Position().y;

        // Screen pixels: y grows downward, so a finger moving up scrolls the list on.
        const Vec2 press = Px({0, 0});
        Inject(engine::InputEvent::PointerDown(press));
        Inject(engine::InputEvent::PointerMove(press - Vec2{0, c.still}));
        EXPECT_FALSE(scroll->Dragging()) << c.still << " px is a wobble";
        EXPECT_EQ(content->Position().y, startY);
        Inject(engine::InputEvent::PointerMove(press - Vec2{0, c.moves}));
        EXPECT_TRUE(scroll->Dragging()) << c.moves << " px is a drag";
        Inject(engine::InputEvent::PointerMove(press - Vec2{0, c.moves + 40}));
        EXPECT_GT(content->Position().y, startY);
        Inject(engine::InputEvent::PointerUp(press - Vec2{0, c.moves + 40}));
    }
    // This test runs on the plain fixture, which lacks the TearDown of HouseLookTest, so it clears
    // the hook itself.
    engine::Button::onCreated = nullptr;
}

// Five calls for a distance of 1 and three for 0.6 put the step at 0.2 or slightly more. The
// particle at 0.15 is closer than one step and must stop on the target instead of passing it; the
// one already there needs no call.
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
        // The exact comparison is deliberate: a particle that stopped merely near the target would
        // run into the limit of 20 and fail the count.
        while (effect.Particles()[0].position != target && frames < 20) {
            ParticleAttraction2D::Pull(effect, target, ParticleAttraction2D::STEP);
            ++frames;
            // Leftover velocity would carry the particle away from the target between pulls.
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
    // A life of 60 seconds outlasts the 310 frames of the test, so all 150 particles are still
    // there to be counted at the end.
    effect->lifetimeMin = effect->lifetimeMax = 60;
    effect->gravity = {0, -300};
    auto* pull = burst->AddComponent<ParticleAttraction2D>();
    pull->Target = {400, 280};
    // From the node's origin the target is about 488 units away, or 25 steps of 20.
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
    // Gravity is switched off while the pull is active, as it would drag arrived particles off the
    // target. Disabling the component puts its own gravity value back on the effect.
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
    // Each update closes a tenth of the gap, so after 200 of them practically nothing of the
    // starting value is left.
    for (int i = 0; i < 200; ++i) fps.Update(0.02);
    EXPECT_NEAR(fps.deltaTime, 0.02f, 1e-4);
    EXPECT_NEAR(fps.GetFPS(), 50, 0.5);
    fps.Update(0.12);  // one slow frame moves the average a tenth of the way
    // 0.02 + (0.12 - 0.02) / 10 = 0.03.
    EXPECT_NEAR(fps.deltaTime, 0.03f, 1e-4);
}

}  // namespace
}  // namespace quill
