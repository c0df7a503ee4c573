// The front's rate limits on a server with low ones: sign-ups per address
// (only a new account counts), sign-ins per claimed id, writes per account.
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Runs the harness server with three low limits and checks what each of them counts. Adjust puts
// the limits into the server's options; each test then spends one bucket, expects the next request
// to be refused with 429, and sends a similar request that must still pass.
constexpr int kLimited = static_cast<int>(Code::RateLimited);

class RateLimitTest : public ServerTest {
  protected:
    // The hour-long periods keep refills out of the tests: at 3/3600 a token takes 1200 s to
    // return, so the counts hold however slowly a test runs.
    void Adjust(ServerOptions& o) override {
        for (const char* limit :
             {"signup-address=2/3600", "login-account=3/3600", "write-account=3/3600"})
            ASSERT_TRUE(o.rateLimits.Apply(limit).ok()) << limit;
    }
};

TEST_P(RateLimitTest, SignUpsPerAddressCountOnlyNewAccounts) {
    Player a = Login("device-a");
    Login("device-b");
    Reply third = Send(api::Login(Device("device-c"), LoginProvider::Guest, ""), "");
    EXPECT_EQ(third.http, 429) << third.text;
    EXPECT_EQ(third.Status(), kLimited);
    EXPECT_FALSE(LedgerHas("new:3")) << "no account was made";

    // The bucket is already empty, so the refusal shows that guest and social sign-ups draw on the
    // same one.
    EXPECT_EQ(LoginFacebook("device-d", "4242").http, 429) << "a new social account is a sign-up";
    Reply known = Send(api::Login(a.ctx, LoginProvider::Guest, ""), "");
    EXPECT_TRUE(known.Ok()) << "an existing account signs in: " << known.text;
    Reply linked = LoginFacebook("device-a", "4343");
    EXPECT_TRUE(linked.Ok()) << "a guest taking a social id is no new account: " << linked.text;
    EXPECT_EQ(linked.User().userId, a.userId);
}

TEST_P(RateLimitTest, SignInsPerClaimedId) {
    Player x = Login("device-x");
    // The helper's login above was the first of three, so these two use up the rest.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Send(api::Login(x.ctx, LoginProvider::Guest, ""), "").Ok());
    EXPECT_EQ(Send(api::Login(x.ctx, LoginProvider::Guest, ""), "").http, 429);
    EXPECT_FALSE(Login("device-y").userId.empty()) << "another device signs in";

    // A social id is counted by the id, whatever device or token it comes with.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(LoginFacebook("fb-device-" + std::to_string(i), "777", "forged").http, 429) << i;
    EXPECT_EQ(LoginFacebook("fb-device-9", "777", "forged").http, 429);
}

TEST_P(RateLimitTest, WritesPerAccountButNotReads) {
    Player p = Login("device-w");
    Player q = Login("device-q");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Send(api::SetName(p.ctx, "Name" + std::to_string(i)), p).Ok()) << i;
    Reply over = Send(api::SetName(p.ctx, "Over"), p);
    EXPECT_EQ(over.http, 429);
    EXPECT_EQ(over.Status(), kLimited);
    EXPECT_EQ(Account(p.Id()).name, "Name2") << "the refused write changed nothing";
    EXPECT_TRUE(Send(api::GetInbox(p.ctx), p).Ok()) << "reads are not limited";
    // Comes from the same address as the refused write, so the limit must be counting by account.
    EXPECT_TRUE(Send(api::SetName(q.ctx, "Other"), q).Ok()) << "another account writes on";
}

QUILL_ON_BOTH_BACKENDS(RateLimitTest);

}  // namespace
}  // namespace quill::server::test
