// Whose address the rate limits count: the peer, unless a proxy the operator
// trusts names its client.
#include <gtest/gtest.h>
#include <httplib.h>

#include "common/wire/Requests.h"
#include "server/http/ClientAddress.h"
#include "tests/server/ProgramKit.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

TEST(ClientAddressTest, OnlyATrustedPeerNamesTheClient) {
    const std::vector<std::string> proxies = {"127.0.0.1", "10.0.0.2"};
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    } cases[] = {
        {"203.0.113.9", "198.51.100.1", "203.0.113.9"},  // a client's own header is ignored
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "198.51.100.1", "198.51.100.1"},
        // The client may prepend anything; the proxy appends what it saw.
        {"127.0.0.1", "1.2.3.4, 198.51.100.1", "198.51.100.1"},
        {"127.0.0.1", "198.51.100.1, 10.0.0.2", "198.51.100.1"},  // a chain of trusted proxies
        {"127.0.0.1", "2001:db8::7", "2001:db8::7"},
        {"127.0.0.1", "10.0.0.2, 127.0.0.1", "127.0.0.1"},  // nothing but proxies: the peer
        {"127.0.0.1", "evil.example", "127.0.0.1"},
        {"127.0.0.1", "198.51.100.1:443", "127.0.0.1"},
        {"127.0.0.1", " , ", "127.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientAddress(c.peer, c.forwardedFor, proxies), c.client)
            << c.peer << " / " << c.forwardedFor;
    EXPECT_EQ(ClientAddress("127.0.0.1", "198.51.100.1", {}), "127.0.0.1") << "no proxy trusted";
}

// Sign-ups per address behind a proxy on 127.0.0.1: two players behind it
// each have their own budget, and one cannot escape its own by naming others.
class ProxiedLimitTest : public ServerTest {
  protected:
    void Adjust(ServerOptions& o) override {
        ASSERT_TRUE(o.rateLimits.Apply("signup-address=1/3600").ok());
        o.trustedProxies = {"127.0.0.1"};
    }
    int SignUp(const std::string& device, const std::string& forwardedFor) {
        httplib::Client client("127.0.0.1", port);
        httplib::Headers headers{{"X-Forwarded-For", forwardedFor}};
        auto res = client.Post("/User/login", headers,
                               FormOf(api::Login(Device(device), LoginProvider::Guest, "")),
                               "application/x-www-form-urlencoded");
        return res ? res->status : -1;
    }
};

TEST_P(ProxiedLimitTest, EachPlayerBehindTheProxyHasItsOwnBudget) {
    EXPECT_EQ(SignUp("device-a", "198.51.100.1"), 200);
    EXPECT_EQ(SignUp("device-b", "198.51.100.2"), 200) << "another player behind the proxy";
    EXPECT_EQ(SignUp("device-c", "198.51.100.1"), 429) << "the first player's budget is spent";
    // Whatever a client prepends, the proxy's own entry decides.
    EXPECT_EQ(SignUp("device-d", "203.0.113.50, 198.51.100.2"), 429);
}

QUILL_ON_BOTH_BACKENDS(ProxiedLimitTest);

}  // namespace
}  // namespace quill::server::test
