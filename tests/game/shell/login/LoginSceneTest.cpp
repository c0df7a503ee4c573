/*
 * Takes the login scene from its update check to the lobby with scripted server and social
 * answers. Enter opens the scene and lets the check finish; a click or the timed automatic login
 * then sends the login request, and frames are run until the reply is handled. An accepted login
 * fades to the lobby, a refused one brings the buttons back, and a missing answer goes through the
 * connection popup. Update prompts hold the flow at two points: before the buttons show and before
 * the fade.
 */
#include "game/shell/login/LoginScene.h"

#include <gtest/gtest.h>

#include "common/records/PrefKeys.h"
#include "engine/device/DeviceInfo.h"
#include "engine/ui/Image.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/shell/settings/QuitPopup.h"
#include "game/shell/settings/UpdatePopup.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

constexpr const char* OK_LOGIN =
    R"({"result":{"status":0},"user":{"userId":"u-42","name":"GUEST_42","level":3},"sessionToken":"s3cr3t"})";
// The %s takes a bare true or false, which keeps isForceUpdate a JSON boolean.
constexpr const char* UPDATE_CONFIG =
    R"({"result":{"status":0},"config":{"updateVersion":"9.0","updateUrl":"https://play.example/q","isForceUpdate":%s}})";

std::string WithForce(bool force) {
    // The longer text, with "false", is 115 characters, so nothing is cut off at 256.
    char text[256];
    std::snprintf(text, sizeof text, UPDATE_CONFIG, force ? "true" : "false");
    return text;
}

class LoginSceneTest : public ::testing::Test {
  protected:
    // Opens the login scene and lets the update check come back.
    LoginScene* Enter() {
        shell.app->Scenes().LoadScene(Define::SCENE_LOGIN);
        shell.Frames(3);
        return scene();
    }
    // Looked up afresh on each call, since loading a scene replaces the component. Null when there
    // is no root or another scene is showing.
    LoginScene* scene() {
        engine::Node* root = shell.app->Scenes().CurrentRoot();
        return root ? root->GetComponent<LoginScene>() : nullptr;
    }
    // Needs the login scene to be current, as scene() is used without a null check. False as soon
    // as one of the two buttons is hidden.
    bool ChoiceShown() { return scene()->btnFB->ActiveSelf() && scene()->btnGuest->ActiveSelf(); }
    // Lets the fade to the lobby run (1 s delay, 0.5 s to black).
    void RunFade() { shell.RunFor(1.6); }
    std::string Current() { return shell.app->Scenes().CurrentName(); }

    ShellApp shell;
};

TEST_F(LoginSceneTest,
       AFailedUpdateCheckOffersTheButtonsAndAGuestLoginFillsGameDataAndOpensTheLobby) {
    LoginScene* s = Enter();
    ASSERT_NE(s, nullptr);
    // No answer was prepared for the update check, which is what makes it fail here.
    EXPECT_EQ(shell.Sent(api::CHECK_UPDATE), 1);
    EXPECT_TRUE(ChoiceShown());
    EXPECT_FALSE(s->loading->ActiveSelf());
    EXPECT_FALSE(s->btnApple->ActiveSelf());

    shell.Answer(api::LOGIN, OK_LOGIN);
    s->OnClickGuest();
    // The buttons give way to the loading sign within the click itself, before a frame has run.
    EXPECT_FALSE(ChoiceShown());
    EXPECT_TRUE(s->loading->ActiveSelf());
    EXPECT_NE(shell.LastBody(api::LOGIN).find(R"("provider":"Guest")"), std::string::npos);
    shell.Frames(2);
    EXPECT_EQ(GameData::Instance().user.userId, "u-42");
    EXPECT_EQ(GameData::Instance().sessionToken, "s3cr3t");
    EXPECT_EQ(GameData::Instance().loginProvider, LoginProvider::Guest);
    EXPECT_FALSE(s->loading->ActiveSelf());
    RunFade();
    EXPECT_EQ(Current(), Define::SCENE_LOBBY);
}

TEST_F(LoginSceneTest, AMissingLoginAnswerRetriesThroughTheConnectionPopupAsOftenAsItTakes) {
    LoginScene* s = Enter();
    s->OnClickGuest();
    shell.Frames(2);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Fetched again each round rather than kept, because trying again closes the popup and a
        // further failure opens one.
        auto* popup = shell.TopPopup<InternetPopup>();
        ASSERT_NE(popup, nullptr) << attempt;
        EXPECT_EQ(shell.Sent(api::LOGIN), attempt);
        EXPECT_TRUE(s->loading->ActiveSelf());
        // Set before the click that sends the request again. Attempts 1 to 3 go unanswered, and
        // the third popup's retry is the fourth request, the one that succeeds.
        if (attempt == 3) shell.Answer(api::LOGIN, OK_LOGIN);
        popup->OnClickTryAgain();
        shell.Frames(2);
    }
    EXPECT_EQ(shell.Sent(api::LOGIN), 4);  // the same login each time, the last one answered
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
    RunFade();
    EXPECT_EQ(Current(), Define::SCENE_LOBBY);
}

TEST_F(LoginSceneTest, ARefusedLoginShowsTheButtonsAgain) {
    LoginScene* s = Enter();
    // A refusal by status, a reply that is not JSON and a null result all end the same way. A
    // reply did arrive, so the connection popup has no part in it.
    for (const char* refused :
         {R"({"result":{"status":3,"message":"banned"}})", "not json", R"({"result":null})"}) {
        shell.Answer(api::LOGIN, refused);
        s->OnClickGuest();
        shell.Frames(2);
        EXPECT_TRUE(ChoiceShown()) << refused;
        EXPECT_FALSE(s->loading->ActiveSelf()) << refused;
        EXPECT_FLOAT_EQ(s->imgLoadingColor->FillAmount(), 0) << refused;
    }
    // Long enough for a fade to finish, so still being on the login scene shows that none was
    // started.
    RunFade();
    EXPECT_EQ(Current(), Define::SCENE_LOGIN);
}

TEST_F(LoginSceneTest, AGuestLoginSignsOutAFacebookUserLeftOnTheDevice) {
    shell.social.GiveToken(std::chrono::hours(24 * 30));
    LoginScene* s = Enter();
    shell.Answer(api::LOGIN, OK_LOGIN);
    s->OnClickGuest();
    EXPECT_EQ(shell.social.logOuts, 0);  // only once the server said yes
    shell.Frames(2);
    EXPECT_EQ(shell.social.logOuts, 1);
    EXPECT_FALSE(shell.social.token.has_value());
}

// A guest who signed in once is signed in again at the next visit, the way a
// signed-in social player is (3 s after the scene opens), until the player
// signs in with the social service.
TEST_F(LoginSceneTest, AGuestIsRememberedUntilASocialSignIn) {
    shell.Answer(api::LOGIN, OK_LOGIN);
    Enter()->OnClickGuest();
    shell.Frames(2);
    // This stored flag is what the next visit goes by.
    EXPECT_EQ(shell.Prefs().GetInt(PrefKeys::GUEST_SIGNED_IN, 0), 1);
    RunFade();

    Enter();
    EXPECT_FALSE(ChoiceShown());
    // Stops 0.2 s short of the automatic login, and the 0.4 s below ends 0.2 s past it, so the
    // count goes from 1 to 2 in between.
    shell.RunFor(LoginScene::AUTO_LOGIN_SECONDS - 0.2);
    EXPECT_EQ(shell.Sent(api::LOGIN), 1);
    shell.RunFor(0.4);
    ASSERT_EQ(shell.Sent(api::LOGIN), 2);
    EXPECT_NE(shell.LastBody(api::LOGIN).find(R"("provider":"Guest")"), std::string::npos);
    EXPECT_FALSE(ChoiceShown());
    RunFade();
    EXPECT_EQ(Current(), Define::SCENE_LOBBY);

    shell.social.GiveToken(std::chrono::hours(24 * 30));
    // Clicked well before the 3 s are up, so the remembered guest login has not been sent on this
    // visit.
    Enter()->OnClickFacebook();
    shell.Frames(2);
    EXPECT_EQ(GameData::Instance().loginProvider, LoginProvider::Facebook);
    // The key is removed, not set to 0, so a later visit finds no guest to sign in.
    EXPECT_FALSE(shell.Prefs().HasKey(PrefKeys::GUEST_SIGNED_IN));
}

class FacebookTokenTest : public LoginSceneTest,
                          public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(FacebookTokenTest, IsRenewedOnlyWhenItRunsOutWithinSevenDays) {
    // The first value is the days the token has left, the second whether a new sign-in with the
    // social service is expected.
    auto [daysLeft, asksFacebook] = GetParam();
    shell.social.GiveToken(std::chrono::hours(24 * daysLeft), "77001");
    shell.Answer(api::LOGIN, OK_LOGIN);
    LoginScene* s = Enter();
    s->OnClickFacebook();
    EXPECT_EQ(shell.social.signInRequests.size(), asksFacebook ? 1u : 0u);
    if (asksFacebook) {
        ASSERT_EQ(shell.social.signInRequests[0], std::vector<std::string>{"public_profile"});
        // The login waits for the renewed token; sending it now would use the one about to run
        // out.
        EXPECT_EQ(shell.Sent(api::LOGIN), 0);
        EXPECT_TRUE(s->loading->ActiveSelf());
        shell.social.Answer(true);
    }
    // No frame has run since the click or the social answer, so the request must go out directly
    // from whichever came last.
    ASSERT_EQ(shell.Sent(api::LOGIN), 1);
    std::string body = shell.LastBody(api::LOGIN);
    EXPECT_NE(body.find(R"("provider":"Facebook")"), std::string::npos) << body;
    // Compared with the token held now, which after a renewal may not be the one given at the
    // start.
    EXPECT_NE(body.find(R"("facebookId":")" + shell.social.token->userId + "\""), std::string::npos)
        << body;
    EXPECT_NE(body.find(R"("facebookToken":")" + shell.social.token->tokenString + "\""),
              std::string::npos)
        << body;
    EXPECT_NE(body.find(R"("facebookName":")" + shell.social.UserName() + "\""), std::string::npos)
        << "the server keeps the social name as the player's: " << body;
    shell.Frames(2);
    EXPECT_EQ(GameData::Instance().loginProvider, LoginProvider::Facebook);
    EXPECT_EQ(shell.social.logOuts, 0);
}

// Six and eight days lie on either side of the seven day limit.
INSTANTIATE_TEST_SUITE_P(DaysLeft, FacebookTokenTest,
                         ::testing::Values(std::pair{6, true}, std::pair{8, false}));

TEST_F(LoginSceneTest, AFailedFacebookSignInSignsOutButACancelledOneDoesNot) {
    LoginScene* s = Enter();
    s->OnClickFacebook();
    shell.social.Answer(false);
    // A failure counts as one sign-out; the cancelled attempt below must leave the count at 1.
    EXPECT_EQ(shell.social.logOuts, 1);
    EXPECT_TRUE(ChoiceShown());
    EXPECT_FALSE(s->loading->ActiveSelf());

    s->OnClickFacebook();
    shell.social.Answer(false, /*cancelled=*/true);
    EXPECT_EQ(shell.social.logOuts, 1);
    EXPECT_TRUE(ChoiceShown());
    EXPECT_EQ(shell.Sent(api::LOGIN), 0);
}

TEST_F(LoginSceneTest, AnAutomaticFacebookLoginStartsThreeSecondsLaterInRealTime) {
    GameData::Instance().isFacebookAutoLogin = true;
    LoginScene* s = Enter();
    EXPECT_FALSE(ChoiceShown());
    shell.World().GetClock().SetTimeScale(0);  // a paused game does not hold it back
    // Counted in frames, as game time stands still at scale 0. At 60 frames a second, 170 frames
    // are 2.83 s and 15 more make 3.08 s, either side of the 3 s wait.
    shell.Frames(170);
    EXPECT_TRUE(shell.social.signInRequests.empty());
    shell.Frames(15);
    EXPECT_EQ(shell.social.signInRequests.size(), 1u);
    EXPECT_FALSE(s->btnFB->ActiveSelf());
}

TEST_F(LoginSceneTest, AnOptionalUpdatePromptOpensTwiceAndOnlyClosingItMovesOn) {
    shell.Answer(api::CHECK_UPDATE, WithForce(false));
    // Inserting at index 1 puts the config just after the opening brace, and its trailing comma
    // joins it to the rest. The login answer then asks for the update as well, which opens the
    // second prompt.
    shell.Answer(
        api::LOGIN,
        std::string(OK_LOGIN).insert(
            1, R"("config":{"updateVersion":"9.0","updateUrl":"https://play.example/q"},)"));
    LoginScene* s = Enter();
    auto* first = shell.TopPopup<UpdatePopup>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(s->isUpdate);
    EXPECT_FALSE(ChoiceShown());  // the login routine waits for the prompt
    EXPECT_EQ(first->Url(), "https://play.example/q");
    first->OnClickClose();
    shell.Frames(2);
    EXPECT_FALSE(s->isUpdate);
    EXPECT_TRUE(ChoiceShown());

    // The login is accepted, but the second prompt comes between the reply and the fade.
    s->OnClickGuest();
    shell.Frames(2);
    auto* second = shell.TopPopup<UpdatePopup>();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(s->isUpdate);
    RunFade();
    EXPECT_EQ(Current(), Define::SCENE_LOGIN);  // held by the prompt
    second->OnClickClose();
    RunFade();
    EXPECT_EQ(Current(), Define::SCENE_LOBBY);
}

TEST_F(LoginSceneTest, AForcedUpdateHoldsTheScene) {
    shell.Answer(api::CHECK_UPDATE, WithForce(true));
    LoginScene* s = Enter();
    auto* prompt = shell.TopPopup<UpdatePopup>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_FALSE(prompt->btnClose->ActiveSelf());
    shell.PressBack();
    // Longer than the 3 s of an automatic login, so one that ignored the prompt would show up as a
    // sent request.
    shell.RunFor(5);
    EXPECT_FALSE(prompt->IsClosed());
    EXPECT_FALSE(ChoiceShown());
    EXPECT_TRUE(s->isUpdate);
    EXPECT_EQ(shell.Sent(api::LOGIN), 0);
}

TEST_F(LoginSceneTest, TheBackKeyOpensTheQuitPopupOrGoesToTheOpenPopup) {
    Enter();
    shell.PressBack();
    auto* quit = shell.TopPopup<QuitPopup>();
    ASSERT_NE(quit, nullptr);
    engine::NodeHandle quitNode = quit->GetNode().Handle();
    // With the quit popup open, the key closes it instead of opening another, which the count of 0
    // confirms.
    shell.PressBack();
    EXPECT_FALSE(quitNode) << "closed and freed";
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
}

TEST_F(LoginSceneTest, KoreanDevicesShowTheContentRatingOthersDoNot) {
    for (const char* language : {"en", "ko"}) {
        engine::DeviceFacts facts = shell.app->Device().Facts();
        facts.language = language;
        // Overridden before the scene is entered, so that it opens with the new language. The
        // other facts keep their values.
        shell.app->Device().Override(facts);
        LoginScene* s = Enter();
        EXPECT_EQ(s->contentRating->ActiveSelf(), std::string(language) == "ko") << language;
    }
}

TEST_F(LoginSceneTest, TheStoreSetUpRunsWithTheLoginAnswersCatalogueOrWithout) {
    // The optional keeps a login answer without a catalogue apart from one whose list is empty.
    std::vector<std::optional<std::vector<std::string>>> handed;
    LoginScene::storeSetUp = [&](const std::optional<std::vector<std::string>>& ids) {
        handed.push_back(ids);
    };
    LoginScene* s = Enter();
    shell.Answer(api::LOGIN, R"({"result":{"status":0},"iapConsumable":["coin_1","coin_2"]})");
    s->OnClickGuest();
    shell.Frames(2);
    shell.app->Scenes().LoadScene(Define::SCENE_LOGIN);
    shell.Frames(3);
    shell.Answer(api::LOGIN, R"({"result":{"status":0}})");
    // Uses scene() and not s, because s belonged to the scene that was just replaced.
    scene()->OnClickGuest();
    shell.Frames(2);
    // The hook is static and captures a local by reference, so it must be cleared before the test
    // returns. Doing it ahead of the ASSERT matters, since a failed ASSERT leaves the function at
    // once.
    LoginScene::storeSetUp = nullptr;
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], (std::vector<std::string>{"coin_1", "coin_2"}));
    EXPECT_FALSE(handed[1].has_value());
}

}  // namespace
}  // namespace quill
