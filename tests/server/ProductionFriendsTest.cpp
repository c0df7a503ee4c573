// Without --dev, friends come from the social network's friends endpoint (a
// stand-in on 127.0.0.1 here): only those who play here, only what the
// network said at the latest successful login (stored, so every server process
// sees it), and a failed lookup keeps the list stored before.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>

#include "game/net/Answers.h"
#include "server/app/ServerApp.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/StandIn.h"

namespace quill::server::test {
namespace {

class ProductionFriendsTest : public ServerTest {
  protected:
    void SetUp() override {
        standIn.Routes().Get(
            "/debug_token", [](const httplib::Request& req, httplib::Response& res) {
                // The user id is whatever follows the nine characters of "token-of-", so
                // "token-of-100" belongs to user 100. A token of another form still counts as
                // valid but has an empty user id.
                std::string token = req.get_param_value("input_token");
                std::string user = token.rfind("token-of-", 0) == 0 ? token.substr(9) : "";
                res.set_content(R"({"data":{"app_id":"quill-app","is_valid":true,"user_id":")" +
                                    user + R"("}})",
                                "application/json");
            });
        standIn.Routes().Get(R"(/(\w+)/friends)", [this](const httplib::Request& req,
                                                         httplib::Response& res) {
            std::string id = req.matches[1];
            // A request with another user's token or other fields gets a 400, so a server that
            // asks wrongly gets no friends and the tests notice.
            if (req.get_param_value("access_token") != "token-of-" + id ||
                req.get_param_value("fields") != "id,name") {
                res.status = 400;
                return;
            }
            // User 400 can log in, since the token check still passes, but the friends lookup
            // always fails. The flag makes it fail for everybody.
            if (id == "400" || friendsDown) {
                res.status = 500;
                return;
            }
            // An empty list is a successful lookup, unlike the 500 above.
            if (id != "100") return res.set_content(R"({"data":[]})", "application/json");
            std::string base = "http://127.0.0.1:" + std::to_string(standInPort);
            std::string query = "/100/friends?access_token=token-of-100&fields=id,name&after=";
            std::string after = req.get_param_value("after");
            // User 100 has three pages: first 200 and 999, then 300, then 400. A server that stops
            // at the foreign host name ends with 200, 999 and 300, and 400 shows up only if it
            // follows that link.
            if (after.empty())
                res.set_content(
                    R"({"data":[{"id":"200","name":"Bea"},{"id":"999","name":"No account"}],)"
                    R"("paging":{"next":")" +
                        base + query + R"(p2"}})",
                    "application/json");
            else if (after == "p2")
                // The next page is on another host name: it must not be followed.
                res.set_content(
                    R"({"data":[{"id":"300","name":"Cy"}],"paging":{"next":"http://localhost:)" +
                        std::to_string(standInPort) + query + R"(p3"}})",
                    "application/json");
            else
                res.set_content(R"({"data":[{"id":"400","name":"Dee"}]})", "application/json");
        });
        standIn.Start();
        standInPort = standIn.Port();
        ServerTest::SetUp();
    }
    void TearDown() override {
        ServerTest::TearDown();
        standIn.Stop();
    }
    void Adjust(ServerOptions& o) override {
        o.dev = false;
        o.facebookGraphUrl = "http://127.0.0.1:" + std::to_string(standInPort);
        std::ofstream(o.secrets + ".prod")
            << R"({"facebookAppId":"quill-app","facebookAppSecret":"app-secret"})";
        o.secrets += ".prod";
    }
    Reply Login(const std::string& id) {
        return LoginFacebook("device-" + id, id, "token-of-" + id);
    }
    Player Signed(const Reply& login, const std::string& id) {
        Player p;
        p.userId = login.User().userId;
        // A login without a session token gives an empty one here instead of failing.
        p.token = login.answer.Read<std::string>("sessionToken").value_or("");
        // This has to be the device name that Login builds from the same id.
        p.ctx = Device("device-" + id);
        p.ctx.userId = p.userId;
        return p;
    }
    // Keyed by id, so the order of the friends in the answer does not matter to a comparison. The
    // answer must hold a friends list, as this does not check for one.
    static std::map<std::string, bool> Friends(const Reply& login) {
        std::map<std::string, bool> out;  // facebook id -> canGift
        for (const auto& f : login.body["friends"]) out[f["facebookId"]] = f["canGift"].get<bool>();
        return out;
    }

    // A second server on this test's database, as another process would be.
    struct Other {
        std::unique_ptr<ServerApp> app;
        std::thread serving;
        // Stop lets Serve return, and only then can the join finish. Without the join, destroying
        // a running std::thread would end the whole test program.
        ~Other() {
            if (!app) return;
            app->Stop();
            if (serving.joinable()) serving.join();
        }
    };
    std::unique_ptr<Other> StartOther() {
        auto other = std::make_unique<Other>();
        // Both servers read the same clock object, so they agree on the time even when a test
        // moves it.
        auto created = ServerApp::Create(options, &clock);
        EXPECT_TRUE(created.ok()) << created.status().message();
        // The caller gets an Other without an app and has to check for that before using it.
        if (!created.ok()) return other;
        other->app = std::move(*created);
        ServerApp* a = other->app.get();
        other->serving = std::thread([a] { a->Serve(); });
        // Up to 200 probes with 5 ms between them, so about a second of pauses. Running out of
        // tries is not reported here and shows up as a failed request in the test.
        for (int i = 0; i < 200; ++i) {
            httplib::Client probe("127.0.0.1", a->Port());
            if (probe.Get("/healthz")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return other;
    }

    StandIn standIn;
    std::atomic<bool> friendsDown{false};
    int standInPort = 0;
};

TEST_P(ProductionFriendsTest, FriendsAreTheNetworksFriendsWhoPlayHere) {
    for (const char* id : {"200", "300", "400"}) ASSERT_TRUE(Login(id).Ok()) << id;
    Reply ann = Login("100");
    ASSERT_TRUE(ann.Ok()) << ann.text;
    EXPECT_EQ(Friends(ann), (std::map<std::string, bool>{{"200", true}, {"300", true}}))
        << "999 has no account; 400 is behind a link to another host\n"
        << ann.body["friends"].dump();
    // No development pictures here: the game asks the social service.
    EXPECT_FALSE(ann.answer.Has("pictureUrl"));
    // A missing member and an empty one both pass.
    for (const auto& f : ann.body["friends"]) EXPECT_EQ(f.value("pictureUrl", ""), "");

    Player p = Signed(ann, "100");
    EXPECT_TRUE(Send(api::SendGift(p.ctx, "200"), p).Ok());
    EXPECT_EQ(Send(api::SendGift(p.ctx, "400"), p).Status(), static_cast<int>(Code::NotFound))
        << "400 plays here but is not a friend";
    // The gift above used up today's chance for 200 only, so 200 stays in the list with canGift
    // false.
    EXPECT_EQ(Friends(Login("100")), (std::map<std::string, bool>{{"200", false}, {"300", true}}));
}

TEST_P(ProductionFriendsTest, AFailedLookupMeansNoFriendsAndKeepsTheTokenOutOfTheLog) {
    ASSERT_TRUE(Login("100").Ok());
    // Only the login of 400 is captured, so the log lines looked at below come from that one
    // failed lookup.
    testing::internal::CaptureStderr();
    Reply dee = Login("400");
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(dee.Ok()) << dee.text;
    ASSERT_TRUE(dee.body.contains("friends"));
    EXPECT_TRUE(dee.body["friends"].empty());
    EXPECT_NE(log.find("friends of 400"), std::string::npos) << log;
    EXPECT_EQ(log.find("token-of-400"), std::string::npos) << log;
    Player p = Signed(dee, "400");
    // 100 has an account, so the refusal comes from the empty friends list and not from an unknown
    // player.
    EXPECT_EQ(Send(api::SendGift(p.ctx, "100"), p).Status(), static_cast<int>(Code::NotFound));
}

TEST_P(ProductionFriendsTest, AGiftIsCheckedAgainstTheStoredListOnAnotherServer) {
    for (const char* id : {"200", "300", "400"}) ASSERT_TRUE(Login(id).Ok()) << id;
    Reply ann = Login("100");
    ASSERT_TRUE(ann.Ok()) << ann.text;
    Player p = Signed(ann, "100");

    auto other = StartOther();
    ASSERT_TRUE(other->app);
    int otherPort = other->app->Port();
    EXPECT_TRUE(Send(api::SendGift(p.ctx, "200"), p, otherPort).Ok())
        << "the login was served by the first server";
    EXPECT_EQ(Send(api::SendGift(p.ctx, "400"), p, otherPort).Status(),
              static_cast<int>(Code::NotFound));

    // A failed lookup on the other server keeps the stored list.
    friendsDown = true;
    // The lookup now answers 500, yet both stored friends are listed. 200 can no longer get a gift
    // because of the one sent through the second server.
    Reply again = LoginFacebook("device-100", "100", "token-of-100");
    ASSERT_TRUE(again.Ok()) << again.text;
    EXPECT_EQ(Friends(again), (std::map<std::string, bool>{{"200", false}, {"300", true}}));
    EXPECT_TRUE(Send(api::SendGift(p.ctx, "300"), p, otherPort).Ok());
}

TEST_P(ProductionFriendsTest, TheFriendsRankingHoldsTheStoredFriendsAndThePlayer) {
    for (const char* id : {"200", "300", "400"}) ASSERT_TRUE(Login(id).Ok()) << id;
    Reply ann = Login("100");
    ASSERT_TRUE(ann.Ok()) << ann.text;
    Player p = Signed(ann, "100");
    Player guest = ServerTest::Login("guest-device");

    const int tournament = app->Content().tournament.CurrentId(clock.Now());
    Status s = app->Store().Run([&](StoreTx& tx) -> Status {
        int64_t score = 10;
        // The scores are 10, 20, 30 and 40 in this order, and the guest gets 99. A ranking of all
        // players would therefore start with the guest and 400, while the friends ranking has to
        // be 300, 200, 100.
        for (const char* id : {"100", "200", "300", "400"}) {
            auto a = tx.FindSocial(id);
            QUILL_TRY(a);
            // The account is used without a check for an empty result, which relies on all four
            // having logged in above.
            QUILL_TRY(tx.SaveEntry({tournament, (*a)->id, score, {{score, 1}}, 1, 0, 0}));
            score += 10;
        }
        return tx.SaveEntry({tournament, guest.Id(), 99, {{99, 1}}, 1, 0, 0});
    });
    ASSERT_TRUE(s.ok()) << s.message();

    auto page = api::ReadFriendsRank(Send(api::GetFriendsRank(p.ctx, tournament, 0), p).answer);
    ASSERT_TRUE(page.has_value());
    std::vector<std::string> ids;
    for (const auto& u : page->rankUsers) ids.push_back(u.facebookId);
    EXPECT_EQ(ids, (std::vector<std::string>{"300", "200", "100"}))
        << "400 plays here but is not a friend";
    EXPECT_EQ(page->rankMax, 3);
}

QUILL_ON_BOTH_BACKENDS(ProductionFriendsTest);

}  // namespace
}  // namespace quill::server::test
