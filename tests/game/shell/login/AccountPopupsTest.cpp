/*
 * Drives the delete-account and nickname popups through their click handlers against a scripted
 * server and social service. A test sets the server's answer before the click that sends the
 * request, checks what changed at once, then runs frames for the reply and the closing to take
 * effect. Shared player state in GameData is set before a popup opens and read back afterwards.
 */
#include <gtest/gtest.h>

#include "engine/ui/InputField.h"
#include "game/shell/login/AccountPopup.h"
#include "game/shell/login/NickNamePopup.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

class AccountPopupsTest : public ::testing::Test {
  protected:
    ShellApp shell;
};

TEST_F(AccountPopupsTest, DeletingAsAGuestDoesNothing) {
    auto* p = shell.Open<AccountPopup>(PrefabPool::POPUP_DELETE_ACCOUNT);
    ASSERT_NE(p, nullptr);
    p->OnClickDelete();
    // A full second, so that a request sent late would be counted too.
    shell.RunFor(1);
    EXPECT_EQ(shell.Sent(api::DELETE_ACCOUNT), 0);
    EXPECT_FALSE(p->IsClosed());
}

TEST_F(AccountPopupsTest, DeletingAFacebookAccountSignsOutWhateverTheServerSays) {
    for (bool answered : {true, false}) {
        // Set again on both passes, because the first one ends signed out as a guest.
        GameData::Instance().loginProvider = LoginProvider::Facebook;
        shell.social.GiveToken(std::chrono::hours(240), "55501");
        if (answered) {
            shell.Answer(api::DELETE_ACCOUNT, R"({"result":{"status":0}})");
        } else {
            // A prepared answer stays in force for later requests, so the one from the first pass
            // has to be withdrawn.
            shell.NoAnswer(api::DELETE_ACCOUNT);
        }
        auto* p = shell.Open<AccountPopup>(PrefabPool::POPUP_DELETE_ACCOUNT);
        p->OnClickDelete();
        p->OnClickDelete();  // one request, one fade
        EXPECT_NE(shell.LastBody(api::DELETE_ACCOUNT).find(R"("facebookId":"55501")"),
                  std::string::npos);
        shell.Frames(2);
        EXPECT_FALSE(shell.social.token.has_value()) << answered;
        EXPECT_EQ(GameData::Instance().loginProvider, LoginProvider::Guest) << answered;
        shell.RunFor(0.6);
        EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOGIN) << answered;
    }
    // Two passes with two clicks each send 2 requests, not 4.
    EXPECT_EQ(shell.Sent(api::DELETE_ACCOUNT), 2);
}

TEST_F(AccountPopupsTest, CloseAndBackKeyPlayTheClosingAnimationFirst) {
    auto* p = shell.Open<AccountPopup>(PrefabPool::POPUP_DELETE_ACCOUNT);
    // The handle turns false once the node is freed, when p itself can no longer be used.
    engine::NodeHandle popup = p->GetNode().Handle();
    TarnPopup::BackButtonPressed();
    EXPECT_FALSE(p->IsClosed());
    shell.RunFor(0.3);
    EXPECT_FALSE(popup) << "closed and freed";
}

class NickNamePopupTest : public AccountPopupsTest {
  protected:
    NickNamePopup* Open() {
        GameData::Instance().user.userId = "u-9";
        return shell.Open<NickNamePopup>(PrefabPool::POPUP_TOURNAMENT_NICKNAME);
    }
};

TEST_F(NickNamePopupTest, AnEmptyNameIsNotSentAndAnyOtherIsSentAsTyped) {
    NickNamePopup* p = Open();
    ASSERT_NE(p, nullptr);
    engine::NodeHandle popup = p->GetNode().Handle();
    p->Submit();
    EXPECT_EQ(shell.Sent(api::SET_NAME), 0);
    EXPECT_TRUE(p->btnSubmit->ActiveSelf());

    // The outer spaces must survive untrimmed, and the quotes must be escaped in the request yet
    // come back plain in the stored name.
    const std::string typed = "  Ann \"the\" Daub ";
    p->inputName->SetText(typed);
    shell.Answer(api::SET_NAME, R"({"result":{"status":0}})");
    p->Submit();
    EXPECT_FALSE(p->btnSubmit->ActiveSelf());
    EXPECT_NE(shell.LastBody(api::SET_NAME).find(R"("name":"  Ann \"the\" Daub ")"),
              std::string::npos)
        << shell.LastBody(api::SET_NAME);
    // The stored name is checked after these frames, once the reply has been handled.
    shell.Frames(2);
    EXPECT_EQ(GameData::Instance().user.name, typed);
    shell.RunFor(0.3);
    EXPECT_FALSE(popup) << "closed and freed";
}

TEST_F(NickNamePopupTest, AFailedNameChangeKeepsThePopupWithoutItsSubmitButton) {
    NickNamePopup* p = Open();
    GameData::Instance().user.name = "GUEST_9";
    p->inputName->SetText("Ann");
    shell.Answer(api::SET_NAME, R"({"result":{"status":2}})");
    p->Submit();
    shell.RunFor(0.5);
    EXPECT_EQ(GameData::Instance().user.name, "GUEST_9");
    EXPECT_FALSE(p->IsClosed());
    EXPECT_FALSE(p->btnSubmit->ActiveSelf());
    TarnPopup::BackButtonPressed();
    // Back marks this popup closed at once, unlike the account popup, which is still open while
    // its animation plays.
    EXPECT_TRUE(p->IsClosed());
}

}  // namespace
}  // namespace quill
