/*
 * Interprets a configuration value's text as a boolean or an integer, with false or 0 for text
 * that does not fit.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "common/util/FloatChars.h"
#include "platform/config/RemoteConfig.h"

namespace quill::platform {

bool ConfigValue::BooleanValue() const {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true" || lower == "1" || lower == "yes" || lower == "y" || lower == "on";
}

long long ConfigValue::LongValue() const {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed, so "12abc" is not taken as 12.
    if (ec == std::errc() && ptr == end) return value;
    double d = 0;
    // Accepts whole numbers written as decimals: "3.0" gives 3, "2.5" gives 0. The bound keeps the
    // cast within long long.
    if (quill::ParseFloatChars(text.data(), end, d) && std::isfinite(d) && d == std::floor(d) &&
        std::fabs(d) < 9.2e18)
        return static_cast<long long>(d);
    return 0;
}

}  // namespace quill::platform
