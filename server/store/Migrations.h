#pragma once
// Numbered schema steps, one list per back end. A step never changes once
// shipped; a new need is a new step.

#include <vector>

namespace quill::server {

struct Migration {
    int version;
    const char* name;
    const char* sql;  // one or more statements
};

const std::vector<Migration>& SqliteMigrations();
const std::vector<Migration>& PostgresMigrations();

}  // namespace quill::server
