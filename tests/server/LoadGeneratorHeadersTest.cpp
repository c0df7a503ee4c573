// The load generator sends what the game's HTTP client sends, header for
// header, so its figures include what the game's headers cost the server
// (its Accept-Encoding above all).
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/http/CurlHttpClient.h"

namespace quill::server {
namespace {

using HeaderSet = std::map<std::string, std::string>;

constexpr const char* kOk = R"({"result":{"status":0,"message":""}})";

// Request headers as they arrived, without those that differ by nature
// (the body's length) and those httplib adds itself (the peer's address).
HeaderSet Comparable(const httplib::Headers& headers) {
    HeaderSet out;
    for (const auto& [name, value] : headers) {
        if (name == "Content-Length" || name.rfind("REMOTE_", 0) == 0 ||
            name.rfind("LOCAL_", 0) == 0)
            continue;
        out[name] = value;
    }
    return out;
}

TEST(LoadGeneratorHeadersTest, SendsExactlyTheHeadersOfTheGamesClient) {
    const std::string generator = std::string(QUILL_BUILD_DIR) + "/bench/bench_server_load";
    if (!std::filesystem::exists(generator)) GTEST_SKIP() << "benchmarks not built";

    httplib::Server server;
    std::mutex lock;
    std::optional<HeaderSet> fromGame, fromGenerator;
    server.Post("/game", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> hold(lock);
        fromGame = Comparable(req.headers);
        res.set_content(kOk, "application/json");
    });
    // The generator in no-op mode takes any answer; its first login is enough.
    server.Post("/User/login", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> hold(lock);
        if (!fromGenerator) fromGenerator = Comparable(req.headers);
        res.set_content(kOk, "application/json");
    });
    server.Post(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kOk, "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    bool done = false;
    {
        engine::CurlHttpClient client;  // closes its kept-alive connection when gone
        client.PostForm("http://127.0.0.1:" + std::to_string(port) + "/game", {{"params", "e30="}},
                        {}, 5, [&](const engine::HttpResponse&) { done = true; });
        for (int i = 0; i < 5000 && !done; ++i) {
            client.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string cmd = generator + " --noop --clients 1 --max-requests 3 --seconds 5 --port " +
                      std::to_string(port) + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    server.stop();
    serving.join();

    EXPECT_TRUE(done);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(fromGame && fromGenerator);
    EXPECT_EQ(*fromGenerator, *fromGame);
    EXPECT_EQ(fromGame->count("Accept-Encoding"), 1u);
}

}  // namespace
}  // namespace quill::server
