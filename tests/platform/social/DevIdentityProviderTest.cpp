/*
 * Checks the development sign-in from the caller's side: the token it makes, what it keeps on
 * disk, and how refusals come back. Login, initialisation, pictures and the deferred link all
 * answer through callbacks that run from the loop, so each check follows a RunFor. Signing in
 * needs the secrets file, which a test must write first. A further provider made on the same
 * folder plays the part of a restarted program.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/devformats/DevSecrets.h"
#include "common/devformats/DevToken.h"
#include "common/util/Crypto.h"
#include "platform/social/DevIdentityProvider.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {
namespace fs = std::filesystem;

class DevIdentityProviderTest : public testing::PlatformTest {
  protected:
    // Without an argument the identity is fixed, so tokens can be predicted. Make({}) asks for no
    // identity in particular, which lets the provider fall back on the one it kept.
    std::unique_ptr<DevIdentityProvider> Make(DevIdentity wanted = {"100012345678901", "Ada"}) {
        return std::make_unique<DevIdentityProvider>(Context(), SecretsPath(), wanted);
    }

    // Signs in and waits for the answer, checking that it does not arrive inside the call. When
    // none comes the test is marked failed but goes on with an empty LoginResult, so callers still
    // have to check the token.
    LoginResult SignIn(DevIdentityProvider& provider,
                       std::vector<std::string> permissions = {PUBLIC_PROFILE}) {
        std::optional<LoginResult> result;
        provider.LogInWithReadPermissions(permissions, [&](const LoginResult& r) { result = r; });
        EXPECT_FALSE(result) << "answered inside the call";
        RunFor(0.1);
        EXPECT_TRUE(result) << "never answered";
        return result.value_or(LoginResult{});
    }
};

TEST_F(DevIdentityProviderTest, SignsInWithATokenTheServerAccepts) {
    WriteSecrets();
    auto provider = Make();
    LoginResult result = SignIn(*provider);
    ASSERT_TRUE(result.token) << result.error;
    EXPECT_EQ(result.token->userId, "100012345678901");
    EXPECT_EQ(result.token->permissions, std::vector<std::string>{PUBLIC_PROFILE});

    // The fixture's clock starts at this Unix time in seconds; the token runs for TOKEN_DAYS of
    // 86400 seconds each.
    long long expiry = 1767225600LL + DevIdentityProvider::TOKEN_DAYS * 86400LL;
    EXPECT_EQ(result.token->expirationTime, DateTime(std::chrono::seconds(expiry)));
    auto key = DevSecretsFile::Load(SecretsPath());
    ASSERT_TRUE(key);
    // The signed text is the prefix, the user id and the expiry joined by dots. Its HMAC, in hex,
    // follows after one more dot. The test works it out again from the key in the secrets file.
    std::string body = "dev1.100012345678901." + std::to_string(expiry);
    EXPECT_EQ(result.token->tokenString, body + "." + HmacSha256Hex(key.Value().hmacKey, body));

    EXPECT_TRUE(provider->IsLoggedIn());
    EXPECT_EQ(provider->UserName(), "Ada");
}

TEST_F(DevIdentityProviderTest, TheTokenSurvivesARestartAndSignOutRemovesIt) {
    WriteSecrets();
    // The provider is a temporary and is gone after this statement, so whatever the next one knows
    // was read from disk.
    std::string token = SignIn(*Make()).token.value_or(AccessToken{}).tokenString;
    ASSERT_FALSE(token.empty());

    auto restarted = Make({});
    EXPECT_TRUE(restarted->IsLoggedIn());
    ASSERT_TRUE(restarted->CurrentAccessToken());
    EXPECT_EQ(restarted->CurrentAccessToken()->tokenString, token);
    EXPECT_EQ(restarted->UserName(), "Ada") << "the name is kept with the identity";

    restarted->LogOut();
    EXPECT_FALSE(restarted->IsLoggedIn());
    EXPECT_FALSE(restarted->CurrentAccessToken());
    // Signing out must clear the file as well as the memory, or the next start would be signed in
    // again.
    EXPECT_FALSE(fs::exists(InFolder(DevIdentityProvider::TOKEN_FILE)));
    EXPECT_FALSE(Make({})->CurrentAccessToken());
}

TEST_F(DevIdentityProviderTest, AnExpiredTokenIsKeptButNotSignedIn) {
    WriteSecrets();
    auto provider = Make();
    SignIn(*provider);
    // Moves the fixture's clock one second past the expiry. IsLoggedIn takes the time into
    // account, while CurrentAccessToken still hands out the expired token.
    now += std::chrono::days(DevIdentityProvider::TOKEN_DAYS) + std::chrono::seconds(1);
    EXPECT_FALSE(provider->IsLoggedIn());
    EXPECT_TRUE(provider->CurrentAccessToken()) << "the login scene reads its expiry";
}

TEST_F(DevIdentityProviderTest, AnotherIdOnTheCommandLineDropsTheKeptToken) {
    WriteSecrets();
    SignIn(*Make());
    // The kept token belongs to the default id, so it must not serve for 200. The empty name is
    // filled in from the id.
    auto other = Make({"200", ""});
    EXPECT_FALSE(other->CurrentAccessToken());
    EXPECT_EQ(other->Identity().facebookId, "200");
    EXPECT_EQ(other->Identity().name, "Player 200");
    EXPECT_EQ(SignIn(*other).token.value_or(AccessToken{}).userId, "200");
}

TEST_F(DevIdentityProviderTest, WithoutAnIdOneIsMadeOnceAndKept) {
    auto first = Make({});
    const std::string id = first->Identity().facebookId;
    EXPECT_EQ(id.size(), 15u);
    EXPECT_EQ(id.substr(0, 2), "10");
    // The made id ends up inside a token, so it must pass the token format's own check. A dot
    // separates the token's parts, and "bad.id" below, which contains one, is passed over for the
    // kept id.
    EXPECT_TRUE(DevToken::IsValidId(id));
    EXPECT_EQ(Make({})->Identity().facebookId, id);
    EXPECT_EQ(Make({"bad.id", ""})->Identity().facebookId, id) << "an unusable id is ignored";
}

TEST_F(DevIdentityProviderTest, FailuresAndRefusalsAreValuesNotSignIns) {
    auto provider = Make();
    LoginResult noSecrets = SignIn(*provider);
    EXPECT_FALSE(noSecrets.token);
    // A missing file is an error and not a cancellation; the two are told apart by cancelled and
    // error.
    EXPECT_FALSE(noSecrets.cancelled);
    EXPECT_NE(noSecrets.error.find("secrets"), std::string::npos) << noSecrets.error;

    WriteSecrets();
    // One permission too many refuses the whole login; the public profile is not granted on its
    // own.
    LoginResult tooMuch = SignIn(*provider, {PUBLIC_PROFILE, "user_friends"});
    EXPECT_FALSE(tooMuch.token);
    EXPECT_FALSE(tooMuch.error.empty());

    std::function<void(bool)> answer;
    provider->SetApprove([&](const std::string& name, std::function<void(bool)> a) {
        EXPECT_EQ(name, "Ada");
        // Keeps the dialog's answer function so that the test can decide later. Until it is called
        // the login stays open, even after a full second of loop time.
        answer = std::move(a);
    });
    std::optional<LoginResult> result;
    provider->LogInWithReadPermissions({PUBLIC_PROFILE}, [&](const LoginResult& r) { result = r; });
    RunFor(1);
    EXPECT_FALSE(result) << "waits for the dialog";
    ASSERT_TRUE(answer);
    answer(false);
    RunFor(0.1);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->cancelled);
    EXPECT_FALSE(result->token);
    EXPECT_FALSE(provider->IsLoggedIn());
}

TEST_F(DevIdentityProviderTest, ProfilePicturesAreDrawnLocallyAndStayInTheirFolder) {
    auto provider = Make();
    // Gives "never answered" when no callback came, which keeps that case apart from the empty
    // text that means a refusal.
    auto fetch = [&](const std::string& id) {
        std::optional<std::string> url;
        provider->FetchProfilePictureUrl(id, [&](const std::string& u) { url = u; });
        RunFor(0.1);
        return url.value_or("never answered");
    };
    std::string url = fetch("100012345678901");
    ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
    fs::path file = url.substr(7);
    EXPECT_EQ(file.parent_path(), InFolder(DevIdentityProvider::PICTURE_FOLDER));
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(testing::ReadText(file).substr(1, 3), "PNG");

    for (const char* bad : {"../escape", "a/b", "", ".hidden"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(fetch(bad), "");
    }
    // Looks at the disk as well, since an empty answer alone would not prove that no file was
    // written.
    EXPECT_FALSE(fs::exists(folder / "escape.png"));
}

TEST_F(DevIdentityProviderTest, ActivationIsRecordedAndThereIsNoDeferredLink) {
    auto provider = Make();
    bool ready = false;
    provider->Init([&] { ready = true; });
    EXPECT_FALSE(provider->IsInitialized());
    RunFor(0.1);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(provider->IsInitialized());

    provider->ActivateApp();
    auto lines = testing::ReadJsonLines(InFolder(DevIdentityProvider::REPORT_FILE));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "activate_app");

    std::optional<std::string> link;
    provider->FetchDeferredAppLink([&](const std::string& url) { link = url; });
    RunFor(0.1);
    // An empty text is the answer for no link; an empty optional would mean that the callback did
    // not run.
    EXPECT_EQ(link, std::optional<std::string>(""));
}

}  // namespace
}  // namespace quill::platform
