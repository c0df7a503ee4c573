#pragma once
// Server times: UTC instants with millisecond resolution, wide enough to hold
// 0001-01-01 (the value of a time the server never sent), and the d.hh:mm:ss
// time spans of the account age.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;
using TimeSpan = std::chrono::milliseconds;

// 0001-01-01T00:00:00Z, the initial value of every date-time field.
DateTime MinDateTime();

// The device's current UTC time.
DateTime UtcNow();
// Sets the device's clock off from the real time, as a player who moved it
// has (tests move it; 0 puts it back).
void SetDeviceClockOffset(TimeSpan offset);

// Seconds from now until t (negative once t has passed).
double SecondsUntil(DateTime t, DateTime now);

// ISO 8601: "YYYY-MM-DDTHH:MM:SS[.fraction]" followed by "Z", nothing, or an
// offset "+hh:mm"/"-hh:mm" (converted to UTC). A bare date "YYYY-MM-DD" is
// midnight UTC. Anything else gives nullopt.
std::optional<DateTime> ParseDateTime(std::string_view text);
// "YYYY-MM-DDTHH:MM:SSZ", with ".fff" before the Z when there are milliseconds.
std::string FormatDateTime(DateTime t);

// "[-][d.]hh:mm:ss[.fraction]"; nullopt when the text is not of that form.
std::optional<TimeSpan> ParseTimeSpan(std::string_view text);
// "hh:mm:ss", "d.hh:mm:ss" when there are days, ".fff" when there are milliseconds.
std::string FormatTimeSpan(TimeSpan span);

}  // namespace quill
