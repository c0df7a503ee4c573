#pragma once
// SQLite back end: one file, no set-up. One connection serves every request
// behind a mutex: a single writer keeps the WAL checkpointing (several busy
// writers let it grow without bound) and is faster than contending writers.

#include <memory>
#include <string>

#include "server/store/Storage.h"

namespace quill::server {

class SqliteStorage {
public:
    // Creates the file (and its folder is the caller's business), switches on
    // WAL and foreign keys, and applies the pending migrations.
    static Result<std::unique_ptr<Storage>> Open(const std::string& path);
};

}  // namespace quill::server
