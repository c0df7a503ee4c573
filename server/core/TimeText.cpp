/*
 * Formats Unix seconds as fixed-layout text, for UTC moments and for spans.
 */
#include "server/core/TimeText.h"

#include <cstdio>
#include <ctime>

namespace quill::server {

std::string IsoUtc(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // gmtime_r fills the local tm, so threads share no static buffer.
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string TimeSpanText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // 93784 gives 1 day and rest 7384, printed as "1.02:03:04".
    long long days = seconds / 86400, rest = seconds % 86400;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld.%02lld:%02lld:%02lld", days, rest / 3600, rest / 60 % 60,
                  rest % 60);
    return buf;
}

}  // namespace quill::server
