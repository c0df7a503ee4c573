#pragma once
// SQLite back end: one file, no set-up. One writer thread owns the connection
// and commits the requests queued meanwhile together (each in its own
// savepoint; a request that finds it idle runs its own batch): a single
// writer keeps the WAL checkpointing (several busy
// writers let it grow without bound), and one commit per batch is how a
// durable commit stays fast: synchronous=FULL syncs the WAL once per batch,
// and no request of it is answered before that sync.

#include <memory>
#include <string>

#include "server/store/Storage.h"

namespace quill::server {

class FaultPlan;

class SqliteStorage {
  public:
    // Creates the file (and its folder is the caller's business), switches on
    // WAL and foreign keys, and applies the pending migrations. faults (tests
    // only) can fail the batch writer's own statements.
    static Result<std::unique_ptr<Storage>> Open(const std::string& path,
                                                 FaultPlan* faults = nullptr,
                                                 const SqliteTuning& tuning = {});
};

}  // namespace quill::server
