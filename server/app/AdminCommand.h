#pragma once
// `quillmoor-server admin …`: operator commands on a server's database and
// content. Balances change only through the ledger: a special gift is an
// inbox entry, credited when its owner collects it.

#include <string>
#include <vector>

#include "server/core/Clock.h"

namespace quill::server {

// args: what follows "admin". Writes its report to `out`, problems to `err`;
// returns the process exit code (0 done, 1 failed, 2 usage).
int RunAdmin(const std::vector<std::string>& args, const Clock& clock, std::string& out,
             std::string& err);
const char* AdminUsage();

}  // namespace quill::server
