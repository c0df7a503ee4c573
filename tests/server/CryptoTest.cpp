/*
 * Checks the signature, encoding, hash and time helpers by known answers and by input they must
 * refuse. Signatures are made with fresh test keys, while hashes and times are compared with fixed
 * text. The cases share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/util/Crypto.h"
#include "server/core/TimeText.h"
#include "tests/server/StoreKeys.h"

namespace quill::server {
namespace {

TEST(CryptoTest, RsaSha1VerifiesWithEitherKeyFormAndOnlyTheSignedText) {
    test::StoreKey key = test::StoreKey::Make(), other = test::StoreKey::Make();
    // Sign gives base64 but RsaSha1Verify takes the raw bytes, so the signature is decoded first.
    std::string sig = *Base64Decode(key.Sign("purchase"));
    for (const std::string& form : {key.PublicPem(), key.PublicDerBase64()}) {
        EXPECT_TRUE(RsaSha1Verify(form, "purchase", sig));
        EXPECT_FALSE(RsaSha1Verify(form, "purchasE", sig));
        // A signature one byte short must fail, not be padded.
        EXPECT_FALSE(RsaSha1Verify(form, "purchase", sig.substr(1)));
    }
    EXPECT_FALSE(RsaSha1Verify(other.PublicPem(), "purchase", sig));
    // Unreadable keys give false, like a wrong signature, and do not throw.
    for (const char* bad :
         {"", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", "AAAA", "not base64"})
        EXPECT_FALSE(RsaSha1Verify(bad, "purchase", sig));
}

TEST(CryptoTest, Base64RoundTripsAndDecodesStrictly) {
    // Lengths 0 to 6 cover each padding case twice; the last string holds a zero byte, which must
    // not end it early.
    for (std::string s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar",
                                                  std::string("\0\xff\x10", 3)})
        EXPECT_EQ(Base64Decode(Base64Encode(s)), s);
    EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
    // Missing, misplaced or surplus padding, spaces, the URL alphabet and two joined texts are all
    // refused.
    for (const char* bad :
         {"Zm9", "Zm9v=", "Z===", "Zm=v", "Zm9v YmFy", "Zm9-", "====", "Zg==Zg=="})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

TEST(CryptoTest, HmacMatchesTheStandardVector) {
    // RFC 4231 test case 2.
    EXPECT_EQ(HmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CryptoTest, WireTimesAreUtc) {
    EXPECT_EQ(IsoUtc(1767225600), "2026-01-01T00:00:00Z");
    // 3661 seconds are 1 hour, 1 minute and 1 second, after the 3 whole days.
    EXPECT_EQ(TimeSpanText(3 * 86400 + 3661), "3.01:01:01");
    // A span already past is shown as zero, without a sign.
    EXPECT_EQ(TimeSpanText(-5), "0.00:00:00");
}

}  // namespace
}  // namespace quill::server
