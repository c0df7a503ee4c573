#pragma once
// A VFS that passes everything to SQLite's default one and counts the syncs
// made on the files it opened: the storage's proof of what "durable" cost.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace quill::server {

class SqliteCountingVfs {
  public:
    // Registers a VFS of its own name (not the default one).
    SqliteCountingVfs();
    // Every connection opened on it must be closed first.
    ~SqliteCountingVfs();
    SqliteCountingVfs(const SqliteCountingVfs&) = delete;
    SqliteCountingVfs& operator=(const SqliteCountingVfs&) = delete;

    const char* Name() const { return _name.c_str(); }
    uint64_t Syncs() const { return _syncs.load(std::memory_order_relaxed); }
    sqlite3_vfs* Inner() const { return _inner; }
    struct File;

  private:
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags);

    std::string _name;
    sqlite3_vfs _vfs{};
    sqlite3_vfs* _inner = nullptr;
    std::atomic<uint64_t> _syncs{0};
};

}  // namespace quill::server
