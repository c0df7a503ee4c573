/*
 * Runs the showcase scene and the App around it, once with real pixels and otherwise headless. The
 * first test draws the scene offscreen and samples points given in layout units, turned into
 * pixels by ToScreen. The others use an app without rendering to check clicks, the silent audio,
 * device facts and the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "AppFixture.h"
#include "engine/audio/SilentAudio.h"
#include "engine/node/Node.h"
#include "engine/showcase/Showcase.h"
#include "engine/showcase/ShowcaseScene.h"
#include "tests/ScreenCheck.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

// Cuts the point to whole pixels and keeps only the colour bytes, leaving alpha out.
Rgb PixelAt(const PixelImage& img, Vec2 px) {
    const std::uint8_t* p = img.At(static_cast<int>(px.x), static_cast<int>(px.y));
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST(Showcase, RendersOffscreenWithItsColoursInPlace) {
    auto app = enginetest::MakeApp(true);
    ASSERT_TRUE(app->Ok()) << app->Error();
    RegisterShowcase(app->Scenes());
    ASSERT_TRUE(app->Scenes().LoadScene(SHOWCASE_SCENE));
    app->RunFor(1.0);
    app->Draw();
    PixelImage img = app->GetBackend().GetRenderer().ReadPixels();
    ASSERT_EQ(img.width, 1136);
    ASSERT_EQ(img.height, 640);

    // A raw pixel near the edge, on flat background, so its colour is compared exactly; the other
    // samples use ranges.
    Rgb corner = PixelAt(img, {5, 630});
    EXPECT_EQ(corner.r, 0x12);
    EXPECT_EQ(corner.g, 0x30);
    EXPECT_EQ(corner.b, 0x4a);
    // The sun's core (un-premultiplied gradient: bright yellow, not darkened).
    Rgb sun = PixelAt(img, enginetest::ToScreen(*app, {-380, 40}));
    EXPECT_GT(sun.r, 240);
    EXPECT_GT(sun.g, 200);
    EXPECT_LT(sun.b, 200);
    // The card's pink header band, and its purple body.
    Rgb header = PixelAt(img, enginetest::ToScreen(*app, {-100, 120}));
    EXPECT_GT(header.r, 200);
    EXPECT_LT(header.g, 120);
    Rgb body = PixelAt(img, enginetest::ToScreen(*app, {-90, -60}));
    EXPECT_GT(body.b, 150);
    EXPECT_LT(body.g, 100);
    // The green button.
    Rgb button = PixelAt(img, enginetest::ToScreen(*app, {300, -140}));
    EXPECT_GT(button.g, 150);
    EXPECT_LT(button.r, 120);

    auto png = quilltest::TestFolder("quill-showcase") / "showcase.png";
    EXPECT_TRUE(app->SaveScreenshot(png.string()));
    // Looks at the saved file, so the path from renderer to disk is covered as well as the pixels
    // read above.
    quilltest::ExpectDrawnScreen(png.string());
}

TEST(Showcase, ButtonClickReachesTheScene) {
    auto app = enginetest::MakeApp(false);
    RegisterShowcase(app->Scenes());
    app->Scenes().LoadScene(SHOWCASE_SCENE);
    // A requested scene appears only once a frame has run, so CurrentRoot needs this first.
    app->RunFor(0.1);
    auto* scene = app->Scenes().CurrentRoot()->GetComponent<ShowcaseScene>();
    ASSERT_NE(scene, nullptr);
    enginetest::Click(*app, {380, -150});
    EXPECT_EQ(scene->presses, 1);
    enginetest::Click(*app, {0, -300});  // empty background
    EXPECT_EQ(scene->presses, 1);
}

TEST(App, HeadlessRunsOwnTheSilentRecordingAudioAndDeviceFacts) {
    auto app = enginetest::MakeApp(false);
    ASSERT_NE(app->Silent(), nullptr);
    EXPECT_TRUE(app->Audio().IsSilent());
    // A missing clip is reported in the result, not thrown.
    EXPECT_FALSE(app->Audio().PlayEffect("sfx/NoSuchClip", 1).ok);
    EXPECT_FALSE(app->DataFolder().empty());
    ASSERT_NE(app->Prefs(), nullptr);
    ASSERT_NE(app->Http(), nullptr);
    EXPECT_FLOAT_EQ(app->Aspect(), 1136.f / 640.f);
    app->Headless()->SetDpi(320);
    EXPECT_FLOAT_EQ(app->ScreenDpi(), 320);
    // Letterboxing maps the layout's corners onto the surface's corners.
    Vec2 topLeft = app->WorldToScreen().Apply({-568, 320});
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 0, 1e-3);
}

TEST(App, RunForAdvancesGameTimeAndStopsOnQuit) {
    auto app = enginetest::MakeApp(false);
    app->RunFor(6 * 60);  // a six-minute round
    // Compared exactly: 360 s at 60 fps is 21,600 frames, and their ticks must add up without
    // rounding.
    EXPECT_EQ(app->GetWorld().GetClock().GameTicks(), 6 * 60 * TICKS_PER_SECOND);
    app->Quit();
    // After Quit this adds no game time.
    app->RunFor(10);
    EXPECT_EQ(app->GetWorld().GetClock().GameTicks(), 6 * 60 * TICKS_PER_SECOND);
}
