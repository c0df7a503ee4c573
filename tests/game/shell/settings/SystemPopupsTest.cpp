/*
 * Opens the shell's small popups from their templates and drives them by click handlers and the
 * back key. The fakes in ShellApp then tell the outcome: the launcher holds the addresses that
 * would have been opened, the HTTP client the requests sent, and the scene list where the player
 * ended up. The popups differ in how they close: some at once, one after an animation, and a
 * forced update by neither back key nor continuing. Several tests therefore act twice and count
 * onClose, which must run once per popup.
 */
#include <gtest/gtest.h>

#include "game/shell/settings/HalloweenPopup.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/shell/settings/LeavePopup.h"
#include "game/shell/settings/LikePopup.h"
#include "game/shell/settings/QuitPopup.h"
#include "game/shell/settings/RatePopup.h"
#include "game/shell/settings/UpdatePopup.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

class SystemPopupsTest : public ::testing::Test {
  protected:
    ShellApp shell;
    // Raised by the onClose callbacks, and back at 0 for each test because gtest builds a new
    // fixture.
    int closes = 0;
};

TEST_F(SystemPopupsTest, EveryTemplateMakesItsPopup) {
    EXPECT_NE(shell.Open<QuitPopup>(PrefabPool::POPUP_QUIT), nullptr);
    EXPECT_NE(shell.Open<UpdatePopup>(PrefabPool::POPUP_UPDATE), nullptr);
    EXPECT_NE(shell.Open<InternetPopup>(PrefabPool::POPUP_INTERNET), nullptr);
    EXPECT_NE(shell.Open<RatePopup>(PrefabPool::POPUP_RATE_US), nullptr);
    EXPECT_NE(shell.Open<LikePopup>(PrefabPool::POPUP_LIKE_PAGE), nullptr);
    EXPECT_NE(shell.Open<LeavePopup>(PrefabPool::POPUP_LEAVE_GAME), nullptr);
    EXPECT_NE(shell.Open<HalloweenPopup>(HalloweenPopup::TEMPLATE_NAME), nullptr);
    // None of the seven was closed, so they are stacked and all counted.
    EXPECT_EQ(TarnPopup::GetPopupCount(), 7);
}

// The words on the yellow buttons are dark: white ones vanish on yellow.
TEST_F(SystemPopupsTest, TheYellowButtonsCarryDarkWords) {
    // The popup's template name and the path of the button below the popup's root; the test
    // appends the caption to that path.
    struct Case {
        const char* popup;
        const char* button;
    };
    const Case cases[] = {{PrefabPool::POPUP_QUIT, "rtPopup/btnQuit"},
                          {PrefabPool::POPUP_LEAVE_GAME, "rtPopup/btnLeave"},
                          {PrefabPool::POPUP_DELETE_ACCOUNT, "rtPopup/btnDelete"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        // The base type is enough, since only the node tree is read, and it lets one loop open
        // popups of different classes.
        TarnPopup* popup = shell.Open<TarnPopup>(c.popup);
        ASSERT_NE(popup, nullptr);
        engine::Node* words = popup->GetNode().Find(std::string(c.button) + "/caption");
        ASSERT_NE(words, nullptr);
        const engine::Color ink = words->GetColor();
        // With channels from 0 to 1, white sums to 3 and black to 0, so the limit is the halfway
        // mark.
        EXPECT_LT(ink.r + ink.g + ink.b, 1.5f);
    }
}

TEST_F(SystemPopupsTest, ForcedUpdateCannotBeLeftAndContinueOpensOnlyWebAddresses) {
    UpdatePopup* forced = shell.Open<UpdatePopup>(PrefabPool::POPUP_UPDATE);
    // The second argument marks the update as forced, which hides the close button and makes the
    // back key do nothing.
    forced->SetData("https://play.example/quillmoor", true);
    EXPECT_FALSE(forced->btnClose->ActiveSelf());
    TarnPopup::BackButtonPressed();
    EXPECT_FALSE(forced->IsClosed());
    // Since the prompt stays open, a second press has to open the page again: two launches, not
    // one.
    forced->OnClickContinue();
    forced->OnClickContinue();
    ASSERT_EQ(shell.launcher.launched.size(), 2u);
    EXPECT_EQ(shell.launcher.launched[0],
              (std::vector<std::string>{"xdg-open", "https://play.example/quillmoor"}));
    EXPECT_FALSE(forced->IsClosed());  // continuing leaves the prompt open

    // An address from the server that is not a web page never reaches the opener.
    for (const char* bad :
         {"", "file:///etc/passwd", "--help", "https://x.example/a b; rm -rf ~"}) {
        // Refused are an empty address, another scheme, something shaped like an option, and a web
        // address with spaces in it, so the scheme alone does not decide. The count below stays at
        // the 2 launches made above.
        forced->SetData(bad, true);
        forced->OnClickContinue();
    }
    EXPECT_EQ(shell.launcher.launched.size(), 2u);
}

TEST_F(SystemPopupsTest, OptionalUpdateClosesByItsButtonOnly) {
    UpdatePopup* p = shell.Open<UpdatePopup>(PrefabPool::POPUP_UPDATE);
    p->onClose = [this] { ++closes; };
    p->SetData("https://play.example/quillmoor", false);
    EXPECT_TRUE(p->btnClose->ActiveSelf());
    // The back key is ignored here too, although this update may be declined; only the button
    // closes it.
    TarnPopup::BackButtonPressed();
    EXPECT_FALSE(p->IsClosed());
    p->OnClickClose();
    // The second press reaches a popup that is already closed and must not report the close again.
    // No frame has run, so p can still be asked.
    p->OnClickClose();
    EXPECT_TRUE(p->IsClosed());
    EXPECT_EQ(closes, 1);
}

TEST_F(SystemPopupsTest, ConnectionPopupClosesOnceByButtonOrBackKey) {
    InternetPopup* a = shell.Open<InternetPopup>(PrefabPool::POPUP_INTERNET);
    a->onClose = [this] { ++closes; };
    a->OnClickTryAgain();
    a->OnClickTryAgain();
    // Open() runs a frame after the first popup closed, so that one is not touched again. The
    // final count of 2 is one from its two presses and one from the back key.
    InternetPopup* b = shell.Open<InternetPopup>(PrefabPool::POPUP_INTERNET);
    b->onClose = [this] { ++closes; };
    TarnPopup::BackButtonPressed();
    EXPECT_TRUE(b->IsClosed());
    EXPECT_EQ(closes, 2);
}

TEST_F(SystemPopupsTest, RatingOpensTheStorePageAndCloses) {
    RatePopup* p = shell.Open<RatePopup>(PrefabPool::POPUP_RATE_US);
    p->OnClickYes();
    ASSERT_EQ(shell.launcher.launched.size(), 1u);
    // Entry 0 of a launch is the opener's name and entry 1 the address.
    EXPECT_EQ(shell.launcher.launched[0][1], Define::ReviewUrl());
    EXPECT_TRUE(p->IsClosed());
}

// RATE and LIKE go to pages of the server the game plays against, not to
// third-party sites: the settings' addresses follow --server.
TEST_F(SystemPopupsTest, RateAndLikeOpenTheGameServersPages) {
    const std::string before = Define::ServerUrl();
    Define::SetServerUrl("http://127.0.0.1:45678/");
    shell.Open<RatePopup>(PrefabPool::POPUP_RATE_US)->OnClickYes();
    shell.Open<LikePopup>(PrefabPool::POPUP_LIKE_PAGE)->OnClickLike();
    // The server address is shared by the whole process. It is restored before the ASSERT, which
    // would otherwise leave the test early and pass this address on to later ones.
    Define::SetServerUrl(before);
    ASSERT_EQ(shell.launcher.launched.size(), 2u);
    EXPECT_EQ(shell.launcher.launched[0],
              (std::vector<std::string>{"xdg-open", "http://127.0.0.1:45678/rate"}));
    EXPECT_EQ(shell.launcher.launched[1],
              (std::vector<std::string>{"xdg-open", "http://127.0.0.1:45678/like"}));
}

TEST_F(SystemPopupsTest, LikeStaysOpenAndTheBackKeyClosesAfterTheClosingAnimation) {
    LikePopup* p = shell.Open<LikePopup>(PrefabPool::POPUP_LIKE_PAGE);
    // The popup is freed once its closing animation ends, so p cannot be used after that; the
    // handle can still be tested and turns false.
    engine::NodeHandle popup = p->GetNode().Handle();
    p->onClose = [this] { ++closes; };
    p->OnClickLike();
    EXPECT_FALSE(p->IsClosed());
    EXPECT_EQ(shell.launcher.launched.at(0)[1], Define::LikePageUrl());

    // The check is a static hook, so it is taken away again right after the press it is meant for.
    ShellLinks::SetFacebookAppCheck([] { return true; });
    p->OnClickLike();
    ShellLinks::SetFacebookAppCheck(nullptr);
    // No app link in the settings: the installed app still gets the web page.
    ASSERT_EQ(shell.launcher.launched.size(), 2u);
    EXPECT_EQ(shell.launcher.launched[1][1], Define::LikePageUrl());

    TarnPopup::BackButtonPressed();
    // A second back key during the animation must neither start another close nor call onClose
    // again.
    TarnPopup::BackButtonPressed();
    EXPECT_FALSE(p->IsClosed());  // still animating
    shell.RunFor(0.3);
    EXPECT_FALSE(popup) << "closed and freed";
    EXPECT_EQ(closes, 1);
}

TEST_F(SystemPopupsTest, LeavingARoundLoadsTheLobbyAtOnceAndReportsNothing) {
    LeavePopup* p = shell.Open<LeavePopup>(PrefabPool::POPUP_LEAVE_GAME);
    p->OnClickLeave();
    // One frame is enough to reach the lobby: leaving a round has no fade to wait for.
    shell.Frames();
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOBBY);
    EXPECT_TRUE(shell.http->sent.empty());

    LeavePopup* q = shell.Open<LeavePopup>(PrefabPool::POPUP_LEAVE_GAME);
    q->OnClickResume();
    EXPECT_TRUE(q->IsClosed());
}

TEST_F(SystemPopupsTest, QuitEndsTheAppAndCancelOnlyCloses) {
    QuitPopup* p = shell.Open<QuitPopup>(PrefabPool::POPUP_QUIT);
    p->OnClickCancel();
    EXPECT_TRUE(p->IsClosed());
    // Cancelling must not raise the quit request, which is checked before a second popup raises
    // it.
    EXPECT_FALSE(shell.app->QuitRequested());
    p = shell.Open<QuitPopup>(PrefabPool::POPUP_QUIT);
    p->OnClickQuit();
    EXPECT_TRUE(shell.app->QuitRequested());
}

TEST_F(SystemPopupsTest, SeasonalOfferPlaysItsRoomOnlyWhenThePlayerHasIt) {
    HalloweenPopup* p = shell.Open<HalloweenPopup>(HalloweenPopup::TEMPLATE_NAME);
    p->OnClickPlay();
    // Waits as long as the successful case below does, so a scene change that came late would be
    // noticed.
    shell.RunFor(0.6);
    EXPECT_FALSE(GameData::Instance().currentTheme.has_value());
    EXPECT_NE(shell.app->Scenes().CurrentName(), Define::SCENE_CARD_SELECT);

    ThemeModel a, b;
    // Another room stands first in the list, so taking the first entry instead of searching by id
    // would pick the wrong theme.
    a.id = 10060;
    b.id = HalloweenPopup::THEME_ID;
    GameData::Instance().normalThemes = {a, b};
    p->OnClickPlay();
    // The theme is chosen within the press, while the scene follows only after the fade.
    ASSERT_TRUE(GameData::Instance().currentTheme.has_value());
    EXPECT_EQ(GameData::Instance().currentTheme->id, HalloweenPopup::THEME_ID);
    shell.RunFor(0.6);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_CARD_SELECT);
}

}  // namespace
}  // namespace quill
