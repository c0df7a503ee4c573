// The desktop share sheet behind the invite popup: the link reaches the
// clipboard, the sheet shows it, and Mail hands the desktop opener one
// mailto: argument with every part escaped (there is no shell to read it).
#include <gtest/gtest.h>

#include <filesystem>

#include "common/records/PrefKeys.h"
#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/net/GameData.h"
#include "game/shell/startup/Localization.h"
#include "game/social/DynamicLinkManager.h"
#include "game/social/InvitePopup.h"
#include "game/social/ShareSheet.h"
#include "game/social/SocialTemplates.h"
#include "game/ui/PopupParts.h"
#include "platform/device/DesktopDeviceShare.h"
#include "tests/TestFolder.h"
#include "tests/engine/TestWorld.h"
#include "tests/game/shell/ServiceTestKit.h"
#include "tests/platform/device/RecordingSeams.h"

namespace quill {
namespace {

// Wires the real share path to recording ends. The invite popup calls the device, the device fills
// the clipboard and calls the sheet callback, and the sheet's Mail button goes to the launcher,
// which only notes the arguments.
class ShareSheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        // The texts must be loaded first, since the sheet's "copied" line is compared with a
        // localized one.
        ASSERT_TRUE(Localization::Load(servicetest::AssetsRoot() + "/i18n/en.json"));
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        // Both popups are created by template name, so the templates have to be registered before
        // either is opened.
        RegisterSocialTemplates(world.GetTemplates());
        RegisterShareSheetTemplate(world.GetTemplates());
        std::filesystem::create_directories(folder);
        share = std::make_unique<platform::DesktopDeviceShare>(
            platform::ServiceContext{folder.string()}, launcher, clipboard);
        // Keeps the new sheet for the test to press. It sits on the service layer, while the
        // invite popup is on the scene layer.
        share->SetSheet([this](const std::string& text, bool copied) {
            sheet = TarnPopup::Create<ShareSheet>(ShareSheet::TEMPLATE_NAME, world.ServiceLayer());
            if (sheet) sheet->SetText(text, copied);
        });
        InvitePopup::device = share.get();
        links = world.SceneLayer().CreateChild("links")->AddComponent<DynamicLinkManager>();
    }
    // The nodes are destroyed while preferences and device still exist, and one frame is run so
    // that the destruction is carried out. Only then are GameData and its store let go.
    void TearDown() override {
        InvitePopup::device = nullptr;
        world.SceneLayer().Destroy();
        world.ServiceLayer().Destroy();
        enginetest::Frame(world);
        GameData::Destroy();
        GameData::SetPreferenceStore(nullptr);
        std::filesystem::remove_all(folder);
    }
    // The invite popup's Share with this link already made.
    void ShareLink(const std::string& link) {
        // A link already kept in the preferences is reused, so no request is needed.
        prefs.SetString(PrefKeys::INVITE_URL, link);
        auto* invite = TarnPopup::Create<InvitePopup>("POPUP_INVITE", world.SceneLayer());
        // A failed assertion here leaves only this helper, not the test. The caller notices
        // through its own check that a sheet appeared.
        ASSERT_NE(invite, nullptr);
        enginetest::Frames(world, 2);
        invite->OnClickInvite();
        enginetest::Frames(world, 2);
    }

    // Members are destroyed in reverse order, so the world outlives the preferences and the device
    // below it. That is why TearDown empties the layers itself.
    engine::World world;
    engine::MemoryPreferenceStore prefs;
    std::filesystem::path folder = quilltest::TestFolder("quill-share-sheet");
    // Shared with the device, so the test can still read what was recorded.
    std::shared_ptr<platform::testing::RecordingLauncher> launcher =
        std::make_shared<platform::testing::RecordingLauncher>();
    std::shared_ptr<platform::testing::RecordingClipboard> clipboard =
        std::make_shared<platform::testing::RecordingClipboard>();
    std::unique_ptr<platform::DesktopDeviceShare> share;
    DynamicLinkManager* links = nullptr;
    // Set by the sheet callback; null means that no sheet was shown. Not owned, and dangling once
    // the sheet has closed.
    ShareSheet* sheet = nullptr;
};

TEST_F(ShareSheetTest, MailHandsTheOpenerOneEscapedMailtoArgument) {
    struct Case {
        const char* link;
        const char* body;
    };
    // In the second row the "&" becomes %26; left as it is, it would end the body and begin a cc
    // field. A space becomes %20 and not "+", while "~", "-" and "." stay as they are.
    const Case cases[] = {
        {"http://127.0.0.1:8123/s/ab23cd45", "http%3A%2F%2F127.0.0.1%3A8123%2Fs%2Fab23cd45"},
        // What a shell or a mail address would read is only text here.
        {"http://h/s/x y&cc=eve@x.test;$(rm -rf ~)'\"",
         "http%3A%2F%2Fh%2Fs%2Fx%20y%26cc%3Deve%40x.test%3B%24%28rm%20-rf%20~%29%27%22"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Launches and sheet are reset for each row, so a leftover from the first cannot satisfy
        // the second. The clipboard record keeps growing, hence back() below.
        launcher->launched.clear();
        sheet = nullptr;
        ShareLink(c.link);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(clipboard->texts.back(), c.link);
        EXPECT_EQ(parts::GetText(sheet->txtLink), c.link);
        EXPECT_EQ(parts::GetText(sheet->txtCopied), Localization::Get("Share_Copied"));
        EXPECT_TRUE(launcher->launched.empty()) << "nothing opens until Mail is pressed";
        // A closed sheet is destroyed: only its handle may be asked afterwards.
        engine::NodeHandle shown = sheet->GetNode().Handle();
        sheet->OnClickMail();
        using Argv = std::vector<std::string>;
        // Exactly two arguments: the opener and the whole address as one string. Spaces in the
        // link therefore cannot split it.
        EXPECT_EQ(launcher->launched,
                  (std::vector<Argv>{{"xdg-open", std::string("mailto:?subject=Play%20Quillmoor%20"
                                                              "with%20me&body=") +
                                                      c.body}}));
        // Leaves time for the closing to finish. The handle may then give null or a node already
        // marked as destroyed, and both count as closed.
        enginetest::Frames(world, 30);
        engine::Node* still = shown.Get();
        EXPECT_TRUE(!still || still->IsDestroyed()) << "the sheet closes after Mail";
    }
}

TEST_F(ShareSheetTest, TheMessengerButtonSharesNothingWithoutTheMessenger) {
    // A link is ready, so a missing one cannot be the reason why nothing is shared.
    prefs.SetString(PrefKeys::INVITE_URL, "http://127.0.0.1:8123/s/ab23cd45");
    auto* invite = TarnPopup::Create<InvitePopup>("POPUP_INVITE", world.SceneLayer());
    ASSERT_NE(invite, nullptr);
    enginetest::Frames(world, 2);
    invite->OnClickInviteFBMessanger();
    enginetest::Frames(world, 2);
    // Not even the clipboard is touched, unlike with the ordinary Share button.
    EXPECT_TRUE(clipboard->texts.empty());
    EXPECT_EQ(sheet, nullptr);
    EXPECT_TRUE(launcher->launched.empty());
    EXPECT_FALSE(invite->IsClosed()) << "the invite popup stays open";
}

}  // namespace
}  // namespace quill
