// The login screen and the settings popup drawn offscreen: every picture of
// their layouts must load, and the pictures are kept for a look by eye
// (build folder, "shell-*.png").
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/Log.h"
#include "game/shell/login/LoginScene.h"
#include "game/shell/login/NickNamePopup.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/shell/settings/QuitPopup.h"
#include "game/shell/settings/RatePopup.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shell/settings/UpdatePopup.h"
#include "game/ui/PopupParts.h"
#include "tests/NodeRect.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

// The warning and error lines of the log, to say what went wrong.
std::string ProblemLines() {
    // Reads the log from its beginning, so problems from before the counted stretch can be listed
    // too.
    std::ifstream in(engine::Log::Path());
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.find("WARN") != std::string::npos || line.find("ERROR") != std::string::npos)
            out += line + "\n";
    }
    return out;
}

class ShellScreensTest : public ::testing::Test {
  protected:
    // Pixels are asked for when the app is made; the screenshots need them.
    ShellScreensTest() : shell(/*pixels=*/true) {}
    LoginScene* EnterLogin() {
        // Status 0 without a config means there is no update to offer, so no prompt covers the
        // screen or holds back the buttons.
        shell.Answer(api::CHECK_UPDATE, R"({"result":{"status":0}})");
        shell.app->Scenes().LoadScene(Define::SCENE_LOGIN);
        shell.Frames(3);
        return shell.app->Scenes().CurrentRoot()->GetComponent<LoginScene>();
    }
    ShellApp shell;
};

TEST_F(ShellScreensTest, LoginAndSettingsDrawWithEveryPicture) {
    // The log's counts run on across tests, so what matters is that they do not grow. They are
    // taken before the scene opens so that a picture failing to load in it is caught.
    unsigned long errorsBefore =
        engine::Log::Count(engine::LogLevel::Error) + engine::Log::Count(engine::LogLevel::Warning);
    LoginScene* login = EnterLogin();
    ASSERT_NE(login, nullptr);
    shell.RunFor(0.5);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/shell-login.png"));

    // Refused, so the scene stays for the popups below.
    shell.Answer(api::LOGIN, R"({"result":{"status":1}})");
    login->OnClickGuest();  // drawn before the answer comes
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/shell-login-loading.png"));
    EXPECT_EQ(
        engine::Log::Count(engine::LogLevel::Error) + engine::Log::Count(engine::LogLevel::Warning),
        errorsBefore)
        << ProblemLines();
    shell.Frames(2);
    // Counted again here, so that anything logged while handling the refused login is not held
    // against the settings popup.
    errorsBefore =
        engine::Log::Count(engine::LogLevel::Error) + engine::Log::Count(engine::LogLevel::Warning);

    // Set before the popup is made, so it opens with this player's data.
    GameData::Instance().user.supportId = "48213";
    GameData::Instance().loginProvider = LoginProvider::Facebook;
    auto* settings = TarnPopup::Create<SettingPopup>(PrefabPool::POPUP_SETTING, *login->uiPopup);
    ASSERT_NE(settings, nullptr);
    shell.Frames(40);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/shell-settings.png"));
    settings->Close();

    // The popup is made a second time as a guest, to draw both versions of its layout.
    GameData::Instance().loginProvider = LoginProvider::Guest;
    TarnPopup::Create<SettingPopup>(PrefabPool::POPUP_SETTING, *login->uiPopup);
    shell.Frames(40);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/shell-settings-guest.png"));
    EXPECT_EQ(
        engine::Log::Count(engine::LogLevel::Error) + engine::Log::Count(engine::LogLevel::Warning),
        errorsBefore)
        << ProblemLines();
}

TEST_F(ShellScreensTest, SystemPopupsDrawWithEveryPicture) {
    LoginScene* login = EnterLogin();
    ASSERT_NE(login, nullptr);
    // Taken after the login is up, so this test answers for the popups alone.
    const unsigned long errorsBefore =
        engine::Log::Count(engine::LogLevel::Error) + engine::Log::Count(engine::LogLevel::Warning);
    struct Shot {
        const char* templateName;
        const char* file;
    };
    const Shot shots[] = {{PrefabPool::POPUP_UPDATE, "/shell-update.png"},
                          {PrefabPool::POPUP_RATE_US, "/shell-rate.png"},
                          {PrefabPool::POPUP_LEAVE_GAME, "/shell-leave.png"},
                          {PrefabPool::POPUP_TOURNAMENT_NICKNAME, "/shell-nickname.png"}};
    for (const Shot& shot : shots) {
        // Asked for as the base type, which lets one loop open four different popups by template
        // name.
        auto* popup = TarnPopup::Create<TarnPopup>(shot.templateName, *login->uiPopup);
        ASSERT_NE(popup, nullptr) << shot.templateName;
        shell.Frames(30);
        ASSERT_TRUE(shell.app->SaveScreenshot(std::string(QUILL_BUILD_DIR) + shot.file));
        popup->Close();
        // Gives the closed popup a frame before the next one is made.
        shell.Frames(1);
    }
    // Checked once after all four, so a failure does not say which popup caused it; the log lines
    // have to tell.
    EXPECT_EQ(
        engine::Log::Count(engine::LogLevel::Error) + engine::Log::Count(engine::LogLevel::Warning),
        errorsBefore)
        << ProblemLines();
}

// The connection popup opens over the login while it loads: the words and
// the bar stay readable below its frame.
TEST_F(ShellScreensTest, TheLoadingWordsShowBelowTheConnectionPopup) {
    LoginScene* login = EnterLogin();
    ASSERT_NE(login, nullptr);
    // As the scene shows them while it loads the game data.
    parts::SetText(login->txtLoading, "Loading game data...");
    // Switched on by hand, as no login is under way to show them.
    login->txtLoading->SetActive(true);
    login->loading->SetActive(true);
    auto* popup = TarnPopup::Create<InternetPopup>(PrefabPool::POPUP_INTERNET, *login->uiPopup);
    ASSERT_NE(popup, nullptr);
    shell.RunFor(0.5);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/shell-login-connection.png"));
    auto* quit = TarnPopup::Create<QuitPopup>(PrefabPool::POPUP_QUIT, *login->uiPopup);
    ASSERT_NE(quit, nullptr);
    shell.RunFor(0.5);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/shell-quit.png"));
    // Hidden once its picture is saved, leaving the connection popup as the one to measure.
    quit->GetNode().SetActive(false);
    engine::Node& root = login->GetNode();
    // Both sides are measured in the login root's coordinates, since rectangles from different
    // parents could not be compared.
    const engine::Rect frame = quilltest::RectIn(*popup->rtPopup, root);
    for (engine::Node* n : {login->txtLoading, login->loading}) {
        // A hidden node would prove nothing about what the player can read, so visibility is
        // required before the overlap is tested.
        ASSERT_TRUE(n->ActiveInHierarchy()) << n->Name();
        EXPECT_FALSE(quilltest::Overlap(quilltest::RectIn(*n, root), frame)) << n->Name();
    }
}

}  // namespace
}  // namespace quill
