/*
 * Reads one content file, simulates rounds in its rooms and prints a line per balance warning
 * followed by a total; a read error goes to stderr instead.
 */
#include "server/content/BalanceCheck.h"

#include <cstdio>

#include "roundcore/Balance.h"

namespace quill::server {

int CheckContentBalance(const std::string& path) {
    // RunBalance and CheckBalance take a list of contents, so the single file is read straight
    // into a one-element vector.
    std::vector<SimContent> contents(1);
    std::string error;
    if (!ReadSimContent(path, contents[0], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    BalanceOptions o;
    o.rounds = 1000;
    o.cards = {1, 6};
    const BalanceReport report = RunBalance(contents, o);
    const std::vector<BalanceWarning> warnings = CheckBalance(contents, report, BalanceLimits{});
    for (const BalanceWarning& w : warnings)
        std::printf("%s: [%s] %s\n", path.c_str(), w.rule.c_str(), w.text.c_str());
    std::printf("%s: %ld rounds played, %zu balance warnings\n", path.c_str(), report.roundsPlayed,
                warnings.size());
    return warnings.empty() ? 0 : 1;
}

}  // namespace quill::server
