#pragma once
// The simulator's command line.
#include <string>
#include <vector>

#include "roundcore/Balance.h"

namespace quill::sim {

struct SimOptions {
    std::vector<std::string> contents;  // empty: the shipped content
    BalanceOptions balance;
    BalanceLimits limits;
    std::vector<std::string> failOn;  // rules whose warnings fail the run
    std::string player = "casual";
    std::string outDir;
    bool quiet = false;  // no progress bar
    bool help = false;
};

// False with a reason on a bad command line.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::string& error);
const char* SimUsage();

}  // namespace quill::sim
