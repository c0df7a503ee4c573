/*
 * Drives input from end to end: events are injected into the headless back end, and RunFrame
 * passes them to the app, which picks the node under the pointer and calls its handlers. Injected
 * events wait for that frame, so results are checked after it. Each test has its own App and scene
 * layer, and uses click counters or a drag log to see who received an event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "engine/node/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"

using namespace engine;
using enginetest::Click;
using enginetest::ToScreen;

namespace {

// Records the drag events it gets, like a lobby carousel would.
struct DragProbe : Component, BeginDragHandler, DragHandler, EndDragHandler {
    std::vector<std::string> log;
    Vec2 lastDelta;
    void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(PointerEventData& e) override {
        log.push_back("drag");
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
};

Button* MakeButton(Node& parent, Vec2 pos, int& clicks) {
    Node* n = parent.CreateChild("button");
    n->SetPosition(pos);
    n->SetSize({100, 50});
    n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    // The listener holds a reference to the caller's counter, so the counter must live for as long
    // as the button can be clicked.
    b->AddListener([&clicks] { ++clicks; });
    return b;
}

class InputTest : public ::testing::Test {
  protected:
    std::unique_ptr<App> app = enginetest::MakeApp(false);
    // Declared after app because its initialiser uses app, and members are initialised in the
    // order of declaration.
    Node& scene = app->GetWorld().SceneLayer();
};

}  // namespace

TEST_F(InputTest, TopmostNodeTakesTheClick) {
    int below = 0, above = 0;
    MakeButton(scene, {0, 0}, below);
    MakeButton(scene, {20, 0}, above);
    // The buttons cover x from -50 to 50 and from -30 to 70, so 10 is inside both. The one created
    // later lies on top.
    Click(*app, {10, 0});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Click(*app, {-40, 0});  // only the lower one is there
    EXPECT_EQ(below, 1);
}

TEST_F(InputTest, DisabledButtonsAndNonInteractableGroupsIgnoreClicks) {
    int clicks = 0;
    Node* group = scene.CreateChild("group");
    auto* cg = group->AddComponent<CanvasGroup>();
    Button* b = MakeButton(*group, {0, 0}, clicks);
    // The group and the button are switched off one at a time, which shows that either of them
    // alone is enough to stop a click.
    cg->interactable = false;
    Click(*app, {0, 0});
    cg->interactable = true;
    b->SetInteractable(false);
    Click(*app, {0, 0});
    EXPECT_EQ(clicks, 0);
    b->SetInteractable(true);
    Click(*app, {0, 0});
    EXPECT_EQ(clicks, 1);
    // A group that does not block raycasts lets the pointer through entirely.
    cg->blocksRaycasts = false;
    Click(*app, {0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, MaskedChildrenAreOnlyHitInsideTheMask) {
    int clicks = 0;
    Node* viewport = scene.CreateChild("viewport");
    viewport->SetSize({100, 100});
    viewport->AddComponent<Mask>();
    MakeButton(*viewport, {80, 0}, clicks);  // half outside
    // The button covers x from 30 to 130 and the mask from -50 to 50, so only 30 to 50 can be hit.
    // The point 110 is on the button but outside the mask, while 45 is inside both.
    Click(*app, {110, 0});
    EXPECT_EQ(clicks, 0);
    Click(*app, {45, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputTest, ReleasingOutsideThePressedButtonIsNoClick) {
    int clicks = 0;
    MakeButton(scene, {0, 0}, clicks);
    app->Headless()->Inject(InputEvent::PointerDown(ToScreen(*app, {0, 0})));
    app->Headless()->Inject(InputEvent::PointerMove(ToScreen(*app, {300, 0})));
    // The button ends at x 50, so this release is well clear of it. The three events are handled
    // in order within one frame.
    app->Headless()->Inject(InputEvent::PointerUp(ToScreen(*app, {300, 0})));
    app->RunFrame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputTest, DragStartsPastTheThresholdAndTakesThePressFromAButton) {
    Node* list = scene.CreateChild("list");
    list->SetSize({400, 400});
    list->AddComponent<Image>();
    auto* drag = list->AddComponent<DragProbe>();
    int clicks = 0;
    MakeButton(*list, {0, 0}, clicks);
    // Set here so the test does not depend on the default: the 10 pixel move stays below it and
    // the 30 pixel move passes it.
    app->Events().SetDragThreshold(20);
    Vec2 start = ToScreen(*app, {0, 0});
    app->Headless()->Inject(InputEvent::PointerDown(start));
    app->Headless()->Inject(InputEvent::PointerMove(start + Vec2{10, 0}));  // below the threshold
    app->RunFrame();
    EXPECT_TRUE(drag->log.empty());
    // The move that passes the threshold logs both begin and the first drag, the next one logs the
    // second drag, and the release logs end.
    app->Headless()->Inject(InputEvent::PointerMove(start + Vec2{30, 0}));
    app->Headless()->Inject(InputEvent::PointerMove(start + Vec2{40, 0}));
    app->Headless()->Inject(InputEvent::PointerUp(start + Vec2{1, 0}));  // back over the button
    app->RunFrame();
    EXPECT_EQ(drag->log, (std::vector<std::string>{"begin", "drag", "drag", "end"}));
    EXPECT_GT(drag->lastDelta.x, 0);
    EXPECT_EQ(clicks, 0);  // the drag took the press
}

TEST_F(InputTest, KeysAreSeenForOneFrameAndEscapeIsTheBackKey) {
    app->Headless()->Inject(InputEvent::KeyDown(Key::Escape));
    app->RunFrame();
    EXPECT_TRUE(app->GetInput().GetKeyDown(Key::Escape));
    EXPECT_TRUE(app->GetInput().GetKey(Key::Escape));
    // The back key acts on release, so holding Escape down does not count yet.
    EXPECT_FALSE(app->GetInput().BackKeyReleased());
    app->Headless()->Inject(InputEvent::KeyUp(Key::Escape));
    app->RunFrame();
    EXPECT_TRUE(app->GetInput().BackKeyReleased());
    // A frame without events clears the one-frame states.
    app->RunFrame();
    EXPECT_FALSE(app->GetInput().BackKeyReleased());
    EXPECT_FALSE(app->GetInput().GetKey(Key::Escape));
}

TEST_F(InputTest, AButtonCanCloseThePopupItSitsOn) {
    Node* popup = scene.CreateChild("popup");
    int clicks = 0;
    Button* close = MakeButton(*popup, {0, 0}, clicks);
    // Destroys the popup while its own button is still handling the click. This works because
    // Destroy leaves the nodes in place until the end of the frame.
    close->AddListener([popup] { popup->Destroy(); });
    // Taken before the click, since the plain popup pointer must not be used once the node is
    // freed.
    NodeHandle handle = popup->Handle();
    Click(*app, {0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(handle);  // freed at the end of that frame
    Click(*app, {0, 0});   // nothing left to press
    EXPECT_EQ(clicks, 1);
}
