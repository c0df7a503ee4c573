#include "platform/Platform.h"

#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "tests/platform/PlatformFixture.h"
#include "tests/platform/device/RecordingSeams.h"

namespace quill::platform {
namespace {

class PlatformBundleTest : public testing::PlatformTest {
  protected:
    PlatformSetup Setup(PlatformOptions options = {}) {
        PlatformSetup s;
        s.dataFolder = dataDir.string();
        s.scheduler = &scheduler;
        s.options = std::move(options);
        s.now = [this] { return now; };
        // Shared with the fixture, so a test can read what was launched after the bundle has taken
        // its setup.
        s.launcher = launcher;
        s.clipboard = std::make_shared<testing::RecordingClipboard>();
        s.shortLinkBase = "http://127.0.0.1:8765/link";
        return s;
    }
    std::shared_ptr<testing::RecordingLauncher> launcher =
        std::make_shared<testing::RecordingLauncher>();
};

TEST(PlatformOptions, ParsesTheGamesOptionsAndRefusesBadValues) {
    PlatformOptions o;
    engine::CommandLine line;
    PlatformOptions::AddTo(line, o);
    std::string error;
    ASSERT_TRUE(line.Parse(
        {"--open-url", "https://lumenfold.example/invite?iu=5", "--dev-fb-id", "100012345678901",
         "--dev-fb-name", "Ada Lovelace", "--dev-secrets", "/tmp/s.json", "--ads-fail", "3"},
        error))
        << error;
    EXPECT_EQ(o.openUrl, "https://lumenfold.example/invite?iu=5");
    EXPECT_EQ(o.devFacebookId, "100012345678901");
    EXPECT_EQ(o.devFacebookName, "Ada Lovelace");
    EXPECT_EQ(o.secretsPath, "/tmp/s.json");
    EXPECT_EQ(o.adsFailLoads, 3);

    // Covers schemes other than web ones, an id that is not purely digits, a negative count, and a
    // number with trailing text. Each pair gets a fresh parser and options object, so one refusal
    // cannot affect the next.
    const std::vector<std::vector<std::string>> bad = {{"--open-url", "file:///etc/passwd"},
                                                       {"--open-url", "mailto:a@b.c"},
                                                       {"--dev-fb-id", "1.2"},
                                                       {"--ads-fail", "-1"},
                                                       {"--ads-fail", "2x"}};
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        PlatformOptions other;
        engine::CommandLine l;
        PlatformOptions::AddTo(l, other);
        EXPECT_FALSE(l.Parse(args, error));
    }
}

TEST_F(PlatformBundleTest, NeedsADataFolderAndAScheduler) {
    PlatformSetup noFolder = Setup();
    // This path is named but not created, so creation must fail rather than make the folder
    // itself.
    noFolder.dataFolder = (dataDir / "missing").string();
    EXPECT_FALSE(Platform::Create(noFolder));
    PlatformSetup noScheduler = Setup();
    // Everything else in this setup is valid, which ties the failure to the null scheduler.
    noScheduler.scheduler = nullptr;
    EXPECT_FALSE(Platform::Create(noScheduler));
}

TEST_F(PlatformBundleTest, WiresEveryServiceToTheDataFolderAndTheSecrets) {
    WriteSecrets();
    PlatformOptions options;
    options.openUrl = "https://lumenfold.example/invite?iu=42";
    options.devFacebookId = "100012345678901";
    auto made = Platform::Create(Setup(options));
    ASSERT_TRUE(made) << made.Error();
    Platform& p = *made.Value();

    std::optional<DependencyStatus> deps;
    // The callbacks here capture locals by reference, so those locals must stay alive while the
    // frames below run.
    p.CheckDependencies([&](DependencyStatus s) { deps = s; });
    std::vector<std::string> links;
    p.GetDeepLinks().Subscribe([&](const std::string& url) { links.push_back(url); });
    std::optional<LoginResult> login;
    p.GetSocial().LogInWithReadPermissions({PUBLIC_PROFILE},
                                           [&](const LoginResult& r) { login = r; });
    // The three answers are checked after these frames, so the services may deliver them through
    // the scheduler instead of inside the call.
    RunFor(0.1);
    EXPECT_EQ(deps, DependencyStatus::Available);
    EXPECT_EQ(links, std::vector<std::string>{"https://lumenfold.example/invite?iu=42"});
    ASSERT_TRUE(login && login->token) << (login ? login->error : "no answer");
    EXPECT_EQ(login->token->userId, "100012345678901");
    EXPECT_TRUE(std::filesystem::exists(InFolder("social_token.json")));

    p.GetAnalytics().LogEvent("RVComplete");
    // Exactly one line also shows that the sign-in above added nothing to the analytics file.
    EXPECT_EQ(testing::ReadJsonLines(InFolder("analytics.jsonl")).size(), 1u);
    // The address ends up in the recording launcher, so the test opens no browser.
    EXPECT_TRUE(p.GetDevice().OpenUrl("https://example.com"));
    EXPECT_EQ(launcher->launched.size(), 1u);
}

TEST_F(PlatformBundleTest, SeamsReachTheDesktopServices) {
    WriteSecrets();
    PlatformOptions options;
    options.adsFailLoads = 1;
    auto made = Platform::Create(Setup(options));
    ASSERT_TRUE(made);
    Platform& p = *made.Value();

    int asked = 0;
    // The replacement approver refuses at once by answering false, which must come back to the
    // caller as a cancelled login.
    p.SetSignInApprove([&](const std::string&, std::function<void(bool)> answer) {
        ++asked;
        answer(false);
    });
    std::optional<LoginResult> login;
    p.GetSocial().LogInWithReadPermissions({PUBLIC_PROFILE},
                                           [&](const LoginResult& r) { login = r; });

    int failed = 0;
    RewardedAdCallbacks cb;
    // Loading waits for this callback because a load before initialisation fails too, and would
    // raise the same counter for the wrong reason.
    cb.onSdkInitialized = [&] { p.GetAds().LoadRewardedAd("unit"); };
    cb.onLoadFailed = [&](const std::string&, int) { ++failed; };
    p.GetAds().SetCallbacks(cb);
    p.GetAds().Initialize("key", true);
    // Nothing reloads after the failure in this test, so the count stays at one however long the
    // frames run.
    RunFor(5);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->cancelled);
    EXPECT_EQ(failed, 1) << "--ads-fail reaches the network";
}

}  // namespace
}  // namespace quill::platform
