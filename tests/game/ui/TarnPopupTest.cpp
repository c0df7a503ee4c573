/*
 * Follows popups from creation to removal, on a headless app with a scene and a popup layer.
 * Templates registered in SetUp build the popups, which join a static stack on their first frame
 * and leave it on closing or when the scene changes. Tests therefore run a frame after opening a
 * popup before they rely on the stack. The back key goes to the top of that stack, and to the
 * scene only when the stack is empty.
 */
#include "game/ui/TarnPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ui/BackKey.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

// A popup that notes what happens to it.
class NotePopup : public TarnPopup {
  public:
    std::vector<std::string>* notes = nullptr;
    std::string tag;
    void OnBackButtonPressed() override {
        notes->push_back(tag + " back");
        Close();
    }
};

class TarnPopupTest : public servicetest::ServiceApp {
  protected:
    void SetUp() override {
        ServiceApp::SetUp();
        World().GetTemplates().Register("POPUP_NOTE", [](engine::Node& root) {
            // Scale, position and size are wrong on purpose, so the test can see the first frame
            // correct them.
            root.SetScale(0.5f);
            root.SetPosition({40, 30});
            root.SetSize({10, 10});
            root.AddComponent<NotePopup>();
        });
        // A template without any popup component, for the case where Create has to fail after
        // building the node.
        World().GetTemplates().Register("POPUP_PLAIN",
                                        [](engine::Node& root) { root.CreateChild("x"); });
        popupLayer = Scene().CreateChild("uiPopup");
        popupLayer->SetSize({1136, 640});
    }
    NotePopup* Open(const std::string& tag) {
        NotePopup* p = TarnPopup::Create<NotePopup>("POPUP_NOTE", *popupLayer);
        // Set straight after Create, since OnBackButtonPressed writes through this pointer without
        // checking it.
        p->notes = &notes;
        p->tag = tag;
        return p;
    }

    engine::Node* popupLayer = nullptr;
    std::vector<std::string> notes;
};

TEST_F(TarnPopupTest, CreateLogsItsTypeAndTheFirstFrameFillsTheParentAndStacksIt) {
    NotePopup* popup = Open("a");
    // The event name ends in the class name of the popup, not in that of its template.
    EXPECT_EQ(events, (std::vector<std::string>{"ShowPopup_NotePopup"}));
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);  // it joins on its first frame
    Frames(1);
    ASSERT_EQ(TarnPopup::GetPopupCount(), 1);
    EXPECT_EQ(TarnPopup::listPopup.back(), popup);
    engine::Node& node = popup->GetNode();
    EXPECT_EQ(node.Scale().x, 1);
    EXPECT_EQ(node.Position().x, 0);
    EXPECT_EQ(node.Position().y, 0);
    EXPECT_EQ(node.Size().x, 1136);
    EXPECT_EQ(node.Size().y, 640);
}

TEST_F(TarnPopupTest, ClosingTwiceRunsOnCloseOnceWhileThePopupStillExistsOffTheStack) {
    NotePopup* popup = Open("a");
    Frames(1);
    int calls = 0;
    // The callback runs inside the first Close, after the popup has left the stack but before its
    // node is destroyed, so it may still read the popup or open another one.
    popup->onClose = [&] {
        ++calls;
        EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
        EXPECT_TRUE(popup->IsClosed());
        EXPECT_FALSE(popup->GetNode().IsDestroyed());
    };
    engine::NodeHandle handle = popup->GetNode().Handle();
    popup->Close();
    popup->Close();
    EXPECT_EQ(calls, 1);
    // The node is hidden at once and freed by the next frame; the handle makes it possible to
    // check both.
    EXPECT_FALSE(handle->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(handle);
}

TEST_F(TarnPopupTest, ASceneChangeRemovesItsPopupsWithoutOnClose) {
    NotePopup* popup = Open("a");
    Frames(1);
    bool closed = false;
    popup->onClose = [&] { closed = true; };
    Scene("Scene_Other");
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
    // Code that relies on onClose is told about a deliberate close, not about a scene going away.
    EXPECT_FALSE(closed);
}

TEST_F(TarnPopupTest, TheBackKeyReachesOnlyTheNewestPopupThenTheSceneOnceNoneIsOpen) {
    int sceneBacks = 0;
    auto* back = App().Scenes().CurrentRoot()->AddComponent<BackKey>();
    back->onBackWithoutPopup = [&] { ++sceneBacks; };
    Open("older");
    // A frame after each opening fixes the order on the stack, as popups join it on their first
    // frame.
    Frames(1);
    Open("newer");
    Frames(1);

    PressKey(engine::Key::Escape);
    EXPECT_EQ(notes, (std::vector<std::string>{"newer back"}));
    EXPECT_EQ(TarnPopup::GetPopupCount(), 1);
    EXPECT_EQ(sceneBacks, 0);

    // The first of these closes the older popup and the second finds the stack empty. One press
    // never does both, so the scene hears exactly one.
    PressKey(engine::Key::Escape);
    PressKey(engine::Key::Escape);
    EXPECT_EQ(notes, (std::vector<std::string>{"newer back", "older back"}));
    EXPECT_EQ(sceneBacks, 1);
}

TEST_F(TarnPopupTest, BackButtonPressedWithoutPopupsDoesNothing) {
    TarnPopup::BackButtonPressed();
    EXPECT_TRUE(notes.empty());
}

TEST_F(TarnPopupTest, ATemplateThatIsUnknownOrLacksThePopupMakesNothing) {
    EXPECT_EQ(TarnPopup::Create<NotePopup>("POPUP_NOWHERE", *popupLayer), nullptr);
    EXPECT_EQ(TarnPopup::Create<NotePopup>("POPUP_PLAIN", *popupLayer), nullptr);
    Frames(1);
    // The node built from the plain template must be cleared away again, and no event may report a
    // popup that never opened.
    EXPECT_EQ(popupLayer->ChildCount(), 0u);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace quill
