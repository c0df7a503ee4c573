/*
 * Checks minting, parsing, id rules and verification of development tokens against an HMAC-SHA256
 * computed here straight from OpenSSL. A token is four parts joined by dots: dev1, the id, the
 * expiry and a signature in lower-case hex over the first three parts with their dots. Later tests
 * feed Mint's output to Parse and Verify, so they lean on the format that the first two fix.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "common/devformats/DevToken.h"
#include "common/util/TarnMisc.h"

namespace quill {
namespace {

// What the server's development verifier computes, written out independently.
std::string ServerSideSignature(const std::string& key, const std::string& body) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(body.data()), body.size(), digest, &length);
    std::string hex = TarnMisc::byte2Hex(std::span<const std::uint8_t>(digest, length));
    // Tokens are compared as text, so the case of the hex digits counts.
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

TEST(DevToken, MatchesTheServersFormatByteForByte) {
    const std::string key = "k\x01\x02\xff" + std::string(28, 'z');
    struct Case {
        std::string id;
        std::int64_t expiry;
    } cases[] = {{"100012345678901", 1767225600}, {"7", 0}, {"dev_player-2", 999999999999999999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string body = "dev1." + c.id + "." + std::to_string(c.expiry);
        EXPECT_EQ(DevToken::Mint(key, c.id, c.expiry), body + "." + ServerSideSignature(key, body));
    }
}

TEST(DevToken, KnownAnswer) {
    std::string key;
    // Bytes 0x00, 0x11, 0x22 up to 0xff. The key begins with a zero byte, so it has to be taken by
    // its length and not as a C string.
    for (int i = 0; i < 16; ++i) key.push_back(static_cast<char>(i * 0x11));
    EXPECT_EQ(DevToken::Mint(key, "100012345678901", 1767225600),
              "dev1.100012345678901.1767225600."
              "a84933b1816ca1074898d4a2ad83d3342145059812f4051a130f09d7b2f6b73e");
}

TEST(DevToken, ParsesWhatItMintsAndRefusesMalformedTokens) {
    auto parts = DevToken::Parse(DevToken::Mint("key-key-key-key!", "42", 1700000000));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->facebookId, "42");
    EXPECT_EQ(parts->expiry, 1700000000);
    EXPECT_EQ(parts->signature.size(), 64u);

    // The last case has a 19-digit expiry, refused although it would fit in 64 bits; the 18 nines
    // minted above are accepted by Mint.
    for (const char* bad : {"", "dev1.", "dev2.42.1.ab", "dev1.42.ab", "dev1..1.ab",
                            "dev1.42.x1.ab", "dev1.42.1.", "dev1.42.1234567890123456789.ab"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DevToken::Parse(bad));
    }
}

TEST(DevToken, IdsTheVerifierCannotSplitAreRefused) {
    EXPECT_TRUE(DevToken::IsValidId("100012345678901"));
    // A dot inside an id would give the token a fifth part.
    const std::string bads[] = {"", "a.b", "with space", "tab\t", std::string(65, '1')};
    for (const std::string& bad : bads) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DevToken::IsValidId(bad));
    }
}

TEST(DevToken, VerifyTakesOnlyItsOwnKeyIdAndTime) {
    const std::string key = "key-key-key-key!";
    const std::string good = DevToken::Mint(key, "42", 2000);
    std::string flipped = good;
    // Swapping one hex digit for another keeps the token well formed, so only the signature
    // comparison can refuse it.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string key, token, id;
        std::int64_t now;
        DevToken::Check expected;
    } cases[] = {
        {"valid", key, good, "42", 1999, DevToken::Check::Valid},
        {"expired at its second", key, good, "42", 2000, DevToken::Check::Expired},
        {"another id", key, good, "43", 1999, DevToken::Check::Refused},
        {"another key", "other-key-other!", good, "42", 1999, DevToken::Check::Refused},
        {"tampered signature", key, flipped, "42", 1999, DevToken::Check::Refused},
        {"malformed", key, "dev1.42.2000", "42", 1999, DevToken::Check::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DevToken::Verify(c.key, c.token, c.id, c.now), c.expected);
    }
}

}  // namespace
}  // namespace quill
