// Without --dev the server checks Facebook tokens with the social network's
// token-debug endpoint (a stand-in on 127.0.0.1 here) and refuses the
// development tokens.
#include <httplib.h>

#include <fstream>

#include "tests/server/ServerHarness.h"
#include "tests/server/StandIn.h"

namespace quill::server::test {
namespace {

class ProductionLoginTest : public ServerTest {
  protected:
    void SetUp() override {
        standIn.Routes().Get(
            "/debug_token", [](const httplib::Request& req, httplib::Response& res) {
                // The access token is the app id and the secret joined by a bar, as written by
                // Adjust. A server that sends other credentials is told the token is invalid, and
                // the first login below fails.
                bool ok = req.get_param_value("input_token") == "real-token-of-555" &&
                          req.get_param_value("access_token") == "quill-app|app-secret";
                res.set_content(
                    ok ? R"({"data":{"app_id":"quill-app","is_valid":true,"user_id":"555"}})"
                       : R"({"data":{"is_valid":false}})",
                    "application/json");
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

    StandIn standIn;
    int standInPort = 0;
};

TEST_P(ProductionLoginTest, RealTokensPassAndDevelopmentTokensDoNot) {
    Reply real = LoginFacebook("prod-device", "555", "real-token-of-555");
    ASSERT_TRUE(real.Ok()) << real.text;
    EXPECT_TRUE(real.answer.Has("friends"));
    // The token is valid but belongs to 555, so claiming to be 556 with it is refused.
    EXPECT_EQ(LoginFacebook("prod-device", "556", "real-token-of-555").Status(),
              static_cast<int>(Code::Unauthorized));
    EXPECT_EQ(LoginFacebook("prod-device", "555").Status(), static_cast<int>(Code::Unauthorized))
        << "a development token is refused without --dev";
}

QUILL_ON_BOTH_BACKENDS(ProductionLoginTest);

}  // namespace
}  // namespace quill::server::test
