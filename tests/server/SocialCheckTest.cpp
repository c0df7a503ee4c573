// The production verifier's memory and its cap on calls in flight, against
// a stand-in social network on 127.0.0.1 that counts what it is asked.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "server/auth/FacebookSocialVerifier.h"
#include "tests/server/StandIn.h"

namespace quill::server {
namespace {

constexpr int64_t kNow = 1767225600;

class SocialCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Enough threads that the stand-in never hides a verifier over its cap.
        standIn.Routes().new_task_queue = [] { return new httplib::ThreadPool(32); };
        standIn.Routes().Get("/777/friends",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 Hold();
                                 res.set_content(R"({"data":[]})", "application/json");
                             });
        standIn.Routes().Get(
            "/debug_token", [this](const httplib::Request& req, httplib::Response& res) {
                Hold();
                std::string token = req.get_param_value("input_token");
                if (token == "down") {
                    res.status = 503;
                    return;
                }
                bool good = token.rfind("good", 0) == 0;
                std::string expires = token == "good-short" ? std::to_string(kNow + 30) : "0";
                res.set_content(std::string(R"({"data":{"app_id":"app1","is_valid":)") +
                                    (good ? "true" : "false") +
                                    R"(,"user_id":"777","expires_at":)" + expires + "}}",
                                "application/json");
            });
        standIn.Start();
    }

    // Counts a call and how many are in flight with it.
    void Hold() {
        ++calls;
        int now = ++inFlight;
        int seen = mostInFlight.load();
        while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
        }
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        --inFlight;
    }

    FacebookSocialVerifier Verifier(SocialCheckLimits limits = {}) {
        return FacebookSocialVerifier(standIn.Base(), "app1", "s3cret", &clock, limits);
    }

    test::StandIn standIn;
    ManualClock clock{kNow};
    std::atomic<int> calls{0}, inFlight{0}, mostInFlight{0};
    int delayMs = 0;
};

TEST_F(SocialCheckTest, AGoodTokenIsAskedOnceForItsLifetime) {
    SocialCheckLimits limits;
    limits.okSeconds = 600;
    auto v = Verifier(limits);
    EXPECT_TRUE(v.Verify("777", "good").ok());
    EXPECT_TRUE(v.Verify("777", "good").ok());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(v.Verify("778", "good").code(), Code::Unauthorized)
        << "remembered for its own id only";
    EXPECT_EQ(calls, 2);

    clock.Advance(599);
    EXPECT_TRUE(v.Verify("777", "good").ok());
    EXPECT_EQ(calls, 2);
    clock.Advance(1);
    EXPECT_TRUE(v.Verify("777", "good").ok()) << "a token that never expires is asked again";
    EXPECT_EQ(calls, 3);

    // A token ending sooner than that is remembered until it ends.
    clock.Set(kNow);
    EXPECT_TRUE(v.Verify("777", "good-short").ok());
    clock.Set(kNow + 29);
    EXPECT_TRUE(v.Verify("777", "good-short").ok());
    EXPECT_EQ(calls, 4);
    clock.Set(kNow + 30);
    EXPECT_TRUE(v.Verify("777", "good-short").ok());
    EXPECT_EQ(calls, 5);
}

TEST_F(SocialCheckTest, AForgedTokenIsRefusedAndRememberedBriefly) {
    SocialCheckLimits limits;
    limits.refusedSeconds = 60;
    auto v = Verifier(limits);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v.Verify("777", "forged").code(), Code::Unauthorized);
    EXPECT_EQ(calls, 1);
    clock.Advance(60);
    EXPECT_EQ(v.Verify("777", "forged").code(), Code::Unauthorized);
    EXPECT_EQ(calls, 2);

    // A network that fails says nothing about the token: asked again next time.
    EXPECT_FALSE(v.Verify("777", "down").ok());
    EXPECT_FALSE(v.Verify("777", "down").ok());
    EXPECT_EQ(calls, 4);
}

TEST_F(SocialCheckTest, AtMostTheLimitInFlightAndTheOverflowIsBusy) {
    delayMs = 300;
    SocialCheckLimits limits;
    limits.maxInFlight = 3;
    limits.waitMs = 5000;
    auto v = Verifier(limits);
    constexpr int kLogins = 12;
    std::vector<Status> results(kLogins);
    std::vector<std::thread> threads;
    for (int i = 0; i < kLogins; ++i)
        threads.emplace_back([&, i] { results[i] = v.Verify("777", "good-" + std::to_string(i)); });
    for (auto& t : threads) t.join();

    EXPECT_LE(mostInFlight.load(), 3);
    int ok = 0, busy = 0;
    for (const Status& s : results) {
        if (s.ok())
            ++ok;
        else
            EXPECT_EQ(s.code(), Code::RateLimited) << s.message();
        busy += s.code() == Code::RateLimited;
    }
    EXPECT_EQ(calls, ok) << "a busy check never reached the network";
    EXPECT_GE(ok, 6) << "three in flight and three waiting for a turn";
    EXPECT_EQ(ok + busy, kLogins);

    // Friends lookups take the same turns.
    calls = 0;
    mostInFlight = 0;
    threads.clear();
    std::atomic<int> fetched{0};
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] { fetched += v.Friends("777", "good").has_value(); });
    for (auto& t : threads) t.join();
    EXPECT_LE(mostInFlight.load(), 3);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(fetched, 6);
}

}  // namespace
}  // namespace quill::server
