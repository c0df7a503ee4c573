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
    DesktopDeviceShare share{Context(), launcher, clipboard};
};

TEST_F(DeviceShareTest, SharedTextGoesToTheClipboardAndTheShareLog) {
    EXPECT_TRUE(share.ShareText("http://127.0.0.1:8765/link/abc"));
    EXPECT_TRUE(share.ShareToApp("com.facebook.orca", "http://127.0.0.1:8765/link/abc"));
    EXPECT_TRUE(share.ShareImage("Look!", "/tmp/shot.jpg"));
    EXPECT_EQ(clipboard->texts,
              (std::vector<std::string>{"http://127.0.0.1:8765/link/abc",
                                        "http://127.0.0.1:8765/link/abc", "Look!"}));
    auto lines = testing::ReadJsonLines(InFolder(DesktopDeviceShare::FILE_NAME));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["event"], "shareToApp");
    EXPECT_EQ(lines[1]["package"], "com.facebook.orca");
    EXPECT_EQ(lines[2]["image"], "/tmp/shot.jpg");
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(DeviceShareTest, MailAndAddressesGoToTheOpenerAsArguments) {
    EXPECT_TRUE(share.ComposeMail({"support@lumenfold.example", "Help", "Id 5"}));
    EXPECT_TRUE(share.OpenUrl("https://play.google.com/store/apps/details?id=com.lumenfold.bingo"));
    EXPECT_FALSE(share.OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(share.OpenUrl("https://x.example/ ; rm -rf ~"));
    using Argv = std::vector<std::string>;
    EXPECT_EQ(
        launcher->launched,
        (std::vector<Argv>{
            {"xdg-open", "mailto:support@lumenfold.example?subject=Help&body=Id%205"},
            {"xdg-open", "https://play.google.com/store/apps/details?id=com.lumenfold.bingo"}}));

    launcher->ok = false;
    EXPECT_FALSE(share.OpenUrl("https://example.com"));
}

TEST_F(DeviceShareTest, ADesktopHasNoPhoneApps) {
    EXPECT_FALSE(share.IsAppInstalled("com.facebook.katana"));
    EXPECT_TRUE(share.InstalledApps().empty());
}

}  // namespace
}  // namespace quill::platform
