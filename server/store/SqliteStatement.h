#pragma once
// A prepared SQLite statement in use: binds in order, steps, reads columns,
// and resets itself for the next use. Faults throw SqliteError, which never
// leaves the SQLite back end.

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quill::server {

struct SqliteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* s) : _db(db), _s(s) {}
    SqliteStatement& Bind(int64_t v) {
        Check(sqlite3_bind_int64(_s, ++_n, v));
        return *this;
    }
    SqliteStatement& Bind(const std::string& v) {
        Check(sqlite3_bind_text(_s, ++_n, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // true while a row is available.
    bool Step() {
        int rc = sqlite3_step(_s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw SqliteError(sqlite3_errmsg(_db));
    }
    int64_t Int(int col) const { return sqlite3_column_int64(_s, col); }
    std::string Text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_s, col));
        return p ? std::string(p, sqlite3_column_bytes(_s, col)) : std::string();
    }
    ~SqliteStatement() {
        sqlite3_reset(_s);
        sqlite3_clear_bindings(_s);
    }

  private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw SqliteError(sqlite3_errmsg(_db));
    }
    sqlite3* _db;
    sqlite3_stmt* _s;
    int _n = 0;
};

}  // namespace quill::server
