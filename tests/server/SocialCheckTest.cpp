// The production verifier's memory and its cap on calls in flight, against
// a stand-in social network on 127.0.0.1 that counts what it is asked.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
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
        // Friends lookups go through Hold too, so they are counted in the same figures as token
        // checks.
        standIn.Routes().Get("/777/friends",
                             [this](const httplib::Request&, httplib::Response& res) {
                                 Hold();
                                 res.set_content(R"({"data":[]})", "application/json");
                             });
        standIn.Routes().Get(
            "/debug_token", [this](const httplib::Request& req, httplib::Response& res) {
                Hold();
                std::string token = req.get_param_value("input_token");
                // Fails as a network would, with no statement about the token, unlike a forged
                // token, which gets a proper answer saying it is not valid.
                if (token == "down") {
                    res.status = 503;
                    return;
                }
                // Any token starting with "good" is valid, which lets tests make distinct valid
                // tokens such as "good-1". The answer names user 777 whoever was asked about, so
                // checking another id against it must fail.
                bool good = token.rfind("good", 0) == 0;
                // An expiry of 0 stands for a token that never expires; "good-short" ends 30
                // seconds after kNow.
                std::string expires = token == "good-short" ? std::to_string(kNow + 30) : "0";
                res.set_content(std::string(R"({"data":{"app_id":"app1","is_valid":)") +
                                    (good ? "true" : "false") +
                                    R"(,"user_id":"777","expires_at":)" + expires + "}}",
                                "application/json");
            });
        standIn.Start();
    }

    // Counts a call and how many are in flight with it; with a gate, answers
    // only once the test opens it.
    void Hold() {
        ++calls;
        int now = ++inFlight;
        int seen = mostInFlight.load();
        while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
        }
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        if (gated) gate.wait();
        --inFlight;
    }

    // The verifier gets a pointer to the fixture's clock, so moving that clock ages what the
    // verifier remembers.
    FacebookSocialVerifier Verifier(SocialCheckLimits limits = {}) {
        return FacebookSocialVerifier(standIn.Base(), "app1", "s3cret", &clock, limits);
    }

    test::StandIn standIn;
    ManualClock clock{kNow};
    std::atomic<int> calls{0}, inFlight{0}, mostInFlight{0};
    int delayMs = 0;
    bool gated = false;
    // Tests may open the gate themselves and TearDown does so again; a second set_value would
    // throw, hence the once flag.
    void Open() {
        std::call_once(_opened, [&] { open.set_value(); });
    }
    // A failed check must not leave the stand-in's threads at the gate.
    void TearDown() override { Open(); }
    std::once_flag _opened;
    std::promise<void> open;
    // Declared after the promise, because member initializers run in order of declaration.
    std::shared_future<void> gate = open.get_future().share();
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

    // The answer is kept for 600 seconds: at 599 it still comes from memory, and one second later
    // the network is asked again.
    clock.Advance(599);
    EXPECT_TRUE(v.Verify("777", "good").ok());
    EXPECT_EQ(calls, 2);
    clock.Advance(1);
    EXPECT_TRUE(v.Verify("777", "good").ok()) << "a token that never expires is asked again";
    EXPECT_EQ(calls, 3);

    // A token ending sooner than that is remembered until it ends.
    clock.Set(kNow);
    // The shorter of the two times counts: okSeconds would allow 600, but the token ends after 30.
    // At 29 it is still remembered, and at 30 it is asked again.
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
    // Exactly refusedSeconds later the refusal is forgotten, so the bound is exclusive here as
    // well.
    clock.Advance(60);
    EXPECT_EQ(v.Verify("777", "forged").code(), Code::Unauthorized);
    EXPECT_EQ(calls, 2);

    // A network that fails says nothing about the token: asked again next time.
    EXPECT_FALSE(v.Verify("777", "down").ok());
    EXPECT_FALSE(v.Verify("777", "down").ok());
    // Two calls for the forged token and two for the failing network, none of the latter answered
    // from memory.
    EXPECT_EQ(calls, 4);
}

TEST_F(SocialCheckTest, AtMostTheLimitInFlightAndTheOverflowIsBusy) {
    delayMs = 300;
    SocialCheckLimits limits;
    limits.maxInFlight = 3;
    // Far longer than a 300 ms call, so a check that got a place in the queue does not give up
    // while waiting.
    limits.waitMs = 5000;
    auto v = Verifier(limits);
    constexpr int kLogins = 12;
    std::vector<Status> results(kLogins);
    std::vector<std::thread> threads;
    // Each thread brings its own token, since a shared one could be answered from memory and never
    // take a turn.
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
    // A lower bound, not an exact count: a thread that starts late may find a place already free
    // again and succeed too.
    EXPECT_GE(ok, 6) << "three in flight and three waiting for a turn";
    EXPECT_EQ(ok + busy, kLogins);

    // Friends lookups take the same turns.
    calls = 0;
    mostInFlight = 0;
    threads.clear();
    std::atomic<int> fetched{0};
    // Six lookups fill the three turns and the three waiting places exactly, so none may be
    // refused. They share one token and still make six calls, so these answers are not taken from
    // memory.
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] { fetched += v.Friends("777", "good").has_value(); });
    for (auto& t : threads) t.join();
    EXPECT_LE(mostInFlight.load(), 3);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(fetched, 6);
}

TEST_F(SocialCheckTest, AHangingNetworkHoldsThePoolNotTheCallerAndItsAnswerIsKept) {
    gated = true;
    SocialCheckLimits limits;
    limits.maxInFlight = 1;
    limits.waitMs = 5000;
    // The caller stops waiting after 200 ms and is told Unauthorized, while the call itself stays
    // in flight at the gate.
    limits.answerMs = 200;
    auto v = Verifier(limits);
    Status late = v.Verify("777", "good");
    EXPECT_EQ(late.code(), Code::Unauthorized) << late.message();
    EXPECT_EQ(calls, 1) << "the check was asked and is still waiting";
    Open();
    // Queued behind the first check, this one finds its answer remembered.
    EXPECT_TRUE(v.Verify("777", "good").ok());
    EXPECT_EQ(calls, 1) << "the late answer was kept for the next login";
}

TEST_F(SocialCheckTest, WhileTheNetworkHangsOneCheckQueuesAndTheRestAreBusyAtOnce) {
    gated = true;
    SocialCheckLimits limits;
    limits.maxInFlight = 1;
    limits.waitMs = 5000;
    limits.answerMs = 5000;
    auto v = Verifier(limits);
    // Started alone, and the wait below lasts until its call has arrived, so it surely holds the
    // only turn before the other two begin.
    auto first = std::async(std::launch::async, [&] { return v.Verify("777", "good-1"); });
    while (calls.load() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // One of the next two takes the queue's one place, the other is refused
    // at once, before anything is asked.
    auto second = std::async(std::launch::async, [&] { return v.Verify("777", "good-2"); });
    auto third = std::async(std::launch::async, [&] { return v.Verify("777", "good-3"); });
    auto ready = [](std::future<Status>& f) {
        return f.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready;
    };
    // Either of the two may win the queue's place, so the test waits for whichever is refused.
    while (!ready(second) && !ready(third)) {
    }
    // The queued check cannot finish while the gate is closed, so the one that is ready is the
    // refused one.
    std::future<Status>& refused = ready(second) ? second : third;
    std::future<Status>& queued = ready(second) ? third : second;
    EXPECT_EQ(refused.get().code(), Code::RateLimited);
    EXPECT_EQ(calls, 1);
    Open();
    EXPECT_TRUE(first.get().ok());
    EXPECT_TRUE(queued.get().ok());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(mostInFlight.load(), 1);
}

}  // namespace
}  // namespace quill::server
