// The accessibility page of the settings popup: its switches, what they
// keep in the preference store, and how the page sits in the panel.
#include <gtest/gtest.h>

#include "common/records/PrefKeys.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/FilePreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/settings/SettingPopup.h"
#include "tests/NodeRect.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

// Pointers to members let one loop drive any row: button and knob are read off an open popup as
// p->*o.button, isOn off the GameData singleton, and key names the same setting in the preference
// store.
struct Option {
    const char* name;
    engine::Node* SettingPopup::*button;
    engine::Node* SettingPopup::*knob;
    bool (GameData::*isOn)() const;
    const char* key;
};
// Both tests below walk this table, so a switch is covered for storage and for layout by adding
// its row here.
const Option OPTIONS[] = {
    {"colour-safe daubs", &SettingPopup::btnColorSafe, &SettingPopup::rtColorSafe,
     &GameData::IsColorSafeOn, PrefKeys::IS_COLOR_SAFE_ON},
    {"large numbers", &SettingPopup::btnLargeNumbers, &SettingPopup::rtLargeNumbers,
     &GameData::IsLargeNumbersOn, PrefKeys::IS_LARGE_NUMBERS_ON},
    {"reduced motion", &SettingPopup::btnReducedMotion, &SettingPopup::rtReducedMotion,
     &GameData::IsReducedMotionOn, PrefKeys::IS_REDUCED_MOTION_ON},
    {"keyboard play", &SettingPopup::btnKeyboardPlay, &SettingPopup::rtKeyboardPlay,
     &GameData::IsKeyboardPlayOn, PrefKeys::IS_KEYBOARD_PLAY_ON},
};

// Compares picture pointers, not pixels, so it relies on the resources giving out the same object
// for the same name. A null node, a node without an image and an image without a picture all count
// as not showing it.
bool Shows(engine::Node* node, const std::string& resource) {
    auto* img = node ? node->GetComponent<engine::Image>() : nullptr;
    return img && img->GetPicture() &&
           img->GetPicture() == engine::App::Current()->GetResources().GetPicture(resource);
}

// The ASSERT leaves only this helper, not the test that called it. The click goes straight to the
// button component, so neither its place on the screen nor its visibility matters.
void Press(engine::Node* button) {
    ASSERT_NE(button, nullptr);
    button->GetComponent<engine::Button>()->InvokeClick();
}

TEST(AccessSettings, EachSwitchKeepsItsOwnSettingThroughARestartOfThePreferences) {
    for (const Option& o : OPTIONS) {
        SCOPED_TRACE(o.name);
        // A new app for each row drops the GameData singleton and the preferences, so the switch
        // pressed in the round before cannot still be on.
        ShellApp shell;
        auto* p = shell.Open<SettingPopup>(PrefabPool::POPUP_SETTING);
        ASSERT_NE(p, nullptr);
        Press(p->btnAccess);
        ASSERT_TRUE(p->IsAccessPageShown());
        Press(p->*o.button);
        // Gives the knob time to finish its slide, since its end position is compared below.
        shell.RunFor(0.3);
        EXPECT_FLOAT_EQ((p->*o.knob)->Position().x, SettingPopup::KNOB_ON_X);
        EXPECT_TRUE(Shows(p->*o.button, p->spToggleOn));
        for (const Option& other : OPTIONS) {
            // Comparing addresses tells the pressed row from the rest: with the second row
            // pressed, row two must read true and 1, the other three false and 0. A switch wired
            // to a neighbour's setting fails here.
            EXPECT_EQ((GameData::Instance().*other.isOn)(), &other == &o) << other.name;
            EXPECT_EQ(shell.Prefs().GetInt(other.key, 0), &other == &o ? 1 : 0) << other.name;
        }
        p->Close();
        shell.Frames(2);

        // The next run reads the file afresh.
        const std::string file = engine::DataFolder::Join(shell.app->DataFolder(),
                                                          engine::FilePreferenceStore::FILE_NAME);
        // From here only what reached the file can answer. The singleton holding the values in
        // memory is destroyed, and the new store is in place before the next Instance() call.
        shell.app->SetPrefs(std::make_unique<engine::FilePreferenceStore>(file));
        GameData::Destroy();
        GameData::SetPreferenceStore(shell.app->Prefs());
        EXPECT_TRUE((GameData::Instance().*o.isOn)());
        p = shell.Open<SettingPopup>(PrefabPool::POPUP_SETTING);
        shell.RunFor(0.3);
        EXPECT_FLOAT_EQ((p->*o.knob)->Position().x, SettingPopup::KNOB_ON_X);
        // The access page was not opened on this popup; the click still works because it bypasses
        // pointer input.
        Press(p->*o.button);  // and off again
        EXPECT_FALSE((GameData::Instance().*o.isOn)());
        // The default is 1, so a key that was removed or never written fails too: off has to be
        // stored as 0.
        EXPECT_EQ(shell.Prefs().GetInt(o.key, 1), 0);
    }
}

TEST(AccessSettings, TheCornerButtonTurnsBetweenThePagesAndTheAccessPageFitsItsPanel) {
    // One wide and one tall screen, as the panel has to hold its rows in both.
    for (const engine::Vec2 screen : {engine::Vec2{1136, 640}, engine::Vec2{720, 1560}}) {
        SCOPED_TRACE(screen.y);
        ShellApp shell(false, static_cast<int>(screen.x), static_cast<int>(screen.y));
        auto* p = shell.Open<SettingPopup>(PrefabPool::POPUP_SETTING);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->pageMain->ActiveSelf());
        EXPECT_FALSE(p->IsAccessPageShown());
        EXPECT_TRUE(Shows(p->btnAccess, p->spAccess));
        Press(p->btnAccess);
        shell.RunFor(0.5);
        EXPECT_FALSE(p->pageMain->ActiveSelf());
        EXPECT_TRUE(Shows(p->btnAccess, p->spBack));

        // Rectangles are all measured relative to the popup's root, which makes panel, row, label
        // and switch comparable.
        engine::Node& root = p->GetNode();
        const engine::Rect panel = quilltest::RectIn(*p->rtBack, root);
        for (const Option& o : OPTIONS) {
            SCOPED_TRACE(o.name);
            // The row is the switch's parent and also holds the label looked up below.
            engine::Node* row = (p->*o.button)->Parent();
            const engine::Rect rowRect = quilltest::RectIn(*row, root);
            EXPECT_TRUE(quilltest::Inside(rowRect, panel));
            // The words fit their box, and the box ends before the switch begins.
            engine::Node* label = row->Find("label");
            ASSERT_NE(label, nullptr);
            EXPECT_LE(label->GetComponent<engine::Text>()->PreferredSize().x, label->Size().x);
            EXPECT_LT(quilltest::RectIn(*label, root).MaxX(),
                      quilltest::RectIn(*(p->*o.button), root).x);
        }
        // The same corner button leads back, so its picture has to return to the first one as
        // well.
        Press(p->btnAccess);
        EXPECT_TRUE(p->pageMain->ActiveSelf());
        EXPECT_FALSE(p->IsAccessPageShown());
        EXPECT_TRUE(Shows(p->btnAccess, p->spAccess));
    }
}

}  // namespace
}  // namespace quill
