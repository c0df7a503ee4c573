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
#include "tests/engine/TestWorld.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Bin(const std::string& name) {
    return std::string(QUILL_BUILD_DIR) + "/bin/" + name;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err,
            const std::string& dataHome) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    FILE* o = std::freopen(out.c_str(), "w", stdout);
    FILE* e = std::freopen(err.c_str(), "w", stderr);
    if (!o || !e) _exit(126);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

int WaitExit(pid_t pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// The other device: a plain form post, with its own session when it has one.
json Post(const std::string& url, const std::string& params, const std::string& token = "") {
    CURL* curl = curl_easy_init();
    std::string body;
    char* escaped = curl_easy_escape(curl, params.c_str(), static_cast<int>(params.size()));
    const std::string form = std::string("params=") + escaped;
    curl_free(escaped);
    curl_slist* headers = nullptr;
    if (!token.empty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return code == CURLE_OK ? json::parse(body, nullptr, false) : json();
}

class RewardedVideoEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        ASSERT_TRUE(fs::exists(Bin("quillmoor-server"))) << "build quillmoor-server first";
        char tmpl[] = "/tmp/quill-videos.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        const std::string secrets = dir + "/dev-secrets.json";
        pid_t make = Spawn({Bin("quillmoor-server"), "make-dev-secrets", secrets}, dir + "/s.out",
                           dir + "/s.err", dir);
        ASSERT_EQ(WaitExit(make, 30), 0) << ReadText(dir + "/s.err");
        server = Spawn({Bin("quillmoor-server"), "--dev", "--secrets", secrets, "--db",
                        "sqlite:" + dir + "/server.db", "--listen", "127.0.0.1:0", "--content",
                        std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"},
                       dir + "/server.out", dir + "/server.log", dir);
        // The server names the port the system gave it.
        static const std::regex serving("on 127\\.0\\.0\\.1:([0-9]+)");
        std::smatch m;
        for (int i = 0; i < 500 && url.empty(); ++i) {
            const std::string log = ReadText(dir + "/server.log");
            if (std::regex_search(log, m, serving) && m[1] != "0")
                url = "http://127.0.0.1:" + m[1].str();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_FALSE(url.empty()) << ReadText(dir + "/server.log");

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
        s.initSeconds = s.loadSeconds = 0.02;
        s.adSeconds = 0.02;
        ads = std::make_unique<platform::SimulatedAdNetwork>(adsCtx, s);
        // The player closes the video when `watchToEnd` says.
        ads->SetPresenter([this](const std::string&, double,
                                 std::function<void(platform::AdViewOutcome)> finish) {
            platform::AdViewOutcome outcome;
            outcome.rewarded = watchToEnd;
            finish(outcome);
        });
        AdsManager::service = ads.get();
        manager = &AdsManager::Instance(world);
        ASSERT_TRUE(PumpUntil([&] { return manager->IsRewardVideoLoaded(); }));
    }

    void TearDown() override {
        AdsManager::service = nullptr;
        if (manager) manager->GetNode().Destroy();
        enginetest::Frame(world);
        SetDeviceClockOffset(TimeSpan{0});
        TarnWWW::Instance().SetHttpClient(nullptr);
        Define::SetServerUrl(serverUrl);
        GameData::SetPreferenceStore(nullptr);
        if (server > 0) {
            kill(server, SIGTERM);
            WaitExit(server, 10);
        }
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }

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
        EXPECT_TRUE(PumpUntil([&] { return closed && (!toTheEnd || credit); }));
        return credit;
    }

    std::string dir, url, serverUrl;
    pid_t server = -1;
    api::RequestContext ctx;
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
    EXPECT_EQ(ServerTickets(), start + 30);
    EXPECT_EQ(Watch(true), AdCredit::CapReached);
    EXPECT_EQ(data.user.ticket, start + 30);
    EXPECT_EQ(ServerTickets(), start + 30);
}

}  // namespace
}  // namespace quill
