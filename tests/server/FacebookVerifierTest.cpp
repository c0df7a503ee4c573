// The production verifier asks the token-debug endpoint; a stand-in on
// 127.0.0.1 plays the social network.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "server/auth/FacebookSocialVerifier.h"

namespace quill::server {
namespace {

// Runs a small HTTP server on its own thread for each test. The token that the verifier sends
// picks the answer, so a test chooses a case just by the token it passes to Verify.
class FacebookVerifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The route is set before the server starts to listen, so no request can arrive without
        // it.
        standIn.Get("/debug_token", [this](const httplib::Request& req, httplib::Response& res) {
            // Written on the server's thread. A test reads it after Verify has returned, when the
            // request is over.
            lastAccessToken = req.get_param_value("access_token");
            std::string token = req.get_param_value("input_token");
            if (token == "good")
                res.set_content(R"({"data":{"app_id":"app1","is_valid":true,"user_id":"777"}})",
                                "application/json");
            else if (token == "otherapp")
                res.set_content(R"({"data":{"app_id":"app2","is_valid":true,"user_id":"777"}})",
                                "application/json");
            else if (token == "garbage")
                res.set_content("not json", "text/plain");
            else if (token == "error")
                res.status = 500;
            else
                res.set_content(R"({"data":{"app_id":"app1","is_valid":false,"user_id":"777"}})",
                                "application/json");
        });
        // Binding comes before the thread starts, so the port is known and Base() is right by the
        // time a test runs.
        port = standIn.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { standIn.listen_after_bind(); });
        while (!standIn.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // Stop comes first, as join would otherwise wait forever for the listening loop.
        standIn.stop();
        serving.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }

    httplib::Server standIn;
    std::thread serving;
    int port = 0;
    std::string lastAccessToken;
};

TEST_F(FacebookVerifierTest, TrustsOnlyAValidTokenOfOurAppAndTheClaimedUser) {
    FacebookSocialVerifier verifier(Base(), "app1", "s3cret");
    EXPECT_TRUE(verifier.Verify("777", "good").ok());
    // The verifier proves itself with the app id and the app secret joined by a bar.
    EXPECT_EQ(lastAccessToken, "app1|s3cret");
    // The answer says the token is valid but belongs to user 777, so the claim to be 778 must
    // fail.
    EXPECT_FALSE(verifier.Verify("778", "good").ok()) << "another user's token";
    // In turn: a token of another app, one marked as not valid, an answer that is not JSON and an
    // HTTP error. None of them may count as a yes.
    for (const char* token : {"otherapp", "invalid", "garbage", "error"})
        EXPECT_FALSE(verifier.Verify("777", token).ok()) << token;
}

TEST_F(FacebookVerifierTest, RefusesWhenUnconfiguredOrUnreachable) {
    // The endpoint would accept this token; the empty app id and secret alone must lead to a
    // refusal.
    EXPECT_FALSE(FacebookSocialVerifier(Base(), "", "").Verify("777", "good").ok());
    // Nothing is expected to listen on port 1, so this is the case of a network that cannot be
    // reached.
    EXPECT_FALSE(
        FacebookSocialVerifier("http://127.0.0.1:1", "app1", "s3cret").Verify("777", "good").ok());
}

}  // namespace
}  // namespace quill::server
