// A production server whose social network answers slowly: logins with the
// same token cost one call, and past the cap on checks in flight a login is
// answered 429 instead of holding another request thread on the network.
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <vector>

#include "tests/server/ServerHarness.h"
#include "tests/server/StandIn.h"

namespace quill::server::test {
namespace {

class SocialBusyTest : public ServerTest {
  protected:
    void SetUp() override {
        standIn.Routes().new_task_queue = [] { return new httplib::ThreadPool(16); };
        standIn.Routes().Get(
            "/debug_token", [this](const httplib::Request& req, httplib::Response& res) {
                ++calls;
                int now = ++inFlight;
                int seen = mostInFlight.load();
                // Raises the peak without losing a higher value from another thread. A failed
                // exchange reloads seen: with now 3 and seen 1, if another thread has just stored
                // 2, the loop retries against 2; if it stored 3, the loop ends.
                while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                if (hang) gate.wait();
                // Counted down before the answer is sent, so a call that this answer sets free is
                // not counted as overlapping with it.
                --inFlight;
                // "token-of-<id>" is that id's real token.
                std::string token = req.get_param_value("input_token");
                // The prefix is nine characters long, so "token-of-501" yields "501". A token
                // without it, such as "forged", yields an empty user and is answered as not valid.
                std::string user = token.rfind("token-of-", 0) == 0 ? token.substr(9) : "";
                res.set_content(R"({"data":{"app_id":"quill-app","is_valid":)" +
                                    std::string(user.empty() ? "false" : "true") +
                                    R"(,"user_id":")" + user + R"("}})",
                                "application/json");
            });
        standIn.Routes().Get(R"(/([0-9]+)/friends)",
                             [](const httplib::Request&, httplib::Response& res) {
                                 res.set_content(R"({"data":[]})", "application/json");
                             });
        standIn.Start();
        standInPort = standIn.Port();
        ServerTest::SetUp();
    }
    void TearDown() override {
        Open();
        ServerTest::TearDown();
        standIn.Stop();
    }
    // Cuts the checks in flight to one, so that a handful of logins overflows it, while 16 request
    // threads leave room for other work.
    void Adjust(ServerOptions& o) override {
        o.dev = false;
        o.socialChecks = 1;
        o.threads = 16;
        o.facebookGraphUrl = "http://127.0.0.1:" + std::to_string(standInPort);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the options are pointed at it.
        std::ofstream(o.secrets + ".prod")
            << R"({"facebookAppId":"quill-app","facebookAppSecret":"app-secret"})";
        o.secrets += ".prod";
    }
    struct Answer {
        int http = 0;  // 0: no answer
        // Stays -1 when the body has no readable status, which keeps that apart from 0, the status
        // of a successful login.
        int status = -1;
        std::string retryAfter, body;
    };
    // Posts the form by hand so the HTTP status and the Retry-After header can be read next to the
    // status inside the body. It hides the harness's own Login, which must be called with its
    // class name.
    Answer Login(const std::string& device, const std::string& id, const std::string& token) {
        api::RequestContext ctx = Device(device);
        ctx.facebookToken = token;
        std::string form = "params=";
        // In a form body a bare '+' is read as a space, so the characters '+', '/' and '=' are
        // percent-encoded to arrive unchanged.
        for (char c : api::Login(ctx, LoginProvider::Facebook, id, "").Params())
            form += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30);
        auto res = client.Post("/User/login", form, "application/x-www-form-urlencoded");
        Answer out;
        if (!res) return out;
        out.http = res->status;
        out.body = res->body;
        out.retryAfter = res->get_header_value("Retry-After");
        // With exceptions off, bad text gives a discarded value that is not an object, so the
        // status is left at -1.
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        if (body.is_object() && body["result"]["status"].is_number_integer())
            out.status = body["result"]["status"].get<int>();
        return out;
    }

    StandIn standIn;
    int standInPort = 0;
    int delayMs = 0;
    std::atomic<int> calls{0}, inFlight{0}, mostInFlight{0};
    // While hang is set the social network answers only once the gate opens.
    std::atomic<bool> hang{false};
    // Setting a promise twice throws, and both a test and TearDown call this, so only the first
    // call sets it.
    void Open() {
        std::call_once(_opened, [&] { _open.set_value(); });
    }
    std::once_flag _opened;
    std::promise<void> _open;
    // Members are initialized in the order they are declared, so the promise has to stand above
    // the future taken from it. The future is shared because several handlers may wait on it.
    std::shared_future<void> gate = _open.get_future().share();
};

TEST_P(SocialBusyTest, RepeatedTokensAreRememberedAndTheOverflowIs429) {
    for (int i = 0; i < 2; ++i) {
        Answer good = Login("busy-device", "501", "token-of-501");
        EXPECT_EQ(good.status, 0) << good.body;
        Answer forged = Login("busy-device-2", "502", "forged");
        EXPECT_EQ(forged.status, static_cast<int>(Code::Unauthorized)) << forged.body;
    }
    // Four logins used two tokens, so the refusal of the forged one must have been remembered as
    // well.
    EXPECT_EQ(calls, 2) << "one call per token";

    delayMs = 400;
    constexpr int kLogins = 6;
    std::vector<Answer> results(kLogins);
    std::vector<std::thread> threads;
    for (int i = 0; i < kLogins; ++i)
        threads.emplace_back([&, i] {
            std::string id = std::to_string(600 + i);
            results[i] = Login("busy-" + id, id, "token-of-" + id);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(mostInFlight.load(), 1);
    int busy = 0;
    for (const Answer& a : results) {
        if (a.http == 429) {
            ++busy;
            EXPECT_EQ(a.retryAfter, "1");
            EXPECT_EQ(a.status, static_cast<int>(Code::RateLimited));
        } else {
            EXPECT_EQ(a.status, 0) << a.body;
        }
    }
    EXPECT_GE(busy, 1) << "more logins than the cap and its queue";
    // The count still includes the two calls from the first part: if 4 of the 6 logins were busy,
    // it must be 2 + 6 - 4 = 4.
    EXPECT_EQ(calls, 2 + kLogins - busy) << "a busy login never reached the network";
}

TEST_P(SocialBusyTest, OtherRequestsAreAnsweredWhileTheSocialNetworkHangs) {
    hang = true;
    std::vector<std::future<Answer>> logins;
    for (int i = 0; i < 3; ++i)
        logins.push_back(std::async(std::launch::async, [&, i] {
            std::string id = std::to_string(700 + i);
            return Login("hang-" + id, id, "token-of-" + id);
        }));
    // One check in flight, one queued behind it, the third refused at once.
    std::vector<Answer> done;
    // The gate is closed, so only a refused login can finish here. A future becomes invalid once
    // its value is taken, which is why valid() is asked before waiting on it.
    while (done.empty())
        for (auto& f : logins)
            if (f.valid() && f.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready)
                done.push_back(f.get());
    EXPECT_EQ(done[0].http, 429) << done[0].body;

    Player guest = ServerTest::Login("guest-while-hanging");
    EXPECT_FALSE(guest.token.empty());
    Reply update = Send(api::CheckUpdate(guest.ctx), "");
    EXPECT_TRUE(update.Ok()) << update.text;
    Reply inbox = Send(api::GetInbox(guest.ctx), guest);
    EXPECT_TRUE(inbox.Ok()) << inbox.text;
    // The queued login is still waiting for its turn and has not reached the network.
    EXPECT_EQ(calls, 1);

    Open();
    for (auto& f : logins)
        if (f.valid()) done.push_back(f.get());
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[1].status, 0) << done[1].body;
    EXPECT_EQ(done[2].status, 0) << done[2].body;
    EXPECT_EQ(mostInFlight.load(), 1);
    // The first and the queued login each made one call, one after the other; the refused one made
    // none.
    EXPECT_EQ(calls, 2);
}

QUILL_ON_BOTH_BACKENDS(SocialBusyTest);

}  // namespace
}  // namespace quill::server::test
