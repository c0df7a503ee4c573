/*
 * Checks what the desktop share service does with texts, images, mails and web addresses by
 * watching its four outlets: the clipboard, the sheet callback, the launcher and the JSON log in
 * the data folder. The launcher and clipboard are recording fakes, so a test starts no program.
 * Comparisons cover whole lists, which makes an extra side effect fail a test as surely as a
 * missing one.
 */
#include <gtest/gtest.h>

#include "platform/device/DesktopDeviceShare.h"
#include "tests/platform/PlatformFixture.h"
#include "tests/platform/device/RecordingSeams.h"

namespace quill::platform {
namespace {

class DeviceShareTest : public testing::PlatformTest {
  protected:
    std::shared_ptr<testing::RecordingLauncher> launcher =
        std::make_shared<testing::RecordingLauncher>();
    std::shared_ptr<testing::RecordingClipboard> clipboard =
        std::make_shared<testing::RecordingClipboard>();
    // Members are initialised in declaration order, so the two fakes must stay above share, which
    // is built from them.
    DesktopDeviceShare share{Context(), launcher, clipboard};
};

TEST_F(DeviceShareTest, SharedTextGoesToTheClipboardAndTheShareLog) {
    std::vector<std::pair<std::string, bool>> sheets;
    share.SetSheet(
        [&](const std::string& text, bool copied) { sheets.emplace_back(text, copied); });
    EXPECT_TRUE(share.ShareText("http://127.0.0.1:8765/link/abc"));
    EXPECT_TRUE(share.ShareImage("Look!", "/tmp/shot.jpg"));
    // For an image the caption goes to the clipboard; its path is found in the log line.
    EXPECT_EQ(clipboard->texts,
              (std::vector<std::string>{"http://127.0.0.1:8765/link/abc", "Look!"}));
    EXPECT_EQ(sheets, (std::vector<std::pair<std::string, bool>>{
                          {"http://127.0.0.1:8765/link/abc", true}, {"Look!", true}}));
    auto lines = testing::ReadJsonLines(InFolder(DesktopDeviceShare::FILE_NAME));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "shareText");
    EXPECT_EQ(lines[1]["image"], "/tmp/shot.jpg");
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(DeviceShareTest, AShareAimedAtAnAbsentMessengerHandsNothingOn) {
    bool sheet = false;
    share.SetSheet([&](const std::string&, bool) { sheet = true; });
    EXPECT_FALSE(share.ShareToApp("com.facebook.orca", "http://127.0.0.1:8765/s/ab23cd45"));
    // A refused share must leave clipboard, sheet and launcher alone, yet the attempt still gets
    // its log line.
    EXPECT_TRUE(clipboard->texts.empty());
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(launcher->launched.empty());
    auto lines = testing::ReadJsonLines(InFolder(DesktopDeviceShare::FILE_NAME));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "shareToApp");
    EXPECT_EQ(lines[0]["package"], "com.facebook.orca");
    EXPECT_EQ(lines[0]["installed"], false);
}

TEST_F(DeviceShareTest, MailAndAddressesGoToTheOpenerAsArguments) {
    EXPECT_TRUE(share.ComposeMail({"support@lumenfold.example", "Help", "Id 5"}));
    EXPECT_TRUE(share.OpenUrl("https://play.google.com/store/apps/details?id=com.lumenfold.bingo"));
    EXPECT_FALSE(share.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(share.OpenUrl("https://x.example/ ; rm -rf ~"));
    using Argv = std::vector<std::string>;
    // Four calls but two launches: the refused addresses must not reach the launcher. The address
    // is one argument of its own, and the space in "Id 5" is escaped as %20, giving Id%205.
    EXPECT_EQ(
        launcher->launched,
        (std::vector<Argv>{
            {"xdg-open", "mailto:support@lumenfold.example?subject=Help&body=Id%205"},
            {"xdg-open", "https://play.google.com/store/apps/details?id=com.lumenfold.bingo"}}));

    // The fake still records the call but reports failure, which OpenUrl has to pass on.
    launcher->ok = false;
    EXPECT_FALSE(share.OpenUrl("https://example.com"));
}

TEST_F(DeviceShareTest, ADesktopHasNoPhoneApps) {
    EXPECT_FALSE(share.IsAppInstalled("com.facebook.katana"));
    EXPECT_TRUE(share.InstalledApps().empty());
}

}  // namespace
}  // namespace quill::platform
