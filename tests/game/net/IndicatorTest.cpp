// The busy overlay in a world without a window.
#include <gtest/gtest.h>

#include "engine/input/EventSystem.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/net/Indicator.h"

namespace quill {
namespace {

// Runs one whole frame by hand, phase by phase. BeginFrame gets a fixed step rather than measured
// time, so the results don't depend on how fast the machine is.
void Frame(engine::World& w) {
    w.BeginFrame(engine::TICKS_PER_FRAME);
    w.RunPreUpdate();
    w.UpdateTree();
    w.StepTweens();
    w.RunRoutines();
    w.LateUpdateTree();
    w.RunEndOfFrame();
    w.FreeDestroyed();
}

TEST(Indicator, StartsHiddenAndShowsTheVeilOnlyWhenAsked) {
    engine::World world;
    Indicator& overlay = Indicator::Instance(world);
    ASSERT_NE(overlay.indicator, nullptr);
    ASSERT_NE(overlay.imgBlack, nullptr);
    ASSERT_NE(overlay.cgFade, nullptr);
    EXPECT_EQ(overlay.canvas->Parent(), &world.ServiceLayer());
    EXPECT_FALSE(overlay.IsActive());
    EXPECT_FALSE(overlay.imgBlack->GetNode().ActiveSelf());

    overlay.Show(false);
    EXPECT_TRUE(overlay.IsActive());
    // Show(false) makes the overlay active but leaves the black image off, so the screen is
    // covered without being darkened.
    EXPECT_FALSE(overlay.imgBlack->GetNode().ActiveSelf());

    overlay.Show(true);
    EXPECT_TRUE(overlay.imgBlack->GetNode().ActiveInHierarchy());
    engine::Color veil = overlay.imgBlack->GetNode().GetColor();
    EXPECT_EQ(veil.r + veil.g + veil.b, 0.0f);
    // The veil's alpha is 50 of 255, about 0.196.
    EXPECT_FLOAT_EQ(veil.a, 50.0f / 255.0f);

    overlay.Hide();
    EXPECT_FALSE(overlay.IsActive());
    // ActiveSelf looks at the veil's own flag, so Hide() must switch the image off itself and not
    // just the parent above it.
    EXPECT_FALSE(overlay.imgBlack->GetNode().ActiveSelf());
    // The fade layer waits transparent and lets pointers through.
    EXPECT_EQ(overlay.cgFade->alpha, 0.0f);
    EXPECT_FALSE(overlay.cgFade->blocksRaycasts);
}

TEST(Indicator, OneOverlayPerWorldAndItSpinsWhileShown) {
    engine::World world;
    Indicator& first = Indicator::Instance(world);
    EXPECT_EQ(&Indicator::Instance(world), &first);
    // This sibling is added after the overlay and would be drawn later. Show() has to move the
    // overlay back to the last place, index ChildCount() - 1.
    world.ServiceLayer().CreateChild("LaterService");
    first.Show(false);
    EXPECT_EQ(first.canvas->SiblingIndex(), world.ServiceLayer().ChildCount() - 1);

    engine::Node* spinner = first.indicator->Find("spinner");
    ASSERT_NE(spinner, nullptr);
    float start = spinner->Rotation();
    for (int i = 0; i < 10; ++i) Frame(world);
    // Checks only that ten frames turned the spinner, not by how much or which way.
    EXPECT_NE(spinner->Rotation(), start);
}

TEST(Indicator, WhileShownNothingBelowCanBePressed) {
    engine::World world;
    engine::Node* button = world.SceneLayer().CreateChild("button");
    button->SetSize({200, 80});
    button->AddComponent<engine::Image>();
    Indicator& overlay = Indicator::Instance(world);
    // The baseline: the overlay already exists but is hidden, and the ray still reaches the button
    // beneath it.
    EXPECT_EQ(engine::EventSystem::Raycast(world.Root(), {0, 0}), button);
    overlay.Show(false);
    // The veil is off here, so it is the indicator node itself that stops the press.
    EXPECT_EQ(engine::EventSystem::Raycast(world.Root(), {0, 0}), overlay.indicator);
    overlay.Hide();
    // The idle fade layer lets the press through again.
    EXPECT_EQ(engine::EventSystem::Raycast(world.Root(), {0, 0}), button);
}

}  // namespace
}  // namespace quill
