#pragma once
// PostgreSQL back end, for production and for several stateless server
// processes on one database. A small pool of connections; balance changes
// lock the account row (SELECT … FOR UPDATE), so processes never race.

#include <memory>
#include <string>

#include "server/store/Storage.h"

namespace quill::server {

class PostgresStorage {
  public:
    // schema: empty for the connection's default; otherwise created if missing
    // and used for every table (tests give each suite its own).
    static Result<std::unique_ptr<Storage>> Open(const std::string& url, const std::string& schema,
                                                 int poolSize);
};

}  // namespace quill::server
