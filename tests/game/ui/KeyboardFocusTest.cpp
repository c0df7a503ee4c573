/*
 * Walks the keyboard focus over a small grid of buttons, using real key events on a headless app.
 * The fixture builds the grid, switches keyboard play on in GameData and counts the clicks of each
 * button by name. Keys go in through the backend and are handled when a frame runs, so a test
 * reads the focus, the ring and the click counts only after that. GameData is a singleton that
 * outlives the app, which is why it is reset both before and after each test.
 */
#include "game/ui/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

// A screen of six buttons in two rows (a1 a2 a3 over b1 b2 b3), built in
// that order, on a headless app fed with key presses.
class KeyboardFocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = quilltest::TestFolder("quill-focus-test").string();
        app = std::make_unique<engine::App>(
            o, std::make_unique<engine::HeadlessBackend>(o.width, o.height, false),
            QUILL_BUILD_DIR "/assets");
        ASSERT_TRUE(app->Ok()) << app->Error();
        // An instance left by an earlier test goes first, so that the new one is created with this
        // app's preferences already in place.
        GameData::Destroy();
        GameData::SetPreferenceStore(app->Prefs());
        GameData::Instance().SetIsKeyboardPlayOn(true);
        screen = app->GetWorld().SceneLayer().CreateChild("screen");
        screen->SetSize({1136, 640});
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 3; ++col) {
                const std::string name = std::string(1, "ab"[row]) + std::to_string(col + 1);
                engine::Node* n = screen->CreateChild(name);
                n->AddComponent<engine::Image>();
                n->SetSize({120, 60});
                // Columns stand at x -200, 0 and 200, rows at y 100 and -100. World y grows
                // upward, so row a is the upper one.
                n->SetPosition({200.0f * col - 200, 100.0f - 200 * row});
                n->AddComponent<engine::Button>()->AddListener([this, name] { ++presses[name]; });
                buttons[name] = n;
            }
        }
        focus = &KeyboardFocus::Instance(app->GetWorld());
        app->RunFrame();
    }
    void TearDown() override {
        app.reset();
        GameData::SetPreferenceStore(nullptr);
        GameData::Destroy();
    }

    // Press and release fall in separate frames, as with a real key. Shift goes down before the
    // key and up after it, so it is held when the key is handled.
    void Key(engine::Key k, bool shift = false) {
        auto* in = app->Headless();
        if (shift) in->Inject(engine::InputEvent::KeyDown(engine::Key::Shift));
        in->Inject(engine::InputEvent::KeyDown(k));
        app->RunFrame();
        in->Inject(engine::InputEvent::KeyUp(k));
        if (shift) in->Inject(engine::InputEvent::KeyUp(engine::Key::Shift));
        app->RunFrame();
    }
    std::string Focused() const {
        engine::Node* n = focus->Focused();
        return n ? n->Name() : "";
    }

    // The button listeners capture the fixture, so TearDown destroys the app while these maps
    // still exist.
    std::unique_ptr<engine::App> app;
    engine::Node* screen = nullptr;
    KeyboardFocus* focus = nullptr;
    std::map<std::string, engine::Node*> buttons;
    std::map<std::string, int> presses;
};

TEST_F(KeyboardFocusTest, TabArrowsAndEnterWalkAndPressTheControls) {
    struct Step {
        engine::Key key;
        bool shift;
        const char* focused;
    };
    // The steps form one walk, each starting from the focus the previous one left. Tab follows the
    // order in which the buttons were built; the arrows go by position and stop at the edge
    // instead of wrapping.
    const Step steps[] = {
        {engine::Key::Tab, false, "a1"},  // nothing focused: the first control
        {engine::Key::Tab, false, "a2"},   {engine::Key::Right, false, "a3"},
        {engine::Key::Right, false, "a3"},  // nothing further that way
        {engine::Key::Down, false, "b3"},  {engine::Key::Left, false, "b2"},
        {engine::Key::Up, false, "a2"},    {engine::Key::Tab, true, "a1"},
        {engine::Key::Tab, true, "b3"},   // Shift-Tab wraps to the last
        {engine::Key::Tab, false, "a1"},  // and Tab back to the first
    };
    for (const Step& s : steps) {
        Key(s.key, s.shift);
        EXPECT_EQ(Focused(), s.focused) << "after key " << static_cast<int>(s.key);
    }
    Key(engine::Key::Enter);
    Key(engine::Key::Space);
    EXPECT_EQ(presses["a1"], 2);
    // Only a click adds a name to the map, apart from the lookup of a1 just above, so a size of 1
    // shows that no other button was pressed.
    EXPECT_EQ(presses.size(), 1u);
}

TEST_F(KeyboardFocusTest, OnlyControlsATapCouldReachTakeTheFocus) {
    buttons["a2"]->SetActive(false);
    buttons["a3"]->GetComponent<engine::Button>()->SetInteractable(false);
    buttons["b1"]->SetPosition({900, 0});  // off the screen
    // A veil over the right half: what lies under it cannot be tapped.
    engine::Node* veil = screen->CreateChild("veil");
    // Created after the buttons and therefore above them. It covers x 100 to 500, which hides a3
    // and b3 at x 200 but leaves b2, whose right edge is at 60.
    veil->AddComponent<engine::Image>();
    veil->SetSize({400, 640});
    veil->SetPosition({300, 0});
    std::vector<std::string> names;
    for (engine::Node* n : focus->Reachable()) names.push_back(n->Name());
    // Four buttons drop out: a2 is inactive, a3 shut, b1 beyond the screen's edge at x 568, and b3
    // veiled.
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "b2"}));

    // The focused control going under the veil loses the focus and its ring.
    focus->Focus(buttons["b2"]);
    app->RunFrame();
    EXPECT_TRUE(focus->Ring()->ActiveSelf());
    // The control itself stays active and interactable; moving it under the veil is enough. The
    // focus is checked again as frames run, not just when a key is pressed.
    buttons["b2"]->SetPosition({300, -100});
    app->RunFrame();
    EXPECT_EQ(focus->Focused(), nullptr);
    EXPECT_FALSE(focus->Ring()->ActiveSelf());
    Key(engine::Key::Enter);
    EXPECT_TRUE(presses.empty());
}

TEST_F(KeyboardFocusTest, TheRingFramesTheFocusedControlAndGoesWithTheSetting) {
    Key(engine::Key::Tab);
    ASSERT_EQ(Focused(), "a1");
    engine::Node* ring = focus->Ring();
    ASSERT_TRUE(ring->ActiveSelf());
    // One piece for each corner, in the order top left, top right, bottom right, bottom left, each
    // 4 units outside the control both ways.
    ASSERT_EQ(ring->ChildCount(), 4u);
    // a1 spans x -260..-140, y 70..130: one corner outside each of its corners.
    const engine::Vec2 corners[] = {{-264, 134}, {-136, 134}, {-136, 66}, {-264, 66}};
    for (int i = 0; i < 4; ++i) {
        const engine::Vec2 at = ring->Child(i)->WorldPosition();
        EXPECT_NEAR(at.x, corners[i].x, 0.01) << i;
        EXPECT_NEAR(at.y, corners[i].y, 0.01) << i;
    }

    GameData::Instance().SetIsKeyboardPlayOn(false);
    // The ring follows the setting on the next frame.
    app->RunFrame();
    EXPECT_FALSE(ring->ActiveSelf());
    Key(engine::Key::Tab);
    Key(engine::Key::Enter);
    EXPECT_EQ(Focused(), "a1");  // kept, but the keys do nothing now
    EXPECT_TRUE(presses.empty());
}

}  // namespace
}  // namespace quill
