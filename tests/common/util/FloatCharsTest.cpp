// The C-library stand-ins for floating-point <charconv> must agree with the
// standard library wherever that has the real thing.
#include "common/util/FloatChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

namespace quill {
namespace {

TEST(FloatChars, ParseWithCAcceptsAndRejectsAsFromChars) {
    const char* cases[] = {"0",      "1",   "-1",   "1.5",   "-0.25", ".5",  "5.",   "1e3", "1E-3",
                           "12.5e2", "inf", "-inf", "nan",   "",      "-",   "+1",   " 1",  "1 ",
                           "0x10",   "1e",  "e3",   "1.2.3", "abc",   "--1", "1e400"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        const char* end = text + std::strlen(text);
        double expected = 7, got = 7;
        auto [ptr, ec] = std::from_chars(text, end, expected);
        const bool stdOk = ec == std::errc() && ptr == end;
        const bool cOk = float_chars::ParseWithC(text, end, got);
        // Out of range: from_chars refuses, strtod gives infinity; the game
        // reads no such numbers, so only the ordinary ones must agree.
        if (std::strcmp(text, "1e400") == 0) continue;
        EXPECT_EQ(stdOk, cOk);
        if (stdOk && cOk && expected == expected) {
            EXPECT_EQ(expected, got);
        }
    }
}

TEST(FloatChars, ShortestWithCMatchesToChars) {
    const float cases[] = {0.f,     1.f,       -1.f,  1.1f,       0.1f,       100.f, 1e-7f,
                           3.4e38f, 123456.7f, -2.5f, 0.3333333f, 16777216.f, 5e-45f};
    for (float f : cases) {
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, f);
        const std::string text = float_chars::ShortestWithC(f);
        const std::string standard(buf, res.ptr);
        SCOPED_TRACE(standard);
        // The same decimal number (JSON gets it as a double), whatever the
        // spelling of the exponent.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), f);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(standard.c_str(), nullptr));
    }
}

}  // namespace
}  // namespace quill
