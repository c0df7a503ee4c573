// The request channel and the picture cache over the real HTTP client,
// against a throwaway server on 127.0.0.1.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "common/records/Define.h"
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
            // The counter lets a test tell a download from a cache hit. It is atomic because
            // handlers run on the server's threads while the test reads it.
            ++pictureHits;
            res.set_content("\x89PNG fake bytes", "image/png");
        });
        server.Get("/img/missing.png",
                   [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.Post(
            "/Social/getInboxCount", [this](const httplib::Request& req, httplib::Response& res) {
                // Keeps what arrived so that the test can check it once the answer is in.
                params = req.get_param_value("params");
                authorization = req.get_header_value("Authorization");
                res.set_content(R"({"result":{"status":0},"inboxCount":2})", "application/json");
            });
        // The body alone would pass as a good answer. The 500 status is the only thing wrong, so
        // it must be enough to fail the request.
        server.Post("/Game/finishGame", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(R"({"result":{"status":0}})", "application/json");
        });
        // The opposite case: the request succeeds over HTTP, but the body is a web page and not
        // JSON.
        server.Post("/User/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>maintenance</html>", "text/html");
        });
        // Well-formed JSON over a good status, with the refusal only in the result's own status,
        // 3.
        server.Post("/Bonus/collectLevelBonus",
                    [](const httplib::Request&, httplib::Response& res) {
                        res.set_content(R"({"result":{"status":3,"message":"bonus not due"}})",
                                        "application/json");
                    });
        server.Post("/Shop/processPurchase",
                    [this](const httplib::Request&, httplib::Response& res) {
                        // Waits up to 150 × 10 ms = 1.5 s, longer than the one-second limit the
                        // timeout case uses. Looking at stopping on each turn lets TearDown finish
                        // without sitting out the rest.
                        for (int i = 0; i < 150 && !stopping; ++i)
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        res.set_content(R"({"result":{"status":0}})", "application/json");
                    });
        // The system picks a free port, so cases running side by side don't collide. Binding comes
        // before the thread starts because Url() needs the port.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        // The thread only serves; the loop below holds SetUp back until the server is running, so
        // no test sends too early.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // Each test its own folder: ctest runs the cases of this file side by side.
        folder = quilltest::TestFolder("quill-www-local");
        // An offline laptop: nothing but loopback is up. The server on
        // 127.0.0.1 must answer all the same.
        client.SetInterfaceProbe([] {
            return std::optional<std::vector<engine::NetworkInterface>>({{"lo", true, true, true}});
        });
        www.SetHttpClient(&client);
        www.SetDataFolder(folder.string());
        www.SetSessionTokenSource([] { return std::string("tok-9"); });
    }
    void TearDown() override {
        // The flag goes first so that a slow handler leaves its loop. The log is closed before its
        // folder is removed, and the thread is joined before the members it uses are destroyed.
        stopping = true;
        engine::Log::Close();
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
        // The condition is tested before the first Pump(), so something already finished returns
        // true at once. Callbacks run inside Pump() on the test's own thread, which is why the
        // tests can write to plain locals from them.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            client.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // What the channel's callback got, once it ran.
    std::optional<std::optional<std::string>> Post(const std::string& url,
                                                   int timeoutSeconds = 15) {
        // Two layers: the outer optional says whether the callback ran at all, the inner one
        // whether it was given text. An empty outer value means five seconds passed without a
        // callback.
        std::optional<std::optional<std::string>> got;
        www.POST(
            url, {{"params", "e30="}}, [&](const std::optional<std::string>& text) { got = text; },
            timeoutSeconds);
        PumpUntil([&] { return got.has_value(); });
        return got;
    }
    std::string LogText() const {
        // Reads the whole file afresh on each call. If there is no log yet, the result is an empty
        // string.
        std::ifstream in(folder / "channel.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    httplib::Server server;
    std::atomic<bool> stopping{false};
    std::thread thread;
    int port = 0;
    std::atomic<int> pictureHits{0};
    std::string params;
    std::string authorization;
    // Declared before www, which is given a pointer to it, and so destroyed after it.
    engine::CurlHttpClient client;
    TarnWWW www;
    std::filesystem::path folder;
};

TEST_F(TarnWWWLocalServer, PreloadFetchesOnceAndServesTheCacheAfterwards) {
    std::optional<bool> first;
    www.PreloadTexture(Url("/img/banner.png?v=2"), [&](bool ok) { first = ok; });
    ASSERT_TRUE(PumpUntil([&] { return first.has_value(); }));
    EXPECT_TRUE(*first);
    // The cached file is named after the last part of the path, without the query, so ?v=2 and
    // ?v=3 share one file.
    auto file = folder / "picture_cache" / "banner.png";
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\x89PNG fake bytes");

    std::optional<bool> second;
    www.PreloadTexture(Url("/img/banner.png?v=3"), [&](bool ok) { second = ok; });
    // There is no pumping before this check: on a cache hit the callback runs before
    // PreloadTexture returns.
    EXPECT_EQ(second, true);  // from the cache, no download
    EXPECT_EQ(pictureHits.load(), 1);

    std::optional<bool> missing;
    www.PreloadTexture(Url("/img/missing.png"), [&](bool ok) { missing = ok; });
    ASSERT_TRUE(PumpUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(*missing);
    // A failed download must leave no file behind, or the next preload would take it for a cached
    // picture.
    EXPECT_FALSE(std::filesystem::exists(folder / "picture_cache" / "missing.png"));
}

TEST_F(TarnWWWLocalServer, AnAddressFromTheRootIsFetchedFromTheGameServer) {
    const std::string before = Define::ServerUrl();
    // This address ends in a slash and the picture path starts with one, so the test also covers
    // joining the two.
    Define::SetServerUrl(Url("/"));
    std::optional<bool> ok;
    www.PreloadTexture("/img/banner.png", [&](bool got) { ok = got; });
    ASSERT_TRUE(PumpUntil([&] { return ok.has_value(); }));
    Define::SetServerUrl(before);
    EXPECT_EQ(ok, true);
    EXPECT_EQ(pictureHits.load(), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "picture_cache" / "banner.png"));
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
    // The params travel as base64 of a JSON object. Comparing the decoded text fixes the names and
    // the order of the fields.
    EXPECT_EQ(TarnMisc::DecodeBase64(params).Value(), R"({"userId":"1001","appVersion":"1.0.2"})");
    EXPECT_EQ(authorization, "Bearer tok-9");

    // Without the reset, PumpUntil would see the first answer and return before the second request
    // had finished.
    got.reset();
    www.POST(
        Url("/Game/finishGame"), {{"params", "e30="}},
        [&](const std::optional<std::string>& text) { got = text; }, 15);
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    // The callback did run, but with no text, although the server sent a body that reads as
    // success.
    EXPECT_FALSE(got->has_value());
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port is left at zero, so bind picks a free one and getsockname tells which. Once the
    // socket is closed, a connection there is refused. If either call fails, the function returns
    // 0.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

TEST_F(TarnWWWLocalServer, OfflineTheLocalServerIsStillAskedAndOnlyOtherHostsAreCutShort) {
    // The precondition of the test: with only loopback up, the client must report no internet, or
    // the calls below would prove nothing.
    ASSERT_FALSE(client.InternetReachable());
    auto got = Post(Url("/Social/getInboxCount"));
    ASSERT_TRUE(got.has_value()) << "no answer from the local server";
    EXPECT_EQ(*got, std::optional<std::string>(R"({"result":{"status":0},"inboxCount":2})"));

    bool called = false;
    www.POST(
        "https://192.0.2.10/Social/getInboxCount", {},
        [&](const std::optional<std::string>& text) {
            called = true;
            EXPECT_FALSE(text);
        },
        15);
    // Nothing has been pumped since the POST, so the callback must have run inside it. The empty
    // queue below shows that the request never reached the client.
    EXPECT_TRUE(called) << "a remote server is cut short before POST returns";
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(TarnWWWLocalServer, EveryFailedRequestSaysWhyInTheLog) {
    // The log is opened inside this folder, so it has to exist first. One that is already there is
    // no error.
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(engine::Log::Open((folder / "channel.log").string()));
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/Social/getInboxCount";
    struct Case {
        std::string url;
        int timeout;
        bool text;  // the handler still gets the body to check for itself
        std::string why;
    };
    // Both remote addresses are tried offline, yet their reasons differ: the https one is stopped
    // for lack of network, the plain http one for its address. So the address check has to come
    // before the network check.
    const Case cases[] = {
        {"https://192.0.2.10/User/login", 15, false, "not sent: no network"},
        {refused, 15, false, "connection refused"},
        {Url("/Shop/processPurchase"), 1, false, "timed out after 1 s"},
        {Url("/Game/finishGame"), 15, false, "HTTP 500"},
        {Url("/User/login"), 15, true, "answer is not a JSON object"},
        {Url("/Bonus/collectLevelBonus"), 15, true, "result status 3: bonus not due"},
        {"http://192.0.2.10/User/login", 15, false, "refused address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto got = Post(c.url, c.timeout);
        ASSERT_TRUE(got.has_value());
        // For the page and for result status 3 the text is still delivered although the log calls
        // the request failed. The other cases deliver none.
        EXPECT_EQ(got->has_value(), c.text);
        // The log grows from case to case and is searched whole. Each case has its own URL, and
        // the URL is part of the text looked for, so an earlier line can't satisfy a later case.
        EXPECT_NE(LogText().find("TarnWWW: " + c.url + " failed: " + c.why), std::string::npos)
            << LogText();
    }
    // Taken after all the failures, so that comparing the full text shows whether the good request
    // added anything.
    const std::string before = LogText();
    Post(Url("/Social/getInboxCount"));
    EXPECT_EQ(LogText(), before) << "a good answer logs nothing";
}

}  // namespace
}  // namespace quill
