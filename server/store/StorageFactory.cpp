/*
 * Chooses a storage back end from the prefix of the database URL and opens it. When the caller
 * passes a fault plan, the opened store is then wrapped in FaultyStorage.
 */
#include "server/store/FaultyStorage.h"
#include "server/store/PostgresStorage.h"
#include "server/store/SqliteStorage.h"
#include "server/store/Storage.h"

namespace quill::server {

namespace {

Result<std::unique_ptr<Storage>> OpenBackEnd(const std::string& url, const std::string& schema,
                                             int poolSize, FaultPlan* faults,
                                             const SqliteTuning& sqlite) {
    if (url.rfind("sqlite:", 0) == 0) {
        // The prefix is 7 characters long, so sqlite:data/q.db opens data/q.db and a bare
        // "sqlite:" is refused.
        std::string path = url.substr(7);
        if (path.empty()) return Status(Code::BadRequest, "sqlite: needs a file path");
        return SqliteStorage::Open(path, faults, sqlite);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return PostgresStorage::Open(url, schema, poolSize);
    return Status(Code::BadRequest, "database must be sqlite:PATH or postgresql://…");
}

}  // namespace

Result<std::unique_ptr<Storage>> OpenStorage(const std::string& url, const std::string& schema,
                                             int poolSize, FaultPlan* faults,
                                             const SqliteTuning& sqlite) {
    auto opened = OpenBackEnd(url, schema, poolSize, faults, sqlite);
    // A failed open is returned as it is, error included; past this line *opened holds a store,
    // whose ownership moves into the wrapper.
    if (!opened.ok() || !faults) return opened;
    return std::unique_ptr<Storage>(std::make_unique<FaultyStorage>(std::move(*opened), *faults));
}

}  // namespace quill::server
