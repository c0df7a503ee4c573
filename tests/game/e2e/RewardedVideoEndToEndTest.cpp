// Rewarded videos against the real server program: a video watched to the
// end pays its tickets once, one closed early pays nothing, and the daily cap
// holds.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/records/Define.h"
#include "common/util/DateTime.h"
#include "common/wire/Requests.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/LobbyLayout.h"
#include "game/lobby/ads/AdsManager.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "tests/TestFolder.h"
#include "tests/engine/TestWorld.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using e2e::Post;
using e2e::ReadText;

// Plays simulated reward videos through the game's AdsManager in this process, while the credits
// go over HTTP to a real local server. The test drives time itself: PumpUntil hands on HTTP
// answers and steps the world until a condition holds. Watch shows one video and waits for its
// outcome, and ServerTickets asks the server separately, so the game's count and the server's can
// be compared. GameData, TarnWWW, Define and AdsManager::service are shared by the whole process;
// SetUp points them at this test's objects and TearDown has to undo that.
class RewardedVideoEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        ASSERT_TRUE(fs::exists(e2e::Bin("quillmoor-server"))) << "build quillmoor-server first";
        dir = quilltest::TestFolder("quill-videos").string();
        ASSERT_TRUE(local.Start(dir)) << local.Log();
        url = local.url;

        // GameData is one object for the process, so what an earlier test left has to go before
        // this test's preference store is put in.
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        LobbyHost::SetCurrent(nullptr);
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl(url);
        client.SetReachableOverride(true);
        TarnWWW::Instance().SetHttpClient(&client);
        TarnWWW::Instance().SetDataFolder(dir + "/game");
        RegisterLobbyTemplates(world.GetTemplates());
        RegisterUserDisplayTemplate(world.GetTemplates());
        world.GetTemplates().Instantiate(PrefabPool::USER_DISPLAY, world.SceneLayer());

        ctx.deviceId = "twindevice";
        ctx.appVersion = "1.0.0";
        // This game signs in ...
        bool done = false;
        // The answer is applied to GameData before done is set, so the user id can be read as soon
        // as the wait below succeeds.
        TarnWWW::Instance().Send(
            api::Login(ctx, LoginProvider::Guest, ""), [&](const std::optional<std::string>& text) {
                api::ApplyLogin(api::ServerAnswer::Check(text), GameData::Instance(),
                                LoginProvider::Guest, ctx.appVersion);
                done = true;
            });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        ASSERT_FALSE(GameData::Instance().user.userId.empty());
        ctx.userId = GameData::Instance().user.userId;

        platform::ServiceContext adsCtx;
        adsCtx.folder = dir;
        adsCtx.scheduler = &world.GetScheduler();
        platform::SimulatedAdSettings s;
        // Initialising, loading and showing take 0.02 seconds each, far below the ten seconds
        // PumpUntil allows.
        s.initSeconds = s.loadSeconds = 0.02;
        s.adSeconds = 0.02;
        ads = std::make_unique<platform::SimulatedAdNetwork>(adsCtx, s);
        // The player closes the video when `watchToEnd` says.
        ads->SetPresenter([this](const std::string&, double,
                                 std::function<void(platform::AdViewOutcome)> finish) {
            platform::AdViewOutcome outcome;
            // watchToEnd is read when the video is presented, and finish is called at once without
            // regard to the ad's length. Watch therefore has to set the flag before it shows the
            // video.
            outcome.rewarded = watchToEnd;
            finish(outcome);
        });
        AdsManager::service = ads.get();
        manager = &AdsManager::Instance(world);
        ASSERT_TRUE(PumpUntil([&] { return manager->IsRewardVideoLoaded(); }));
    }

    void TearDown() override {
        // service is a plain pointer to the network that ads owns. It is cleared here because ads
        // is freed with the fixture while the static pointer lives on.
        AdsManager::service = nullptr;
        // gtest runs TearDown even after a failed ASSERT in SetUp, so manager may still be null.
        // The frame after Destroy runs while the world and the network still exist.
        if (manager) manager->GetNode().Destroy();
        enginetest::Frame(world);
        SetDeviceClockOffset(TimeSpan{0});
        TarnWWW::Instance().SetHttpClient(nullptr);
        Define::SetServerUrl(serverUrl);
        GameData::SetPreferenceStore(nullptr);
        local.Stop();
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }

    // The condition is tested before the clock, so one that already holds returns true without a
    // step. Otherwise each pass takes HTTP answers first and then runs one frame, and after ten
    // seconds the result is false.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            client.Pump();
            enginetest::Frame(world);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The tickets the server holds, through a login of another device.
    int ServerTickets() {
        // This request goes past GameData and the game's own client, so a wrong count in the game
        // cannot hide here. An answer without a ticket number makes get throw, which fails the
        // test.
        json a = Post(url + "/User/login", api::Login(ctx, LoginProvider::Guest, "").Params());
        return a["user"]["ticket"].get<int>();
    }
    // Plays the ready video; the watched one is credited. What the credit was, if any.
    std::optional<AdCredit> Watch(bool toTheEnd) {
        watchToEnd = toTheEnd;
        std::optional<AdCredit> credit;
        bool closed = false;
        EXPECT_TRUE(PumpUntil([&] { return manager->IsRewardVideoLoaded(); }));
        manager->ShowRewardVideo(
            [&] { AdsManager::CreditReward(world, [&](AdCredit c) { credit = c; }); },
            [&] { closed = true; });
        // A video closed early brings no credit to wait for, so closing is enough and the result
        // stays empty. For a watched one any outcome ends the wait, CapReached as well as
        // Credited.
        EXPECT_TRUE(PumpUntil([&] { return closed && (!toTheEnd || credit); }));
        return credit;
    }

    std::string dir, url, serverUrl;
    e2e::LocalServer local;
    api::RequestContext ctx;
    // Declared before ads and so destroyed after it: the network was given a pointer to this
    // world's scheduler.
    engine::World world;
    engine::MemoryPreferenceStore prefs;
    engine::CurlHttpClient client;
    std::unique_ptr<platform::SimulatedAdNetwork> ads;
    AdsManager* manager = nullptr;
    bool watchToEnd = true;
};

TEST_F(RewardedVideoEndToEndTest, AWatchedVideoPaysOnceAClosedOneNothingAndTheCapHolds) {
    GameData& data = GameData::Instance();
    const int start = ServerTickets();
    // Both sides must start from the same count, since the later checks add to this one number.
    ASSERT_EQ(data.user.ticket, start);

    EXPECT_EQ(Watch(true), AdCredit::Credited);
    EXPECT_EQ(data.user.ticket, start + 3);
    EXPECT_EQ(ServerTickets(), start + 3);

    EXPECT_EQ(Watch(false), std::nullopt) << "closed early: no credit asked for";
    for (int i = 0; i < 100; ++i) {  // nothing arrives late either
        client.Pump();
        enginetest::Frame(world);
    }
    EXPECT_EQ(data.user.ticket, start + 3);
    EXPECT_EQ(ServerTickets(), start + 3);

    // Nine more of the day's ten, then the server refuses.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(Watch(true), AdCredit::Credited) << i;
    // The first video and these nine make ten credits of 3 tickets, 30 in all. The one closed
    // early used up none of the ten.
    EXPECT_EQ(ServerTickets(), start + 30);
    EXPECT_EQ(Watch(true), AdCredit::CapReached);
    EXPECT_EQ(data.user.ticket, start + 30);
    EXPECT_EQ(ServerTickets(), start + 30);
}

}  // namespace
}  // namespace quill
