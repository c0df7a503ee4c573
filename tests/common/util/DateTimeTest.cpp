// Server date-times and time spans.
#include <gtest/gtest.h>

#include "common/util/DateTime.h"

namespace quill {
namespace {

using namespace std::chrono;

TEST(DateTime, ReadsUtcAndConvertsOffsets) {
    const DateTime ten = *ParseDateTime("2026-12-23T10:00:00Z");
    // Offsets are taken off to reach UTC: 19:30 at +09:30 and 05:00 at -05:00 are both 10:00. A
    // fraction may have seven digits, and a bare date means midnight, ten hours before.
    const std::pair<const char*, DateTime> same[] = {
        {"2026-12-23T10:00:00", ten},
        {"2026-12-23T19:30:00+09:30", ten},
        {"2026-12-23T05:00:00-05:00", ten},
        {"2026-12-23T10:00:00.2500000Z", ten + milliseconds(250)},
        {"2026-12-23", ten - hours(10)},
    };
    for (auto [text, expected] : same) EXPECT_EQ(ParseDateTime(text), expected) << text;
    // Once a time is given its seconds are required, an offset needs its colon, and nothing may
    // follow the zone.
    for (const char* bad :
         {"", "yesterday", "2026-13-01", "2026-02-30T00:00:00Z", "2026-12-23T24:00:00Z",
          "2026-12-23T10:00:00+0900", "2026-12-23T10:00:00Zjunk", "2026-12-23T10:00"}) {
        EXPECT_FALSE(ParseDateTime(bad)) << bad;
    }
    EXPECT_EQ(FormatDateTime(MinDateTime()), "0001-01-01T00:00:00Z");
    EXPECT_EQ(FormatDateTime(ten + milliseconds(5)), "2026-12-23T10:00:00.005Z");
    EXPECT_DOUBLE_EQ(SecondsUntil(ten + seconds(90), ten), 90.0);
}

TEST(TimeSpan, DaysAreOptional) {
    // The minus sign covers the whole span: -1.02:00:00 is minus 26 hours.
    const std::pair<const char*, TimeSpan> cases[] = {
        {"00:00:00", TimeSpan{0}},
        {"12:34:56", hours(12) + minutes(34) + seconds(56)},
        {"3.04:05:06", days(3) + hours(4) + minutes(5) + seconds(6)},
        {"400.00:00:00.125", days(400) + milliseconds(125)},
        {"-1.02:00:00", -(days(1) + hours(2))},
    };
    // Reading takes one-digit hours, but writing pads them to two, as the 04 below shows.
    EXPECT_EQ(ParseTimeSpan("1:00:00"), hours(1));
    EXPECT_EQ(ParseTimeSpan("3.4:05:06"), days(3) + hours(4) + minutes(5) + seconds(6));
    for (auto [text, span] : cases) {
        EXPECT_EQ(ParseTimeSpan(text), span) << text;
        EXPECT_EQ(ParseTimeSpan(FormatTimeSpan(span)), span) << text;
    }
    EXPECT_EQ(FormatTimeSpan(days(3) + hours(4) + minutes(5) + seconds(6)), "3.04:05:06");
    // Hours stop at 23; a longer span has to carry days, so 24:00:00 is refused.
    for (const char* bad : {"", "24:00:00", "123:00:00", "x.01:00:00", "01:00", "01:60:00"}) {
        EXPECT_FALSE(ParseTimeSpan(bad)) << bad;
    }
}

}  // namespace
}  // namespace quill
