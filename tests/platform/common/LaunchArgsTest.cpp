/*
 * Checks the text that leaves the game for the desktop: which addresses may be opened, the command
 * that opens them, and how mail links are encoded. These are plain functions of their input, so
 * the tests compare results directly and start no program.
 */
#include <gtest/gtest.h>

#include "platform/common/LaunchArgs.h"

namespace quill::platform {
namespace {

TEST(LaunchArgs, OnlyWebAndMailAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://127.0.0.1:8765/x", true},
        {"https://play.google.com/store/apps/details?id=com.lumenfold.bingo", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:support@lumenfold.example?subject=Hi", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"fb://page/123", false},
        {"ftp://example.com", false},
        {"--help", false},
        {"-https://example.com", false},
        {"http://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--version", false},
        {"https://example.com/\x7f", false},
        {"", false},
    };
    // The command builder must agree with the address check, so a refused address yields no
    // command at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable);
        auto command = OpenCommand(c.url);
        EXPECT_EQ(command.IsOk(), c.openable);
        if (command) {
            // The address stays one separate argument, unchanged even when its scheme is in
            // capitals.
            EXPECT_EQ(command.Value(), (std::vector<std::string>{"xdg-open", c.url}));
        }
    }
}

TEST(LaunchArgs, PercentEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(PercentEncode("a b+c&d=e?f#g/h%"), "a%20b%2Bc%26d%3De%3Ff%23g%2Fh%25");
    // The letter is two bytes in UTF-8, and each byte is encoded by itself.
    EXPECT_EQ(PercentEncode("é"), "%C3%A9");
    // The explicit length is needed because the text begins with a zero byte.
    EXPECT_EQ(PercentEncode(std::string("\0\n", 2)), "%00%0A");
}

TEST(LaunchArgs, MailtoEncodesEveryPartAndUsesCrlfLineBreaks) {
    // Both "\n" and "\r\n" become a single %0D%0A, so existing CRLF breaks are not doubled.
    EXPECT_EQ(MailtoUrl("support@lumenfold.example", "Quillmoor & me", "Line 1\nLine 2\r\nId: 5?"),
              "mailto:support@lumenfold.example?subject=Quillmoor%20%26%20me"
              "&body=Line%201%0D%0ALine%202%0D%0AId%3A%205%3F");
    // A recipient cannot smuggle in headers of its own.
    EXPECT_EQ(MailtoUrl("a@b.c?bcc=x@y.z", "", ""), "mailto:a@b.c%3Fbcc%3Dx@y.z?subject=&body=");
}

}  // namespace
}  // namespace quill::platform
