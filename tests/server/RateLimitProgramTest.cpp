// The program with low limits on its command line: a request over a limit
// gets 429, Retry-After and the failed envelope, and goes through once it
// has waited that long. Limits count on the server's monotonic clock, so
// the test waits for real (about two seconds).
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/wire/Requests.h"
#include "server/core/Status.h"
#include "tests/TestFolder.h"
#include "tests/server/ProgramKit.h"

namespace quill::server {
namespace {

// Starts the real server program as a child process with two low limits and talks to it over HTTP.
// SetUp forks the child, waits until it answers and then creates the client; the test posts
// through that client, and TearDown stops the child. The test spends each limit, waits as long as
// Retry-After says, tries again, and finally reads the refusal counters.
class RateLimitProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(Program())) GTEST_SKIP() << "program not built";
        dir = quilltest::TestFolder("quill-ratelimit-test").string();
        port = quilltest::FreePort();
        std::string listen = "127.0.0.1:" + std::to_string(port);
        std::string db = "sqlite:" + dir + "/db.sqlite";
        std::string content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
        // The argument strings are built before the fork, so the child has little left to do
        // before it becomes the server.
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set in the child only. It points the user data directory at the test folder, away
            // from the real one.
            setenv("XDG_DATA_HOME", dir.c_str(), 1);
            // One sign-up a second after two, one write a second after two.
            execl(Program().c_str(), "quillmoor-server", "--listen", listen.c_str(), "--db",
                  db.c_str(), "--content", content.c_str(), "--dev", "--quiet", "--rate-limit",
                  "signup-address=2/2", "--rate-limit", "write-address=2/2",
                  static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit ends the child at once, so it never goes on as a
            // second copy of the test program.
            _exit(127);
        }
        httplib::Client probe("127.0.0.1", port);
        // Polls up to 500 times with 10 ms between tries, so a program that never starts fails
        // after some five seconds of waiting.
        for (int i = 0; i < 500 && !up; ++i) {
            up = static_cast<bool>(probe.Get("/healthz"));
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(up);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override {
        // When SetUp skipped or the fork failed, child is still -1, and kill with -1 would signal
        // every process this user may signal.
        if (child <= 0) return;
        kill(child, SIGTERM);
        int status = 0;
        // Reaps the child, so it has really ended before the test finishes.
        waitpid(child, &status, 0);
    }

    // With an empty token no Authorization header is sent, which is how the sign-ins go out.
    httplib::Result Post(const api::ApiRequest& r, const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return client->Post(r.path.c_str(), headers, FormOf(r),
                            "application/x-www-form-urlencoded");
    }
    api::RequestContext Device(const std::string& device) {
        api::RequestContext ctx;
        ctx.deviceId = device;
        ctx.appVersion = "1.0.0";
        return ctx;
    }
    // Checks the 429, the header and the envelope, and hands the wait back through the pointer
    // because a function with fatal assertions must return void. At two tokens in two seconds one
    // comes back each second, so a wait above 2 would be wrong.
    static void ExpectLimited(const httplib::Result& res, int64_t* retryAfter) {
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 429);
        ASSERT_TRUE(res->has_header("Retry-After"));
        *retryAfter = std::stoll(res->get_header_value("Retry-After"));
        EXPECT_GE(*retryAfter, 1);
        EXPECT_LE(*retryAfter, 2);
        // With exceptions off, a body that is not JSON gives a discarded value, which then fails
        // the object check.
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << res->body;
        EXPECT_EQ(body["result"]["status"], static_cast<int>(Code::RateLimited));
        EXPECT_FALSE(body["result"]["message"].get<std::string>().empty());
    }
    // Sleeps 100 ms longer than told, so 1 becomes 1.1 s and the retry does not land right on the
    // edge.
    static void Wait(int64_t seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 1000 + 100));
    }
    // Asks for both HTTP 200 and envelope status 0; a failed connection or an unreadable body
    // counts as not ok.
    static bool Ok(const httplib::Result& res) {
        if (!res || res->status != 200) return false;
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        return body.is_object() && body["result"]["status"] == 0;
    }

    std::string dir;
    int port = 0;
    pid_t child = -1;
    bool up = false;
    std::unique_ptr<httplib::Client> client;
};

TEST_F(RateLimitProgramTest, OverTheLimitIs429UntilRetryAfterHasPassed) {
    auto first = Post(api::Login(Device("rl-1"), LoginProvider::Guest, ""));
    ASSERT_TRUE(Ok(first));
    auto answer = nlohmann::json::parse(first->body);
    std::string token = answer["sessionToken"].get<std::string>();
    // The id may come as JSON text or as a number; both end up as the decimal string that later
    // requests carry.
    const auto& id = answer["user"]["userId"];
    std::string userId = id.is_string() ? id.get<std::string>() : id.dump();
    // Spends the second and last sign-up token. The third try has to follow quickly, since a token
    // returns every second.
    ASSERT_TRUE(Ok(Post(api::Login(Device("rl-2"), LoginProvider::Guest, ""))));

    int64_t wait = 0;
    ExpectLimited(Post(api::Login(Device("rl-3"), LoginProvider::Guest, "")), &wait);
    Wait(wait);
    // The same device tries again: its refused sign-in made no account, so this is still a sign-up
    // and needs a token.
    EXPECT_TRUE(Ok(Post(api::Login(Device("rl-3"), LoginProvider::Guest, ""))))
        << "refilled after Retry-After";

    api::RequestContext me = Device("rl-1");
    me.userId = userId;
    ASSERT_TRUE(Ok(Post(api::SetName(me, "One"), token)));
    ASSERT_TRUE(Ok(Post(api::SetName(me, "Two"), token)));
    ExpectLimited(Post(api::SetName(me, "Three"), token), &wait);
    // Sent before the wait, while the write bucket is still empty, so it passes only because reads
    // are not charged.
    EXPECT_TRUE(Ok(Post(api::GetInbox(me), token))) << "a read is no write";
    Wait(wait);
    EXPECT_TRUE(Ok(Post(api::SetName(me, "Three"), token)));

    auto metrics = client->Get("/metrics");
    ASSERT_TRUE(metrics);
    // One refusal was provoked on each of the two limits. The newline in the search pins the
    // number, so 1 does not match 10. The limit that refused nothing must still be listed, with 0.
    EXPECT_NE(metrics->body.find("quill_rate_limited_total{limit=\"signup-address\"} 1\n"),
              std::string::npos)
        << metrics->body;
    EXPECT_NE(metrics->body.find("quill_rate_limited_total{limit=\"write-address\"} 1\n"),
              std::string::npos);
    EXPECT_NE(metrics->body.find("quill_rate_limited_total{limit=\"login-address\"} 0\n"),
              std::string::npos);
}

}  // namespace
}  // namespace quill::server
