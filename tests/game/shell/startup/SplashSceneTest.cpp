/*
 * Checks what happens at launch: the launch count, the first-open marker, the capped render size,
 * the loading of remote values into ConfigManager and the splash scene's run up to login. The
 * launch rules are called as static functions on a store in memory, while the scene tests drive a
 * whole ShellApp frame by frame and read the order of start-up back from a log file. Two fakes
 * stand in for the services, one recording analytics properties and one holding back configuration
 * answers until the test runs them. StartupServices keeps plain pointers and hooks shared by the
 * whole process, so a test that sets one has it cleared again before the next test. ConfigManager
 * is shared as well, and its values carry over from one Init to the next.
 */
#include "game/shell/startup/SplashScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "common/records/PrefKeys.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/shell/startup/ConfigManager.h"
#include "game/shell/startup/StartupServices.h"
#include "platform/config/Analytics.h"
#include "platform/config/RemoteConfig.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using shelltest::ShellApp;

class RecordingAnalytics : public platform::Analytics {
  public:
    std::map<std::string, std::string> properties;
    // Counted apart from the map, where a second write under the same name would only overwrite
    // the first and leave no trace.
    int propertyWrites = 0;
    void LogEvent(const std::string&, const platform::EventParams&) override {}
    void SetUserProperty(const std::string& name, const std::string& value) override {
        properties[name] = value;
        ++propertyWrites;
    }
};

// A remote configuration whose fetch result the test decides; answers run
// from the test's own queue, as a real service's run later.
class ScriptedRemoteConfig : public platform::RemoteConfig {
  public:
    platform::FetchStatus fetchResult = platform::FetchStatus::Success;
    std::map<std::string, platform::ConfigValue> server;
    std::map<std::string, platform::ConfigValue> defaults;
    // Answers still owed, oldest first. None runs before RunAll, which lets a test look at the
    // state between a request and its answer.
    std::vector<std::function<void()>> queue;
    std::chrono::seconds askedExpiration{0};

    void SetDefaults(std::map<std::string, platform::ConfigValue> d,
                     std::function<void()> done) override {
        defaults = std::move(d);
        // The defaults already count for GetValue at this point; only the word that they are set
        // waits in the queue.
        queue.push_back(done);
    }
    void Fetch(std::chrono::seconds expiration,
               std::function<void(platform::FetchStatus)> done) override {
        askedExpiration = expiration;
        queue.push_back([this, done] {
            // The result is read when the answer runs, not when Fetch is called, so a test may
            // still change fetchResult up to RunAll.
            _status = fetchResult;
            done(_status);
        });
    }
    platform::FetchStatus LastFetchStatus() const override { return _status; }
    void Activate(std::function<void(bool)> done) override {
        queue.push_back([this, done] {
            // Takes a copy, so later edits to server stay unseen until the next activation. The
            // fetch status is not looked at: a caller that activates after a failed fetch would
            // get the server's values.
            _active = server;
            done(true);
        });
    }
    // An activated value wins over a default, and a key known to neither gives an empty
    // ConfigValue.
    platform::ConfigValue GetValue(const std::string& key) const override {
        if (auto it = _active.find(key); it != _active.end()) return it->second;
        auto it = defaults.find(key);
        return it != defaults.end() ? it->second : platform::ConfigValue{};
    }
    void RunAll() {
        while (!queue.empty()) {
            // Moved out and erased before the call, because the callback may queue its own
            // follow-up; push_back could then reallocate the vector under a reference to its
            // front. Looping until the queue is empty runs such a chain of requests to its end in
            // one call.
            auto next = std::move(queue.front());
            queue.erase(queue.begin());
            next();
        }
    }

  private:
    platform::FetchStatus _status = platform::FetchStatus::NoFetchYet;
    std::map<std::string, platform::ConfigValue> _active;
};

TEST(SplashLaunchTest, LaunchesCountUpByOneAndTabletsGetTheCompactLayoutOnTheFirstOnly) {
    struct Case {
        const char* model;
        int launchesBefore;
        int expected6Cards;  // -1: left absent
    };
    // Model and earlier launches decide together: the iPad at 0 goes to 1 and gets the setting,
    // the same iPad at 3 goes to 4 and gets nothing, and the two computers get nothing at either
    // count.
    const Case cases[] = {
        {"iPad13,4", 0, 1}, {"iPad13,4", 3, -1}, {"ThinkPad X1", 0, -1}, {"Desktop", 7, -1}};
    for (const Case& c : cases) {
        engine::MemoryPreferenceStore prefs;
        // A count of 0 is not written, so these cases begin with the key missing, as on a new
        // installation.
        if (c.launchesBefore) prefs.SetInt(PrefKeys::LAUNCH_COUNT, c.launchesBefore);
        SplashScene::CountLaunch(prefs, c.model);
        EXPECT_EQ(prefs.GetInt(PrefKeys::LAUNCH_COUNT), c.launchesBefore + 1) << c.model;
        // Reading a missing key as -1 keeps "not written" apart from a stored 0.
        EXPECT_EQ(
            prefs.HasKey(PrefKeys::IS_6_CARDS_ON) ? prefs.GetInt(PrefKeys::IS_6_CARDS_ON) : -1,
            c.expected6Cards)
            << c.model << " " << c.launchesBefore;
    }
}

TEST(SplashLaunchTest, FirstOpenIsWrittenOnceWithItsAnalyticsProperty) {
    RecordingAnalytics analytics;
    // The static pointer refers to a local object, so it has to be cleared before the test
    // returns.
    StartupServices::analytics = &analytics;
    engine::MemoryPreferenceStore prefs;
    // This moment is 1798010150 seconds after the Unix epoch; at 10,000,000 ticks a second that is
    // the part added to the epoch's own ticks below.
    DateTime first = *ParseDateTime("2026-12-23T07:15:50Z");
    SplashScene::MarkFirstOpen(prefs, first);
    // Three days later the marker exists already, so neither the stored ticks nor the number of
    // property writes may change.
    SplashScene::MarkFirstOpen(prefs, first + std::chrono::days(3));
    StartupServices::analytics = nullptr;
    // 100 ns ticks since 0001-01-01: the Unix epoch is 621355968000000000.
    EXPECT_EQ(prefs.GetString(PrefKeys::FIRST_OPEN),
              std::to_string(621355968000000000LL + 1798010150LL * 10000000LL));
    EXPECT_EQ(analytics.properties["FirstOpenDate"], "20261223");
    EXPECT_EQ(analytics.propertyWrites, 1);
    // A default DateTime is the Unix epoch, which leaves the bare offset.
    EXPECT_EQ(SplashScene::Ticks(DateTime{}), "621355968000000000");
}

TEST(SplashLaunchTest, TheFirstOpenMarkerIsSavedBeforeItsPropertyGoesOut) {
    // Killed between the two, the next launch must find the marker.
    struct SaveWatchingAnalytics : RecordingAnalytics {
        const engine::MemoryPreferenceStore* prefs = nullptr;
        // Stays -1 if no property is sent, which tells that case from one sent before any save
        // (0).
        int savesWhenSent = -1;
        void SetUserProperty(const std::string& name, const std::string& value) override {
            // Read before the call is passed on, at the very moment the property goes out.
            savesWhenSent = prefs->SaveCount();
            RecordingAnalytics::SetUserProperty(name, value);
        }
    } analytics;
    engine::MemoryPreferenceStore prefs;
    analytics.prefs = &prefs;
    StartupServices::analytics = &analytics;
    SplashScene::MarkFirstOpen(prefs, *ParseDateTime("2026-12-23T07:15:50Z"));
    StartupServices::analytics = nullptr;
    EXPECT_EQ(analytics.savesWhenSent, 1);
}

TEST(SplashLaunchTest, PhonesWiderThan1280AreRenderedAt1280) {
    // The height shrinks by the same factor as the width: 720 * 1280 / 1440 = 640.
    auto wide = SplashScene::RenderSize(1440, 720);
    EXPECT_EQ(wide.width, 1280);
    EXPECT_EQ(wide.height, 640);
    auto odd = SplashScene::RenderSize(2960, 1440);
    EXPECT_EQ(odd.width, 1280);
    EXPECT_EQ(odd.height, 622);  // 1440 * 1280 / 2960 = 622.7, truncated
    // Width alone decides: a height of 1920 is above 1280 and still left as it is.
    auto narrow = SplashScene::RenderSize(1080, 1920);
    EXPECT_EQ(narrow.width, 1080);
    EXPECT_EQ(narrow.height, 1920);
}

TEST(ConfigManagerTest, AGoodFetchReplacesTheValuesAndAFailedOneKeepsTheDefaults) {
    ShellApp shell;
    ConfigManager& config = ConfigManager::Instance();
    ScriptedRemoteConfig remote;
    int done = 0;

    remote.fetchResult = platform::FetchStatus::Failure;
    // These values differ from the defaults, so applying them in spite of the failure would show
    // in the checks below.
    remote.server = {{"REWARD_ADS_ENABLED", {"false"}}, {"REVIEW_POPUP_ID", {"5"}}};
    config.Init(&remote, [&] { ++done; });
    remote.RunAll();
    // A failed fetch still reports back once; whoever waits for the configuration is not left
    // hanging.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(remote.askedExpiration, std::chrono::hours(3));
    EXPECT_EQ(remote.defaults.at("REWARD_ADS_ENABLED").text, "true");
    EXPECT_EQ(remote.defaults.at("REVIEW_POPUP_LEVEL").text, "2");
    EXPECT_TRUE(config.REWARD_ADS_ENABLED);
    EXPECT_EQ(config.REVIEW_POPUP_ID, 1);

    remote.fetchResult = platform::FetchStatus::Success;
    remote.server = {{"REWARD_ADS_ENABLED", {"false"}},
                     {"REWARD_ADS_MIN_LEVEL", {"4"}},
                     {"REVIEW_POPUP_ID", {"5"}},
                     {"REVIEW_POPUP_LEVEL", {"9"}},
                     {"LIKE_FB_POPUP_ID", {"99999999999"}}};
    config.Init(&remote, [&] { ++done; });
    EXPECT_EQ(config.REVIEW_POPUP_ID, 1);  // nothing changes before the service answers
    remote.RunAll();
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(config.REWARD_ADS_ENABLED);
    EXPECT_EQ(config.REWARD_ADS_MIN_LEVEL, 4);
    EXPECT_EQ(config.REVIEW_POPUP_ID, 5);
    EXPECT_EQ(config.REVIEW_POPUP_LEVEL, 9);
    // 99999999999 does not fit an int and ends at the largest one, 2147483647, instead of wrapping
    // round.
    EXPECT_EQ(config.LIKE_FB_POPUP_ID, std::numeric_limits<int>::max());

    // Without a service there is nothing to wait for: the callback has run by the time Init
    // returns, with no RunAll in between.
    config.Init(nullptr, [&] { ++done; });
    EXPECT_EQ(done, 3);
}

class SplashSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logPath = shell.dataDir / "splash.log";
        engine::Log::Open(logPath.string());
    }
    // Runs even when an ASSERT has ended the test early, so a pointer to a test's local remote
    // configuration does not reach the next test.
    void TearDown() override {
        engine::Log::Close();
        StartupServices::remoteConfig = nullptr;
        StartupServices::checkDependencies = nullptr;
    }
    // Reads the file anew on each call, so a check sees what has been logged up to then.
    std::string LogText() {
        std::ifstream in(logPath);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Position of a line in the log; npos when absent.
    std::size_t At(const std::string& line) { return LogText().find(line); }
    // Loads the splash scene and runs a single frame, so the caller sees the start-up before the
    // services are in. Gives null when there is no current root or it carries no SplashScene.
    SplashScene* Enter() {
        shell.app->Scenes().LoadScene(Define::SCENE_SPLASH);
        shell.Frames(1);
        engine::Node* root = shell.app->Scenes().CurrentRoot();
        return root ? root->GetComponent<SplashScene>() : nullptr;
    }

    ShellApp shell;
    std::filesystem::path logPath;
};

TEST_F(SplashSceneTest, OfflineStartUpBringsTheServicesUpInOrderShowsTheLogoAndReachesLogin) {
    SplashScene* s = Enter();
    ASSERT_NE(s, nullptr);
    // One frame in, the launch is counted already but the logo is still hidden; it shows once the
    // services are loaded.
    EXPECT_FALSE(s->logo->ActiveSelf());
    EXPECT_EQ(shell.Prefs().GetInt(PrefKeys::LAUNCH_COUNT), 1);
    shell.Frames(10);
    EXPECT_TRUE(s->ServicesLoaded());
    EXPECT_TRUE(s->logo->ActiveSelf());
    EXPECT_EQ(shell.social.activations, 1);

    std::size_t last = 0;
    for (const char* line : {"ConfigManager Load Begin", "ConfigManager Loaded",
                             "SpritePool Loaded", "PrefabPool Loaded", "Indicator Loaded",
                             "MusicManager Loaded", "SFXManager Loaded", "VoiceManager Loaded"}) {
        std::size_t at = At(line);
        ASSERT_NE(at, std::string::npos) << line;
        // Equality is allowed because the first line may sit at position 0, where last begins.
        // After that the lines are distinct, so their positions must rise.
        EXPECT_GE(at, last) << line;
        last = at;
    }
    // No remote service is set here, so these are the built-in defaults.
    ConfigManager& config = ConfigManager::Instance();
    EXPECT_TRUE(config.REWARD_ADS_ENABLED);
    EXPECT_EQ(config.REWARD_ADS_MIN_LEVEL, 1);
    EXPECT_EQ(config.REVIEW_POPUP_ID, 1);
    EXPECT_EQ(config.REVIEW_POPUP_LEVEL, 2);
    EXPECT_EQ(config.LIKE_FB_POPUP_ID, 1);

    // Brackets the wait: still on the splash scene after 1.9 seconds, on the login scene after
    // 2.2.
    shell.RunFor(1.9);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_SPLASH);
    shell.RunFor(0.3);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOGIN);
    EXPECT_EQ(shell.Sent(api::CHECK_UPDATE), 1);
}

TEST_F(SplashSceneTest, ARemoteConfigurationThatAnswersLateStillLandsAfterLogin) {
    ScriptedRemoteConfig remote;
    remote.server = {{"REVIEW_POPUP_ID", {"3"}}};
    StartupServices::remoteConfig = &remote;
    Enter();
    shell.RunFor(2.5);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOGIN);
    EXPECT_EQ(ConfigManager::Instance().REVIEW_POPUP_ID, 1);
    EXPECT_EQ(At("ConfigManager Loaded"), std::string::npos);
    // The login scene is current by now, so the answers must find their way to ConfigManager
    // without the splash scene.
    remote.RunAll();
    EXPECT_EQ(ConfigManager::Instance().REVIEW_POPUP_ID, 3);
    EXPECT_NE(At("ConfigManager Loaded"), std::string::npos);
}

TEST_F(SplashSceneTest, AFailedDependencyCheckSkipsTheRemoteConfigurationButNotTheLogin) {
    ScriptedRemoteConfig remote;
    StartupServices::remoteConfig = &remote;
    // This check answers inside the call itself, so the start-up has to cope with an answer that
    // arrives before the call returns.
    StartupServices::checkDependencies = [](StartupServices::DependencyAnswer answer) {
        answer(false, "ServiceVersionUpdateRequired");
    };
    Enter();
    shell.RunFor(2.5);
    EXPECT_EQ(shell.app->Scenes().CurrentName(), Define::SCENE_LOGIN);
    // Still empty, so SetDefaults was not given any values: the remote service was left alone from
    // its first step.
    EXPECT_TRUE(remote.defaults.empty());
    EXPECT_NE(At("ServiceVersionUpdateRequired"), std::string::npos);
    EXPECT_EQ(At("ConfigManager Load Begin"), std::string::npos);
    EXPECT_FALSE(shell.Prefs().HasKey(PrefKeys::FIRST_OPEN));
}

}  // namespace
}  // namespace quill
