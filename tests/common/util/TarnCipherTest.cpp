// The ciphers, keyed from the packaged settings asset.
#include <gtest/gtest.h>

#include "common/util/LogSink.h"
#include "common/util/TarnCipher.h"
#include "common/util/TarnSettings.h"

namespace quill {
namespace {

// Restores the packaged keys after a test changes them.
class TarnCipherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink holds a pointer to this fixture, so TearDown must clear it before the fixture
        // goes. emplace_back copies the viewed text, which may not outlive the call.
        LogSink::SetErrorSink([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        LogSink::SetErrorSink(nullptr);
        // Settings are reached through static calls, so a key set by one test would otherwise
        // still hold in the next.
        TarnSettings::Reload();
    }
    std::vector<std::string> logged;
};

TEST_F(TarnCipherTest, KeysComeFromThePackagedSettings) {
    ASSERT_NE(TarnSettings::NullableInstance(), nullptr);
    // AES-128 takes a 16-byte key, and CBC needs an IV of one 16-byte block.
    EXPECT_EQ(TarnSettings::RijndaelKey().size(), 16u);
    EXPECT_EQ(TarnSettings::RijndaelIV().size(), 16u);
    EXPECT_FALSE(TarnSettings::XorKey().empty());
}

TEST_F(TarnCipherTest, AesRoundTripsAndGivesUpperCaseHex) {
    // The sizes in bytes are 0, 5, 16 and 15, so the hex lengths are 32, 32, 64 and 32: a full
    // block gains a whole block of padding.
    for (std::string text : {"", "hello", "exactly16bytes!!", "Quíll 名 \xF0\x9F\x98\x80"}) {
        auto hex = TarnCipher::EncryptAES(text);
        ASSERT_TRUE(hex) << hex.Error();
        // PKCS7 always pads: a whole block more than the text rounded down.
        EXPECT_EQ(hex.Value().size(), (text.size() / 16 + 1) * 32);
        EXPECT_EQ(hex.Value().find_first_not_of("0123456789ABCDEF"), std::string::npos);
        auto back = TarnCipher::DecryptAES(hex.Value());
        ASSERT_TRUE(back) << back.Error();
        EXPECT_EQ(back.Value(), text);
    }
    // An absent text counts as empty.
    EXPECT_EQ(TarnCipher::EncryptAES(std::nullopt).Value(), TarnCipher::EncryptAES("").Value());
}

TEST_F(TarnCipherTest, AesKnownAnswer) {
    TarnSettings::SetRijndaelKey("0123456789abcdef");
    TarnSettings::SetRijndaelIV("fedcba9876543210");
    // openssl enc -aes-128-cbc -K 30313233343536373839616263646566
    //             -iv 66656463626139383736353433323130 of "hello"
    EXPECT_EQ(TarnCipher::EncryptAES("hello").Value(), "7BEDCEB0655F38941069789F36462091");
}

TEST_F(TarnCipherTest, AesFailuresCarryTheirMessages) {
    TarnSettings::SetRijndaelKey("0123456789abcdef");
    TarnSettings::SetRijndaelIV("fedcba9876543210");
    // An absent text is refused with its own message and leaves no log line, so the count below is
    // 3 after four failures.
    EXPECT_EQ(TarnCipher::DecryptAES(std::nullopt).Error(), "text is not null.");
    // An odd digit count, non-hex letters, then one whole block of good hex that fails in
    // decryption. The keys are fixed above because another key could by chance give that block
    // valid padding.
    for (const char* bad : {"ABC", "ZZ", "00112233445566778899AABBCCDDEEFF"}) {
        auto r = TarnCipher::DecryptAES(bad);
        EXPECT_FALSE(r) << bad;
        EXPECT_EQ(r.Error(), "text is not a valid string!(Decrypt)");
    }
    EXPECT_EQ(logged.size(), 3u);  // each failure's own text goes to the log
    // Five bytes is no AES key length, and the word doubles as the marker searched for in the log
    // below.
    TarnSettings::SetRijndaelKey("short");
    auto r = TarnCipher::EncryptAES("hello");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.Error(), "text is not a valid string!(Encrypt)");
    EXPECT_EQ(logged.size(), 4u);
    for (const auto& line : logged) EXPECT_EQ(line.find("short"), std::string::npos);  // no key
}

TEST_F(TarnCipherTest, XorRoundTripsAndNeedsAKey) {
    for (std::string text : {"", "params=1", "Quíll 名"}) {
        auto enc = TarnCipher::EncryptXOR(text);
        ASSERT_TRUE(enc);
        auto dec = TarnCipher::DecryptXOR(enc.Value());
        ASSERT_TRUE(dec);
        EXPECT_EQ(dec.Value(), text);
    }
    TarnSettings::SetXorKey("K");
    // A one-byte key applies to both bytes: 0x61 ^ 0x4B = 0x2A and 0x62 ^ 0x4B = 0x29, giving
    // "*)".
    EXPECT_EQ(TarnCipher::Xor("ab").Value(), std::string({'a' ^ 'K', 'b' ^ 'K'}));
    TarnSettings::SetXorKey("");
    EXPECT_FALSE(TarnCipher::Xor("ab"));
    // Plain Base64 of the two bytes, given even while the XOR key is empty.
    EXPECT_EQ(TarnCipher::EncryptParam("{}"), "e30=");
}

TEST_F(TarnCipherTest, ChangeCallbacksRunOnlyOnRealChanges) {
    std::vector<int> calls;
    int a = TarnSettings::RegisterChangeEventCallback([&] { calls.push_back(1); });
    int b = TarnSettings::RegisterChangeEventCallback([&] { calls.push_back(2); });
    TarnSettings::SetXorKey("new key");
    // Setting the same value again must run no callback, so the list still holds one call from
    // each, in order of registration.
    TarnSettings::SetXorKey("new key");
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    TarnSettings::UnregisterChangeEventCallback(a);
    TarnSettings::SetRijndaelIV("another iv 16 by");
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    // The lambda refers to the local `calls`, so it must be gone before that vector is.
    TarnSettings::UnregisterChangeEventCallback(b);
}

}  // namespace
}  // namespace quill
