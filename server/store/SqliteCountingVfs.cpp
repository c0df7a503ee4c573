/*
 * Puts a thin layer between SQLite and its default VFS. The constructor fills a table of
 * forwarding functions and registers it; SQLite then calls Open for each file, which opens the
 * real file in the same memory block and gives SQLite a method table of ours. File calls go
 * through that table to the inner file, and a successful xSync also adds one to the counter of the
 * owning object.
 */
#include "server/store/SqliteCountingVfs.h"

#include <algorithm>

namespace quill::server {

// Our file wraps the default VFS's one, allocated right behind it.
struct SqliteCountingVfs::File {
    // Must stay the first member: SQLite passes a sqlite3_file pointer to every method, and the
    // casts back to File rely on both having the same address.
    sqlite3_file base;
    sqlite3_file* inner;
    SqliteCountingVfs* owner;
    sqlite3_io_methods methods;  // ours, at the inner file's version
};

namespace {

using File = SqliteCountingVfs::File;

sqlite3_file* In(sqlite3_file* p) {
    return reinterpret_cast<File*>(p)->inner;
}
const sqlite3_io_methods& M(sqlite3_file* p) {
    return *In(p)->pMethods;
}

// A template that Open copies into each file, replacing iVersion and xSync. The shared-memory
// methods belong to version 2 and xFetch and xUnfetch to version 3; they call the inner pointers
// unchecked, so the version shown to SQLite must not exceed the inner file's.
const sqlite3_io_methods kMethods = {
    3,
    [](sqlite3_file* p) { return M(p).xClose(In(p)); },
    [](sqlite3_file* p, void* b, int n, sqlite3_int64 o) { return M(p).xRead(In(p), b, n, o); },
    [](sqlite3_file* p, const void* b, int n, sqlite3_int64 o) {
        return M(p).xWrite(In(p), b, n, o);
    },
    [](sqlite3_file* p, sqlite3_int64 n) { return M(p).xTruncate(In(p), n); },
    nullptr,  // xSync: counted, set in Open
    [](sqlite3_file* p, sqlite3_int64* n) { return M(p).xFileSize(In(p), n); },
    [](sqlite3_file* p, int l) { return M(p).xLock(In(p), l); },
    [](sqlite3_file* p, int l) { return M(p).xUnlock(In(p), l); },
    [](sqlite3_file* p, int* r) { return M(p).xCheckReservedLock(In(p), r); },
    [](sqlite3_file* p, int op, void* a) { return M(p).xFileControl(In(p), op, a); },
    [](sqlite3_file* p) { return M(p).xSectorSize(In(p)); },
    [](sqlite3_file* p) { return M(p).xDeviceCharacteristics(In(p)); },
    [](sqlite3_file* p, int pg, int sz, int ext, void volatile** out) {
        return M(p).xShmMap(In(p), pg, sz, ext, out);
    },
    [](sqlite3_file* p, int off, int n, int flags) { return M(p).xShmLock(In(p), off, n, flags); },
    [](sqlite3_file* p) { M(p).xShmBarrier(In(p)); },
    [](sqlite3_file* p, int del) { return M(p).xShmUnmap(In(p), del); },
    [](sqlite3_file* p, sqlite3_int64 o, int n, void** out) {
        return M(p).xFetch(In(p), o, n, out);
    },
    [](sqlite3_file* p, sqlite3_int64 o, void* b) { return M(p).xUnfetch(In(p), o, b); },
};

// The default VFS must receive its own pointer as first argument, not ours, because it may read
// its own fields through it.
sqlite3_vfs* Base(sqlite3_vfs* v) {
    return static_cast<SqliteCountingVfs*>(v->pAppData)->Inner();
}

// Gives each object a name of its own, quill-counted-0 and then quill-counted-1, so that several
// can be registered at once.
std::atomic<uint64_t> gNextVfs{0};

}  // namespace

SqliteCountingVfs::SqliteCountingVfs()
    : _name("quill-counted-" + std::to_string(gNextVfs.fetch_add(1))) {
    _inner = sqlite3_vfs_find(nullptr);
    // Version 3 (system call overrides) is for SQLite's own tests: not offered.
    _vfs.iVersion = std::min(_inner->iVersion, 2);
    // SQLite allocates this many bytes per file. If File took 160 and the inner file 120, the
    // block would be 280 bytes with the inner file starting at byte 160.
    _vfs.szOsFile = static_cast<int>(sizeof(File)) + _inner->szOsFile;
    _vfs.mxPathname = _inner->mxPathname;
    _vfs.zName = _name.c_str();
    _vfs.pAppData = this;
    _vfs.xOpen = &SqliteCountingVfs::Open;
    _vfs.xDelete = [](sqlite3_vfs* v, const char* n, int d) {
        return Base(v)->xDelete(Base(v), n, d);
    };
    _vfs.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* r) {
        return Base(v)->xAccess(Base(v), n, f, r);
    };
    _vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int sz, char* out) {
        return Base(v)->xFullPathname(Base(v), n, sz, out);
    };
    _vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return Base(v)->xDlOpen(Base(v), n); };
    _vfs.xDlError = [](sqlite3_vfs* v, int n, char* m) { Base(v)->xDlError(Base(v), n, m); };
    _vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* s) {
        return Base(v)->xDlSym(Base(v), h, s);
    };
    _vfs.xDlClose = [](sqlite3_vfs* v, void* h) { Base(v)->xDlClose(Base(v), h); };
    _vfs.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
        return Base(v)->xRandomness(Base(v), n, out);
    };
    _vfs.xSleep = [](sqlite3_vfs* v, int us) { return Base(v)->xSleep(Base(v), us); };
    _vfs.xCurrentTime = [](sqlite3_vfs* v, double* t) { return Base(v)->xCurrentTime(Base(v), t); };
    _vfs.xGetLastError = [](sqlite3_vfs* v, int n, char* m) {
        return Base(v)->xGetLastError(Base(v), n, m);
    };
    // The field exists from version 2 on; with a version 1 default VFS it stays null and SQLite
    // does not use it.
    if (_vfs.iVersion >= 2)
        _vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* t) {
            return Base(v)->xCurrentTimeInt64(Base(v), t);
        };
    // The 0 keeps the default VFS as it is, so a later object also wraps the real one and not this
    // layer. SQLite keeps the pointers to _vfs and _name, so both must stay in place until the
    // destructor unregisters them.
    sqlite3_vfs_register(&_vfs, 0);
}

SqliteCountingVfs::~SqliteCountingVfs() {
    sqlite3_vfs_unregister(&_vfs);
}

int SqliteCountingVfs::Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                            int* outFlags) {
    auto* self = static_cast<SqliteCountingVfs*>(vfs->pAppData);
    auto* f = reinterpret_cast<File*>(file);
    // SQLite calls xClose after a failed open too if pMethods is set, so it stays null until the
    // inner file has methods to forward to.
    f->base.pMethods = nullptr;
    f->owner = self;
    f->inner = reinterpret_cast<sqlite3_file*>(f + 1);
    int rc = self->_inner->xOpen(self->_inner, name, f->inner, flags, outFlags);
    const sqlite3_io_methods* im = f->inner->pMethods;
    if (!im) return rc;  // nothing to close: SQLite does not call ours either
    f->methods = kMethods;
    // An inner file of version 2 gives 2, so SQLite never calls xFetch on it; a version above 3 is
    // cut to what kMethods covers.
    f->methods.iVersion = std::min(im->iVersion, 3);
    // Written inside a member function because _syncs is private, which the lambdas of kMethods
    // could not reach.
    f->methods.xSync = [](sqlite3_file* p, int syncFlags) {
        auto* me = reinterpret_cast<File*>(p);
        int result = me->inner->pMethods->xSync(me->inner, syncFlags);
        // Failed syncs are not counted. Relaxed order is enough, as the number guards no other
        // data.
        if (result == SQLITE_OK) me->owner->_syncs.fetch_add(1, std::memory_order_relaxed);
        return result;
    };
    f->base.pMethods = &f->methods;
    return rc;
}

}  // namespace quill::server
