// The request channel and the picture cache over the real HTTP client,
// against a throwaway server on 127.0.0.1.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/log/Log.h"
#include "game/net/TarnWWW.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

class TarnWWWLocalServer : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        server.set_tcp_nodelay(true);
        // One request per connection, so stopping never waits on an idle keep-alive.
        server.set_keep_alive_max_count(1);
        server.Get("/img/banner.png", [this](const httplib::Request&, httplib::Response& res) {
            ++pictureHits;
            res.set_content("\x89PNG fake bytes", "image/png");
        });
        server.Get("/img/missing.png",
                   [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.Post(
            "/Social/getInboxCount", [this](const httplib::Request& req, httplib::Response& res) {
                params = req.get_param_value("params");
                authorization = req.get_header_value("Authorization");
                res.set_content(R"({"result":{"status":0},"inboxCount":2})", "application/json");
            });
        server.Post("/Game/finishGame", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"result":{"status":0}})", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // Each test its own folder: ctest runs the cases of this file side by side.
        folder = quilltest::TestFolder("quill-www-local");
        // The loopback server is reachable whatever the machine's other networks do.
        client.SetReachableOverride(true);
        www.SetHttpClient(&client);
        www.SetDataFolder(folder.string());
        www.SetSessionTokenSource([] { return std::string("tok-9"); });
    }
    void TearDown() override {
        server.stop();
        if (thread.joinable()) thread.join();
        std::filesystem::remove_all(folder);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Pumps as the frames would, until done() or five seconds pass.
    bool PumpUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            client.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> pictureHits{0};
    std::string params;
    std::string authorization;
    engine::CurlHttpClient client;
    TarnWWW www;
    std::filesystem::path folder;
};

TEST_F(TarnWWWLocalServer, PreloadFetchesOnceAndServesTheCacheAfterwards) {
    std::optional<bool> first;
    www.PreloadTexture(Url("/img/banner.png?v=2"), [&](bool ok) { first = ok; });
    ASSERT_TRUE(PumpUntil([&] { return first.has_value(); }));
    EXPECT_TRUE(*first);
    auto file = folder / "picture_cache" / "banner.png";
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\x89PNG fake bytes");

    std::optional<bool> second;
    www.PreloadTexture(Url("/img/banner.png?v=3"), [&](bool ok) { second = ok; });
    EXPECT_EQ(second, true);  // from the cache, no download
    EXPECT_EQ(pictureHits.load(), 1);

    std::optional<bool> missing;
    www.PreloadTexture(Url("/img/missing.png"), [&](bool ok) { missing = ok; });
    ASSERT_TRUE(PumpUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(*missing);
    EXPECT_FALSE(std::filesystem::exists(folder / "picture_cache" / "missing.png"));
}

TEST_F(TarnWWWLocalServer, PostCarriesParamsAndTokenAndErrorStatusesGiveNoText) {
    api::RequestContext ctx;
    ctx.userId = "1001";
    ctx.appVersion = "1.0.2";
    std::optional<std::optional<std::string>> got;
    www.POST(
        Url("/Social/getInboxCount"), {{"params", api::GetInboxCount(ctx).Params()}},
        [&](const std::optional<std::string>& text) { got = text; }, 15);
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ(**got, R"({"result":{"status":0},"inboxCount":2})");
    EXPECT_EQ(TarnMisc::DecodeBase64(params).Value(), R"({"userId":"1001","appVersion":"1.0.2"})");
    EXPECT_EQ(authorization, "Bearer tok-9");

    got.reset();
    www.POST(
        Url("/Game/finishGame"), {{"params", "e30="}},
        [&](const std::optional<std::string>& text) { got = text; }, 15);
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(got->has_value());
}

}  // namespace
}  // namespace quill
