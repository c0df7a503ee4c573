// Token buckets on a clock the test moves by hand, and the command-line form
// of the limits.
#include <gtest/gtest.h>

#include "server/app/ServerOptions.h"
#include "server/http/RateLimiter.h"
#include "server/http/RequestLimits.h"

namespace quill::server {
namespace {

// Tests the limiter without sleeping, by handing Take the time in milliseconds. Take answers 0
// when it grants the request and otherwise the whole seconds to wait. The first tests follow
// single buckets through spending, refilling and the limit on stored keys. The last one reads
// limits from their command-line text, first directly and then through the server's options.
TEST(RateLimiterTest, SpendsTheBurstThenRefillsAtTheRate) {
    RateLimiter limiter({3, 60});  // one token back every 20 s
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", 0), 0) << i;
    EXPECT_EQ(limiter.Take("a", 0), 20);
    EXPECT_EQ(limiter.Take("a", 19'000), 1) << "rounded up: never told to come back too early";
    EXPECT_EQ(limiter.Take("a", 20'000), 0);
    EXPECT_EQ(limiter.Take("a", 20'000), 20) << "a refused take spends nothing";
    EXPECT_EQ(limiter.Take("b", 20'000), 0) << "keys are counted apart";

    // A long pause gives back the burst, never more.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(limiter.Take("a", 10'000'000), 0) << i;
    // The fourth take fails because the long pause filled the bucket only up to its burst of 3.
    EXPECT_GT(limiter.Take("a", 10'000'000), 0);
    // The clock going back hands out nothing.
    EXPECT_GT(limiter.Take("a", 0), 0);
}

// A burst of 0 means no limit. Such a limiter keeps no bucket at all, so it costs no memory
// however many keys it meets.
TEST(RateLimiterTest, UnlimitedWhenTheBurstIsZero) {
    RateLimiter limiter({0, 60});
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(limiter.Take("a", 0), 0);
    EXPECT_EQ(limiter.Keys(), 0u);
}

TEST(RateLimiterTest, MemoryIsBoundedAndADrainedKeyIsNotForgiven) {
    // The second argument caps the number of stored keys. At 2/60 a token returns every 30 s.
    RateLimiter limiter({2, 60}, 4);
    ASSERT_EQ(limiter.Take("hot", 0), 0);
    ASSERT_EQ(limiter.Take("hot", 0), 0);
    for (const char* k : {"k1", "k2", "k3"}) ASSERT_EQ(limiter.Take(k, 0), 0);
    ASSERT_EQ(limiter.Keys(), 4u);
    // 40 s on the k buckets are full again; "hot" has 1.33 tokens.
    ASSERT_EQ(limiter.Take("k4", 40'000), 0);
    EXPECT_EQ(limiter.Keys(), 2u) << "the refilled buckets went, the drained one stayed";
    // The 1.33 tokens allow one take and leave 0.33, so the next is refused. Had "hot" been
    // forgotten, it would have started again with 2 and both would pass.
    EXPECT_EQ(limiter.Take("hot", 40'000), 0);
    EXPECT_GT(limiter.Take("hot", 40'000), 0) << "its debt survived the sweep";

    // Every bucket drained: the longest unused go first.
    RateLimiter busy({1, 60}, 10);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(busy.Take("k" + std::to_string(i), 0), 0);
    ASSERT_EQ(busy.Take("new", 0), 0);
    EXPECT_LE(busy.Keys(), 10u);
    EXPECT_GT(busy.Take("k9", 0), 0) << "a recent key is still counted";
    // Granting this take means k0 was given a fresh bucket, because its old one was empty.
    EXPECT_EQ(busy.Take("k0", 0), 0) << "the oldest was forgotten";
}

TEST(RateLimitsTest, ReadsTheCommandLineForm) {
    RateLimits limits;
    ASSERT_TRUE(limits.Apply("signup-address=5/60").ok());
    EXPECT_EQ(limits[LimitKind::SignUpAddress].burst, 5);
    EXPECT_EQ(limits[LimitKind::SignUpAddress].periodSeconds, 60);
    // Applied to the same object as the line before: each call changes only the limit it names,
    // while a bare "off" turns off all of them.
    ASSERT_TRUE(limits.Apply("write-account=off").ok());
    EXPECT_FALSE(limits[LimitKind::WriteAccount].On());
    EXPECT_TRUE(limits[LimitKind::LoginAddress].On()) << "the others keep their defaults";
    ASSERT_TRUE(limits.Apply("off").ok());
    for (const RateLimit& l : limits.limits) EXPECT_FALSE(l.On());

    // Each text is tried on a fresh object. A burst of 0 is refused here although the limiter
    // takes it as unlimited; "off" is the way to ask for that.
    for (const char* bad : {"", "signup-address", "signup-address=", "signup-address=5",
                            "signup-address=5/", "signup-address=0/60", "signup-address=5/0",
                            "signup-address=-1/60", "sign-ups=5/60", "write-account=5/60/2"})
        EXPECT_FALSE(RateLimits().Apply(bad).ok()) << bad;

    // The option may be repeated, and each use adds to the ones before it.
    auto o = ServerOptions::Parse({"--rate-limit", "login-account=4/10", "--rate-limit",
                                   "write-address=off", "--social-checks", "3"});
    ASSERT_TRUE(o.ok()) << o.status().message();
    EXPECT_EQ(o->rateLimits[LimitKind::LoginAccount].burst, 4);
    EXPECT_FALSE(o->rateLimits[LimitKind::WriteAddress].On());
    EXPECT_EQ(o->socialChecks, 3);
    EXPECT_FALSE(ServerOptions::Parse({"--rate-limit", "lots"}).ok());
    EXPECT_FALSE(ServerOptions::Parse({"--social-checks", "0"}).ok());
}

}  // namespace
}  // namespace quill::server
