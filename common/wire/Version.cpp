/*
 * Parses dotted version texts into four fixed slots and compares them slot by slot as numbers, so
 * 1.10 is above 1.9.
 */
#include "common/wire/Version.h"

#include <array>
#include <charconv>

namespace quill::api {
namespace {

std::optional<std::array<long long, 4>> Parse(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Unused slots stay -1, below any parsed number, which is why negative parts are refused
    // further down.
    std::array<long long, 4> parts{-1, -1, -1, -1};
    int count = 0;
    size_t pos = 0;
    while (true) {
        // Reached with four parts stored only when another dot followed, so 1.2.3.4.5 is refused.
        if (count == 4) return std::nullopt;
        size_t dot = text.find('.', pos);
        std::string_view part =
            text.substr(pos, dot == std::string_view::npos ? text.npos : dot - pos);
        // Nine digits at most always fit a long long. An empty part catches "", "1." and "1..2".
        if (part.empty() || part.size() > 9) return std::nullopt;
        long long value = 0;
        auto res = std::from_chars(part.data(), part.data() + part.size(), value);
        // The end pointer must reach the part's end, or "1a" would pass as 1.
        if (res.ec != std::errc() || res.ptr != part.data() + part.size() || value < 0) {
            return std::nullopt;
        }
        parts[count++] = value;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return parts;
}

}  // namespace

std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
    auto pa = Parse(a), pb = Parse(b);
    if (!pa || !pb) return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        if ((*pa)[i] != (*pb)[i]) return (*pa)[i] < (*pb)[i] ? -1 : 1;
    }
    return 0;
}

bool IsUpdateNeeded(std::string_view appVersion, std::string_view serverVersion) {
    auto c = CompareVersions(appVersion, serverVersion);
    // An unreadable version on either side gives false, so no update is asked for.
    return c && *c < 0;
}

}  // namespace quill::api
