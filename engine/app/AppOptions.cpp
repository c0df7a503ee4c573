/*
 * Fills an AppOptions from the command line through handlers registered on a CommandLine. The
 * handlers run while the line is being parsed, so options accepted before a bad one have already
 * been written when parsing fails. The helpers for numbers accept a value only if the whole text
 * was consumed.
 */
#include "engine/app/AppOptions.h"

#include <charconv>
#include <cmath>

namespace engine {
namespace {

// from_chars takes no leading space or sign here and reports overflow through ec. For "12x" it
// stops at the x, so p is short of the end and the text is refused.
bool ParseUnsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// stod ignores trailing text, so `used` is compared with the length: "1.5s" consumes 3 of 4
// characters and fails. It also accepts "inf" and "nan", which isfinite turns away.
bool ParseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::size_t used = 0;
    try {
        out = std::stod(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size() && std::isfinite(out) && out >= 0;
}

}  // namespace

// The handlers keep a reference to `o`, so it must outlive later parsing with `line`.
void AppOptions::AddTo(CommandLine& line, AppOptions& o) {
    line.AddFlag("--headless", "no window or sound device; time runs on a virtual clock",
                 [&o] { o.headless = true; });
    line.AddFlag("--verbose", "print INFO lines on the terminal too (the log file has them always)",
                 [&o] { o.verbose = true; });
    line.AddOption("--data-dir", "DIR", "where preferences, logs and caches live",
                   [&o](const std::string& v) {
                       o.dataDir = v;
                       return !v.empty();
                   });
    line.AddOption("--server", "URL", "game server base URL", [&o](const std::string& v) {
        o.serverUrl = v;
        return v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
    });
    line.AddOption("--seed", "N", "fixes every random draw", [&o](const std::string& v) {
        // Parsed into a local so that a refused value leaves the seed unset.
        std::uint64_t n = 0;
        if (!ParseUnsigned(v, n)) return false;
        o.seed = n;
        return true;
    });
    line.AddOption("--run-for", "SECONDS", "run this much game time, then exit",
                   [&o](const std::string& v) {
                       double s = 0;
                       if (!ParseSeconds(v, s)) return false;
                       o.runFor = s;
                       return true;
                   });
    line.AddOption("--screenshot", "FILE", "write the last frame as PNG on exit",
                   [&o](const std::string& v) {
                       o.screenshot = v;
                       return !v.empty();
                   });
    line.AddOption("--scene", "NAME", "open this scene first", [&o](const std::string& v) {
        o.scene = v;
        return !v.empty();
    });
    line.AddFlag("--help", "show this help", [&o] { o.help = true; });
}

}  // namespace engine
