/*
 * Runs CurlHttpClient against a real server on the loopback address and checks what arrives, what
 * comes back and when callbacks fire. Each test starts requests and then drives the client with
 * Pump, directly or through PumpUntil, because responses are delivered from inside that call.
 * Route handlers run on the server's threads while callbacks run on the test's own, so the two
 * sides share the atomic hit counter. Failures are covered as closely as successes: time-outs,
 * refused connections, cancelled requests and requests rejected before they are sent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "engine/http/CurlHttpClient.h"
#include "engine/http/NetworkInterfaces.h"
#include "http_local_server.h"

using engine::CurlHttpClient;
using engine::HttpResponse;
using quilltest::LocalServer;
using quilltest::PumpUntil;
using namespace std::chrono_literals;

namespace {

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The library hands back decoded parameters, so comparing this text with what was sent
        // proves the escaping survives the round trip.
        server.Routes().Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++server.hits;
            std::string out = "params=" + req.get_param_value("params") + "\n";
            out += "other=" + req.get_param_value("other") + "\n";
            out += "auth=" + req.get_header_value("Authorization") + "\n";
            out += "type=" + req.get_header_value("Content-Type") + "\n";
            res.set_content(out, "text/plain");
        });
        server.Routes().Get(R"(/status/(\d+))",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                // Just the echo, status and slow routes count hits; tests that
                                // read the counter rely on those.
                                ++server.hits;
                                res.status = std::stoi(req.matches[1]);
                                res.set_content("status body", "text/plain");
                            });
        server.Routes().Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++server.hits;
            // This sleep ends early once the server is stopping, so tearing down a test that gave
            // up on the answer does not wait out the full time.
            server.Sleep(1500ms);
            res.set_content("late", "text/plain");
        });
        server.Routes().Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            std::string bytes;
            // The cast keeps the low byte of i * 7. As 7 is odd, any 256 steps in a row give each
            // byte value once, zero included, so a body handled as C text would come back cut
            // short.
            for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
            res.set_content(bytes, "application/octet-stream");
        });
        server.Routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/bytes");
        });
        server.Routes().Get(R"(/n/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("answer " + std::string(req.matches[1]), "text/plain");
        });
        server.Start();
    }

    // Sends one form and pumps until its callback has run. The result is empty if PumpUntil's own
    // five-second limit passes first, so callers check has_value() before reading it.
    std::optional<HttpResponse> PostAndWait(const std::string& path,
                                            const engine::HttpFormFields& fields,
                                            const engine::HttpHeaders& headers = {},
                                            double timeout = 5) {
        std::optional<HttpResponse> got;
        client.PostForm(server.Url(path), fields, headers, timeout,
                        [&](const HttpResponse& r) { got = r; });
        PumpUntil(client, [&] { return got.has_value(); });
        return got;
    }

    LocalServer server;
    // Declared after the server so that it is destroyed first, before the server is stopped and
    // its thread joined.
    CurlHttpClient client;
};

TEST_F(HttpClientTest, FormFieldsAndHeadersArriveIntactAndTheCallbackFiresFromPump) {
    // Holds +, / and =, which matter in a form body: an unescaped + would be read back as a space.
    const std::string base64 = "eyJ1c2VySWQiOjEyfQ+/ab/+c==";
    bool fired = false;
    std::optional<HttpResponse> got;
    client.PostForm(server.Url("/echo"), {{"params", base64}, {"other", "a&b=c d%e ü"}},
                    {{"Authorization", "Bearer s3cr3t.t0ken"}}, 5, [&](const HttpResponse& r) {
                        fired = true;
                        got = r;
                    });
    // The server may have answered by now, but without a Pump the callback has to wait.
    EXPECT_FALSE(fired) << "callbacks only fire from Pump()";
    EXPECT_EQ(client.Pending(), 1u);
    ASSERT_TRUE(PumpUntil(client, [&] { return fired; }));
    EXPECT_TRUE(got->completed);
    EXPECT_TRUE(got->Ok());
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->error, "");
    EXPECT_EQ(got->body, "params=" + base64 +
                             "\nother=a&b=c d%e ü\nauth=Bearer s3cr3t.t0ken\n"
                             "type=application/x-www-form-urlencoded\n");
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpClientTest, FormEncodingEscapesEverythingButUnreservedCharacters) {
    // A space becomes %20 rather than +, and & and = stay bare just where they separate fields:
    // the value 1&2 is sent as 1%262.
    EXPECT_EQ(CurlHttpClient::EncodeForm({{"params", "ab+/="}, {"x y", "1&2"}}),
              "params=ab%2B%2F%3D&x%20y=1%262");
    EXPECT_EQ(CurlHttpClient::EncodeForm({}), "");
}

TEST_F(HttpClientTest, ErrorStatusesCompleteWithTheirStatusAndBody) {
    for (int status : {400, 404, 500, 503}) {
        SCOPED_TRACE(status);
        std::optional<HttpResponse> got;
        client.Get(server.Url("/status/" + std::to_string(status)), {}, 5,
                   [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(PumpUntil(client, [&] { return got.has_value(); }));
        // Completed means that an answer came back, whatever its status; Ok() also needs the
        // status to be a good one. A 404 is therefore completed but not Ok, and its body is kept.
        EXPECT_TRUE(got->completed);
        EXPECT_FALSE(got->Ok());
        EXPECT_FALSE(got->timedOut);
        EXPECT_EQ(got->status, status);
        EXPECT_EQ(got->error, "HTTP " + std::to_string(status));
        EXPECT_EQ(got->body, "status body");
    }
}

TEST_F(HttpClientTest, ASlowServerTimesOutInRealTime) {
    auto start = std::chrono::steady_clock::now();
    // The limit of 0.3 s is far below the 1.5 s the route sleeps, so the answer cannot win the
    // race.
    auto got = PostAndWait("/slow", {{"params", "x"}}, {}, 0.3);
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(got.has_value());
    EXPECT_FALSE(got->completed);
    EXPECT_TRUE(got->timedOut);
    // Zero stands for no answer at all, which tells this apart from an error status sent by the
    // server.
    EXPECT_EQ(got->status, 0);
    // rfind from position 0 matches at the start alone, so this checks the prefix and leaves the
    // detail in the brackets open.
    EXPECT_EQ(got->error.rfind("timed out after 0.3 s (", 0), 0u) << got->error;
    // The server answers after 1.5 s; ending well before proves the time-out ended it.
    EXPECT_LT(elapsed, 1200ms);
}

TEST_F(HttpClientTest, PumpingMuchFasterThanRealTimeNeverTimesOut) {
    // Headless runs pump thousands of frames a second; a 1 s limit must
    // still mean a real second, so this 0.2 s answer arrives.
    server.Routes().Post("/fifth", [this](const httplib::Request&, httplib::Response& res) {
        // Longer than a great many pumps take, yet a fifth of the limit given below.
        server.Sleep(200ms);
        res.set_content("made it", "text/plain");
    });
    std::optional<HttpResponse> got;
    client.PostForm(server.Url("/fifth"), {}, {}, 1.0, [&](const HttpResponse& r) { got = r; });
    int frames = 0;
    // There is no sleep between pumps, unlike in PumpUntil. The frame cap is there so that a lost
    // answer ends the test instead of hanging it.
    while (!got && frames < 10'000'000) {
        client.Pump();
        ++frames;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->Ok()) << got->error;
    EXPECT_EQ(got->body, "made it");
}

TEST_F(HttpClientTest, ARefusedConnectionFailsWithoutAStatus) {
    // Starting and stopping a server yields a port that was just free to bind and has no listener
    // any more, so the connection is refused at once rather than timing out.
    LocalServer closed;
    closed.Start();
    const std::string url = closed.Url("/nothing");
    closed.Stop();

    std::optional<HttpResponse> got;
    client.PostForm(url, {{"params", "x"}}, {}, 5, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(PumpUntil(client, [&] { return got.has_value(); }));
    EXPECT_FALSE(got->completed);
    EXPECT_FALSE(got->timedOut);
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(got->error.rfind("connection refused (", 0), 0u) << got->error;
    EXPECT_FALSE(got->Ok());
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBack) {
    int calls = 0;
    auto id =
        client.PostForm(server.Url("/slow"), {}, {}, 5, [&](const HttpResponse&) { ++calls; });
    // Waits until the handler has been entered, so that the cancel hits a request already on the
    // wire and not one still to be sent.
    PumpUntil(client, [&] { return server.hits.load() > 0; });
    client.Cancel(id);
    EXPECT_EQ(client.Pending(), 0u);
    client.Cancel(id);  // twice is harmless
    // A twin sent after it is answered after it: once the twin is back, the
    // cancelled answer has come and gone.
    int twinCalls = 0;
    client.PostForm(server.Url("/slow"), {}, {}, 5, [&](const HttpResponse&) { ++twinCalls; });
    ASSERT_TRUE(PumpUntil(client, [&] { return twinCalls > 0; }));
    // Both requests reached the server, so the silence of the first is due to the cancel and not
    // to its never having been sent.
    EXPECT_EQ(server.hits.load(), 2);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, ACallbackMayCancelARequestThatFinishedInTheSamePump) {
    // Requests refused before sending all finish in the next Pump, so the
    // first callback runs while the second is already finished but not fired.
    const engine::HttpHeaders bad = {{"X-Bad", "a\nb"}};
    int firstCalls = 0, secondCalls = 0, thirdCalls = 0;
    // Captured by reference below: it is still 0 when the first callback is made and gets its real
    // value before Pump runs that callback.
    engine::HttpRequestId second = 0;
    client.Get(server.Url("/n/1"), bad, 5, [&](const HttpResponse&) {
        ++firstCalls;
        client.Cancel(second);
    });
    second = client.Get(server.Url("/n/2"), bad, 5, [&](const HttpResponse&) { ++secondCalls; });
    client.Get(server.Url("/n/3"), bad, 5, [&](const HttpResponse&) { ++thirdCalls; });
    // One Pump has to deliver the first, skip the second and go on to the third; a cancel made
    // during delivery must not disturb the rest of the queue.
    client.Pump();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(thirdCalls, 1);
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpClientTest, ManyRequestsAtOnceEachAnswerOnce) {
    constexpr int COUNT = 60;
    std::map<int, int> calls;
    std::map<int, std::string> bodies;
    for (int i = 0; i < COUNT; ++i) {
        // i is captured by value because the callback runs after the loop has moved on; the maps
        // outlive the requests and are captured by reference.
        client.Get(server.Url("/n/" + std::to_string(i)), {}, 10, [&, i](const HttpResponse& r) {
            ++calls[i];
            bodies[i] = r.body;
        });
    }
    // Nothing has been pumped yet, so the full number must still be waiting.
    EXPECT_EQ(client.Pending(), static_cast<std::size_t>(COUNT));
    ASSERT_TRUE(PumpUntil(
        client, [&] { return client.Pending() == 0; }, 20s));
    // Sixty keys show that each request answered; the counts below show that none answered twice.
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_EQ(bodies[i], "answer " + std::to_string(i));
    }
}

TEST_F(HttpClientTest, ACallbackMayStartTheNextRequest) {
    std::vector<std::string> bodies;
    // The second request is added while the client is still delivering the first, so starting one
    // inside a callback must not upset the Pump in progress.
    client.Get(server.Url("/n/1"), {}, 5, [&](const HttpResponse& first) {
        bodies.push_back(first.body);
        client.Get(server.Url("/n/2"), {}, 5,
                   [&](const HttpResponse& second) { bodies.push_back(second.body); });
    });
    ASSERT_TRUE(PumpUntil(client, [&] { return bodies.size() == 2; }));
    EXPECT_EQ(bodies, (std::vector<std::string>{"answer 1", "answer 2"}));
}

TEST_F(HttpClientTest, GetReturnsBinaryBytesAndFollowsRedirects) {
    std::string expected;
    // Must stay the same formula as in the /bytes route.
    for (int i = 0; i < 70000; ++i) expected += static_cast<char>(i * 7);
    for (const char* path : {"/bytes", "/moved"}) {
        SCOPED_TRACE(path);
        std::optional<HttpResponse> got;
        client.Get(server.Url(path), {}, 5, [&](const HttpResponse& r) { got = r; });
        ASSERT_TRUE(PumpUntil(client, [&] { return got.has_value(); }));
        EXPECT_EQ(got->status, 200);
        EXPECT_EQ(got->body.size(), expected.size());
        // Compared inside EXPECT_TRUE so that a mismatch does not print 70000 raw bytes.
        EXPECT_TRUE(got->body == expected);
    }
}

TEST_F(HttpClientTest, UnsafeRequestsFailWithoutBeingSent) {
    struct Case {
        const char* name;
        std::string url;
        engine::HttpHeaders headers;
    };
    // Sent as it stands, the first value would end its line early and add an X-Admin header of its
    // own. The last two addresses use schemes libcurl can handle, so the client has to turn them
    // down itself.
    const Case cases[] = {
        {"header value with a line break",
         server.Url("/echo"),
         {{"Authorization", "Bearer x\r\nX-Admin: 1"}}},
        {"header name with a line break", server.Url("/echo"), {{"X\nY", "1"}}},
        {"local file address", "file:///etc/hostname", {}},
        {"other protocol", "ftp://127.0.0.1:1/x", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<HttpResponse> got;
        client.PostForm(c.url, {{"params", "x"}}, c.headers, 5,
                        [&](const HttpResponse& r) { got = r; });
        EXPECT_FALSE(got.has_value()) << "failures are reported from Pump() too";
        ASSERT_TRUE(PumpUntil(client, [&] { return got.has_value(); }));
        EXPECT_FALSE(got->completed);
        EXPECT_FALSE(got->error.empty());
        EXPECT_TRUE(got->body.empty());
    }
    // The bad headers went to a route that counts its hits, so zero shows they were stopped before
    // sending.
    EXPECT_EQ(server.hits.load(), 0);
}

TEST_F(HttpClientTest, ReachabilityCanBeForcedForOfflineRuns) {
    client.SetReachableOverride(false);
    EXPECT_FALSE(client.InternetReachable());
    client.SetReachableOverride(true);
    EXPECT_TRUE(client.InternetReachable());
    // Clearing the override hands the decision back to the interface list. The outcome depends on
    // the machine, so it is compared with a fresh look at that list and not with a fixed value.
    client.SetReachableOverride(std::nullopt);
    EXPECT_EQ(client.InternetReachable(), engine::NetworkInterfaces::AnyUp());
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRequestsSilently) {
    int calls = 0;
    {
        // The inner scope destroys the client while one request is under way and another has
        // failed but not been reported. The counter lives outside, so a late callback would still
        // be seen.
        CurlHttpClient shortLived;
        shortLived.PostForm(server.Url("/slow"), {}, {}, 5, [&](const HttpResponse&) { ++calls; });
        shortLived.Pump();
        // Failed before sending, so its callback waits for a Pump that never comes.
        shortLived.Get(server.Url("/n/1"), {{"X\r", "1"}}, 5,
                       [&](const HttpResponse&) { ++calls; });
    }
    EXPECT_EQ(calls, 0);
}

}  // namespace
