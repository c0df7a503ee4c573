/*
 * Converts between text and millisecond UTC times or spans, and supplies the current time shifted
 * by a settable offset. The parsers walk the text with one position that the small Read and Expect
 * helpers move forward, and succeed only when the whole text is used up. The formatters peel off
 * days, hours, minutes and seconds in turn, so what is left at the end is the milliseconds. What
 * they write for ordinary four-digit years and spans can be read back by the matching parser.
 */
#include "common/util/DateTime.h"

#include <cstdio>

namespace quill {
namespace {

using namespace std::chrono;

// Reads exactly `count` digits at pos; advances pos.
bool ReadDigits(std::string_view text, size_t& pos, int count, int& out) {
    // On failure neither pos nor out changes, here or at a non-digit below.
    if (pos + count > text.size()) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// ".ddd…" after the seconds; any number of digits, kept to milliseconds.
bool ReadFraction(std::string_view text, size_t& pos, int& millis) {
    millis = 0;
    // No point means no fraction, which counts as success with 0 milliseconds.
    if (pos >= text.size() || text[pos] != '.') return true;
    ++pos;
    size_t start = pos;
    int scale = 100;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        millis += (text[pos] - '0') * scale;
        // Reaches 0 after three digits, so later ones are read but add nothing: ".25" gives 200 +
        // 50 = 250 and ".1234" gives 123.
        scale /= 10;
        ++pos;
    }
    // A point with no digit after it is an error.
    return pos > start;
}

}  // namespace

DateTime MinDateTime() {
    return time_point_cast<milliseconds>(sys_days{year{1} / January / 1});
}

namespace {
TimeSpan gDeviceClockOffset{0};
}  // namespace

DateTime UtcNow() {
    // The offset reaches callers only through here; parsing and formatting do not apply it.
    return time_point_cast<milliseconds>(system_clock::now()) + gDeviceClockOffset;
}

void SetDeviceClockOffset(TimeSpan offset) {
    gDeviceClockOffset = offset;
}

double SecondsUntil(DateTime t, DateTime now) {
    return duration<double>(t - now).count();
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    size_t pos = 0;
    int y, mo, d;
    if (!ReadDigits(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, mo) ||
        !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, d)) {
        return std::nullopt;
    }
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Catches dates that have the right digits but do not exist, such as 2023-02-29.
    if (!ymd.ok()) return std::nullopt;
    DateTime result = time_point_cast<milliseconds>(sys_days{ymd});
    if (pos == text.size()) return result;

    int h, mi, s, ms;
    // A failed Expect leaves pos alone, so the space can be tried after the T. Each read relies on
    // the one before it, and || stops at the first failure.
    if (!(Expect(text, pos, 'T') || Expect(text, pos, ' ')) || !ReadDigits(text, pos, 2, h) ||
        !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, mi) || !Expect(text, pos, ':') ||
        !ReadDigits(text, pos, 2, s) || !ReadFraction(text, pos, ms)) {
        return std::nullopt;
    }
    // Two digits allow up to 99, so ranges are checked apart; 24:00:00 and a leap second of 60 are
    // refused.
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    result += hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};

    if (pos == text.size()) return result;
    if (text[pos] == 'Z' && pos + 1 == text.size()) return result;
    if (text[pos] == '+' || text[pos] == '-') {
        // The offset is subtracted with its sign: 2024-05-01T01:00:00+02:00 becomes
        // 2024-04-30T23:00:00Z.
        int sign = text[pos] == '+' ? 1 : -1;
        ++pos;
        int oh, om;
        if (!ReadDigits(text, pos, 2, oh) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, om) || pos != text.size() || oh > 23 || om > 59) {
            return std::nullopt;
        }
        // A local time at +hh:mm is that much ahead of UTC.
        return result - sign * (hours{oh} + minutes{om});
    }
    return std::nullopt;
}

std::string FormatDateTime(DateTime t) {
    // floor rounds towards the past, so times before 1970 also get the right day and a remainder
    // of zero or more; duration_cast would round towards 1970 instead.
    auto dayPoint = floor<days>(t);
    year_month_day ymd{dayPoint};
    auto rest = t - dayPoint;
    auto h = duration_cast<hours>(rest);
    rest -= h;
    auto mi = duration_cast<minutes>(rest);
    rest -= mi;
    auto s = duration_cast<seconds>(rest);
    rest -= s;
    char buf[40];
    int ms = static_cast<int>(rest.count());
    if (ms != 0) {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(ymd.year()),
                      unsigned(ymd.month()), unsigned(ymd.day()), int(h.count()), int(mi.count()),
                      int(s.count()), ms);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()),
                      unsigned(ymd.month()), unsigned(ymd.day()), int(h.count()), int(mi.count()),
                      int(s.count()));
    }
    return buf;
}

std::optional<TimeSpan> ParseTimeSpan(std::string_view text) {
    size_t pos = 0;
    bool negative = false;
    // The sign covers the whole span and is applied at the end, so "-1.02:00:00" is minus 26
    // hours.
    if (pos < text.size() && text[pos] == '-') {
        negative = true;
        ++pos;
    }
    // Optional "d." in front: digits followed by a point before the first colon.
    long long days = 0;
    size_t colon = text.find(':', pos);
    size_t dot = text.find('.', pos);
    // A point before the first colon ends the days, a later one starts the fraction: "1.02:00:00"
    // is 26 hours, while "02:00:00.5" is two hours and 500 ms.
    if (dot != std::string_view::npos && colon != std::string_view::npos && dot < colon) {
        // Eight digits at most keep the day count, turned into milliseconds, well inside 64 bits.
        if (dot == pos || dot - pos > 8) return std::nullopt;
        for (size_t i = pos; i < dot; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            days = days * 10 + (text[i] - '0');
        }
        pos = dot + 1;
    }
    int h, mi, s, ms;
    // Hours may come with one digit ("1:00:00"), as the server's platform reads them.
    int hourDigits = pos + 1 < text.size() && text[pos + 1] == ':' ? 1 : 2;
    if (!ReadDigits(text, pos, hourDigits, h) || !Expect(text, pos, ':') ||
        !ReadDigits(text, pos, 2, mi) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, s) ||
        !ReadFraction(text, pos, ms) || pos != text.size()) {
        return std::nullopt;
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    TimeSpan span =
        std::chrono::days{days} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
    return negative ? -span : span;
}

std::string FormatTimeSpan(TimeSpan span) {
    std::string out;
    if (span < TimeSpan::zero()) {
        out.push_back('-');
        // Made positive first, so each part below comes out without a sign of its own.
        span = -span;
    }
    // For 93784005 ms this takes 1 day, then 2 hours, 3 minutes and 4 seconds, leaving 5 ms:
    // "1.02:03:04.005".
    auto d = duration_cast<days>(span);
    span -= d;
    auto h = duration_cast<hours>(span);
    span -= h;
    auto mi = duration_cast<minutes>(span);
    span -= mi;
    auto s = duration_cast<seconds>(span);
    span -= s;
    char buf[48];
    if (d.count() > 0) {
        std::snprintf(buf, sizeof buf, "%lld.", static_cast<long long>(d.count()));
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(h.count()), int(mi.count()),
                  int(s.count()));
    out += buf;
    if (span.count() != 0) {
        std::snprintf(buf, sizeof buf, ".%03d", int(span.count()));
        out += buf;
    }
    return out;
}

}  // namespace quill
