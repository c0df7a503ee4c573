#include "server/store/SqliteStorage.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "server/store/FaultyStorage.h"
#include "server/store/Migrations.h"
#include "server/store/SqliteConnection.h"
#include "server/store/SqliteCountingVfs.h"

namespace quill::server {
namespace {

constexpr int kReaders = 8;

// SQLite's own busy handler sleeps in steps of up to 100 ms; locks here are
// held for well under a millisecond, so wait in short steps (up to 5 s).
int ShortBusyWait(void*, int count) {
    if (count >= 50000) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 1;
}

class SqliteDb final : public Storage {
  public:
    SqliteDb(std::unique_ptr<SqliteCountingVfs> vfs, std::unique_ptr<SqliteConnection> writer,
             std::vector<std::unique_ptr<SqliteConnection>> readers, FaultPlan* faults,
             const SqliteTuning& tuning)
        : _vfs(std::move(vfs)),
          _writer(std::move(writer)),
          _faults(faults),
          _batchMax(tuning.commitEach ? 1 : kBatchMax),
          _idleReaders(std::move(readers)) {}
    ~SqliteDb() override {
        StopCheckpointer();
        StopWriter();
        sqlite3_close(_checkpointDb);
        _idleReaders.clear();
        // The writer closes last: closing the last connection checkpoints and
        // removes the WAL.
        _writer.reset();
    }

    // Checkpoints run on a connection of their own, so commits never wait for
    // their fsync: passive ones copy the WAL into the file beside the writer.
    // A writer that never pauses keeps them from ever finishing, and the WAL
    // would grow without end; so past a limit the writer is held between two
    // batches for the short rest of the work, and the WAL starts over.
    void StartCheckpointer(sqlite3* db) {
        _checkpointDb = db;
        // A connection joins the WAL only with its first read; until then a
        // checkpoint on it does nothing.
        sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // Replaces the automatic checkpoint, which would run inside the commit.
        sqlite3_wal_hook(
            _writer->Handle(),
            [](void* self, sqlite3*, const char*, int pages) {
                auto* db = static_cast<SqliteDb*>(self);
                db->_walPages = pages;
                if (pages >= kCheckpointPages) db->NudgeCheckpointer();
                return SQLITE_OK;
            },
            this);
        _checkpointThread = std::thread([this] { CheckpointLoop(); });
    }

    Status Migrate() {
        SqliteConnection& c = *_writer;
        try {
            c.Exec(
                "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                "name TEXT NOT NULL, applied_at INTEGER NOT NULL)");
            int current = c.CurrentVersion();
            for (const Migration& m : SqliteMigrations()) {
                if (m.version <= current) continue;
                c.Exec("BEGIN IMMEDIATE");
                try {
                    c.Exec(m.sql);
                    c.Prepare(
                         "INSERT INTO schema_migrations (version, name, applied_at) "
                         "VALUES (?, ?, strftime('%s','now'))")
                        .Bind(m.version)
                        .Bind(std::string(m.name))
                        .Step();
                    c.Exec("COMMIT");
                } catch (...) {
                    c.ExecOk("ROLLBACK");
                    throw;
                }
            }
        } catch (const SqliteError& e) {
            return Status(Code::Internal, std::string("sqlite migration failed: ") + e.what());
        }
        return Status::Ok();
    }

    // Requests queue their bodies; the writer thread runs a batch of them in
    // one transaction, each inside its own savepoint so a refused request
    // undoes only itself, and answers them all after the one commit. A
    // request that finds nothing running and nothing queued runs its own
    // batch at once: on a quiet server a write then costs no hand-over to the
    // writer thread and back. Requests that come meanwhile queue for the
    // writer thread, which runs batch after batch without a pause.
    Status Run(const std::function<Status(StoreTx&)>& body) override {
        Job job;
        job.body = &body;
        std::unique_lock<std::mutex> lock(_queueMutex);
        if (!_writing && !_holdWriter && _queue.empty()) {
            _writing = true;
            lock.unlock();
            std::vector<Job*> alone{&job};
            RunGuarded(alone);
            lock.lock();
            _writing = false;
            _writerRests.notify_all();
            if (!_queue.empty() || _stopping) _queueReady.notify_one();
            return job.result;
        }
        _queue.push_back(&job);
        _queueReady.notify_one();
        job.answered.wait(lock, [&] { return job.done; });
        return job.result;
    }

    // Reads run on their own connections beside the writer (WAL readers see
    // the last commit and never wait for the writer).
    Status Read(const std::function<Status(StoreTx&)>& body) override {
        std::unique_ptr<SqliteConnection> conn;
        {
            std::unique_lock<std::mutex> lock(_readerMutex);
            _readerFree.wait(lock, [&] { return !_idleReaders.empty(); });
            conn = std::move(_idleReaders.back());
            _idleReaders.pop_back();
        }
        Status result;
        // A reader whose last commit and rollback both failed is still inside that read.
        if (!sqlite3_get_autocommit(conn->Handle())) conn->ExecOk("ROLLBACK");
        if (!conn->ExecOk("BEGIN")) {
            result = Status(Code::Internal,
                            std::string("sqlite begin failed: ") + sqlite3_errmsg(conn->Handle()));
        } else {
            conn->failed = Status::Ok();
            conn->ForgetAccounts();
            result = body(*conn);
            if (result.ok() && !conn->failed.ok()) result = conn->failed;
            // A reader left inside its transaction would never see a later commit.
            if (!conn->ExecOk("COMMIT")) conn->ExecOk("ROLLBACK");
        }
        {
            std::lock_guard<std::mutex> lock(_readerMutex);
            _idleReaders.push_back(std::move(conn));
        }
        _readerFree.notify_one();
        return result;
    }

    void StartWriter() {
        _writerThread = std::thread([this] { WriterLoop(); });
    }

    Status Ping() override {
        return Read([](StoreTx&) { return Status::Ok(); });
    }
    const char* Kind() const override { return "sqlite"; }
    std::optional<StoreCounters> Counters() const override {
        StoreCounters c;
        c.commits = _commits.load(std::memory_order_relaxed);
        c.batches = _batches.load(std::memory_order_relaxed);
        c.syncs = _vfs->Syncs();
        return c;
    }
    int SchemaVersion() override {
        int version = -1;
        Status read = Read([&](StoreTx& tx) {
            try {
                version = static_cast<SqliteConnection&>(tx).CurrentVersion();
            } catch (const SqliteError& e) {
                return Status(Code::Internal, std::string("sqlite: ") + e.what());
            }
            return Status::Ok();
        });
        return read.ok() ? version : -1;
    }

  private:
    struct Job {
        const std::function<Status(StoreTx&)>* body = nullptr;
        Status result;
        bool done = false;
        // Its own, so a batch wakes only the requests it answers.
        std::condition_variable answered;
    };
    static constexpr size_t kBatchMax = 64;
    // A short WAL: the disk writes after each restart grow with it, and
    // requests wait on them (a 256 MiB WAL stalled them for 200 ms, 64 MiB
    // for 15 ms, 16 MiB for under 2 ms).
    static constexpr int kCheckpointPages = 1000;  // 4 MiB
    static constexpr int kRestartPages = 4096;     // 16 MiB of WAL
    static constexpr std::chrono::milliseconds kCheckpointSpacing{250};

    void StopWriter() {
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            _stopping = true;
        }
        _queueReady.notify_all();
        if (_writerThread.joinable()) _writerThread.join();
    }

    void WriterLoop() {
        std::vector<Job*> batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(_queueMutex);
                _writerRests.notify_all();
                _queueReady.wait(lock, [&] {
                    return !_writing && (_stopping || (!_queue.empty() && !_holdWriter));
                });
                if (_queue.empty()) return;  // stopping, and everything answered
                _writing = true;
                while (!_queue.empty() && batch.size() < _batchMax) {
                    batch.push_back(_queue.front());
                    _queue.pop_front();
                }
            }
            RunGuarded(batch);
            {
                std::lock_guard<std::mutex> lock(_queueMutex);
                _writing = false;
                // Notified under the lock: once it is free the request may
                // return, and its Job is gone.
                for (Job* job : batch) {
                    job->done = true;
                    job->answered.notify_one();
                }
            }
            batch.clear();
        }
    }

    void NudgeCheckpointer() {
        {
            std::lock_guard<std::mutex> lock(_checkpointMutex);
            _checkpointDue = true;
        }
        _checkpointWake.notify_one();
    }

    void CheckpointLoop() {
        std::unique_lock<std::mutex> lock(_checkpointMutex);
        while (!_checkpointStop) {
            _checkpointWake.wait_for(lock, std::chrono::seconds(1),
                                     [&] { return _checkpointDue || _checkpointStop; });
            _checkpointDue = false;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(_checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
            if (_walPages.load() > kRestartPages) {
                HoldWriter(true);
                if (sqlite3_wal_checkpoint_v2(_checkpointDb, nullptr, SQLITE_CHECKPOINT_RESTART,
                                              nullptr, nullptr) == SQLITE_OK)
                    _walPages = 0;
                HoldWriter(false);
            }
            lock.lock();
            // Each checkpoint ends in an fsync: at most a few per second.
            _checkpointWake.wait_for(lock, kCheckpointSpacing, [&] { return _checkpointStop; });
        }
    }

    // Holding waits until no batch is running (no transaction open).
    void HoldWriter(bool hold) {
        std::unique_lock<std::mutex> lock(_queueMutex);
        _holdWriter = hold;
        if (hold)
            _writerRests.wait(lock, [&] { return !_writing || _stopping; });
        else
            _queueReady.notify_all();
    }

    // A batch whose statements throw is undone as a whole, never half left open.
    void RunGuarded(std::vector<Job*>& batch) {
        try {
            RunBatch(batch);
        } catch (const std::exception& e) {
            FailBatch(batch, std::string("sqlite batch failed: ") + e.what());
        } catch (...) {
            FailBatch(batch, "sqlite batch failed");
        }
    }

    void FailBatch(std::vector<Job*>& batch, const std::string& why) {
        SqliteConnection& c = *_writer;
        if (!sqlite3_get_autocommit(c.Handle())) (void)Control(c, "ROLLBACK", "sql:ROLLBACK");
        for (Job* job : batch) job->result = Status(Code::Internal, why);
    }

    void StopCheckpointer() {
        {
            std::lock_guard<std::mutex> lock(_checkpointMutex);
            _checkpointStop = true;
        }
        _checkpointWake.notify_one();
        if (_checkpointThread.joinable()) _checkpointThread.join();
    }

    // The batch writer's own statements; a failed one is never ignored, and
    // faults can be injected into each by name.
    Status Control(SqliteConnection& c, const char* sql, const char* op) {
        if (_faults && _faults->Hit(op))
            return Status(Code::Internal, std::string("injected sqlite fault in ") + sql);
        if (!c.ExecOk(sql))
            return Status(Code::Internal,
                          std::string(sql) + " failed: " + sqlite3_errmsg(c.Handle()));
        return Status::Ok();
    }

    Status Begin(SqliteConnection& c) {
        // A rollback that failed leaves the last batch's transaction open; it
        // must end before anything else runs on it.
        if (!sqlite3_get_autocommit(c.Handle())) QUILL_TRY(Control(c, "ROLLBACK", "sql:ROLLBACK"));
        return Control(c, "BEGIN IMMEDIATE", "sql:BEGIN");
    }

    void RunBatch(std::vector<Job*>& batch) {
        SqliteConnection& c = *_writer;
        sqlite3* db = c.Handle();
        std::vector<Job*> pending;  // succeeded, waiting for the commit
        bool open = false;
        // Ends the transaction without committing it: what the pending
        // requests wrote is gone, so they fail too.
        auto abandon = [&](const std::string& why) {
            for (Job* j : pending) j->result = Status(Code::Internal, why);
            pending.clear();
            if (open && !sqlite3_get_autocommit(db)) {
                // Should this fail too, Begin ends the transaction before the next batch.
                (void)Control(c, "ROLLBACK", "sql:ROLLBACK");
            }
            open = false;
        };
        for (Job* job : batch) {
            if (!open) {
                Status begun = Begin(c);
                if (!begun.ok()) {
                    job->result = begun;
                    continue;
                }
                open = true;
            }
            // Without its savepoint a refused request could not be undone on
            // its own, so it does not run.
            Status marked = Control(c, "SAVEPOINT request", "sql:SAVEPOINT");
            if (!marked.ok()) {
                job->result = marked;
                if (sqlite3_get_autocommit(db)) abandon("sqlite transaction aborted");
                continue;
            }
            c.failed = Status::Ok();
            // A request undone to its savepoint leaves no account as it saved it.
            c.ForgetAccounts();
            Status result = (*job->body)(c);
            if (result.ok() && !c.failed.ok()) result = c.failed;
            if (sqlite3_get_autocommit(db)) {
                // A fault rolled the whole transaction back: earlier work is gone too.
                open = false;
                abandon("sqlite transaction aborted");
                job->result =
                    result.ok() ? Status(Code::Internal, "sqlite transaction aborted") : result;
                continue;
            }
            if (result.ok()) {
                Status released = Control(c, "RELEASE request", "sql:RELEASE");
                if (released.ok()) {
                    job->result = result;
                    pending.push_back(job);
                    continue;
                }
                // Still inside its savepoint: undone like a refusal, answered as a fault.
                result = released;
            }
            job->result = result;
            Status undone = Control(c, "ROLLBACK TO request", "sql:ROLLBACK TO");
            if (undone.ok()) undone = Control(c, "RELEASE request", "sql:RELEASE");
            // The refused request's writes may still be in the transaction.
            if (!undone.ok()) abandon("sqlite savepoint rollback failed: " + undone.message());
        }
        if (!open) return;
        // With synchronous=FULL the WAL is on disk when COMMIT returns; only
        // then are the batch's requests answered (by the caller).
        Status committed = Control(c, "COMMIT", "sql:COMMIT");
        if (!committed.ok()) {
            abandon("sqlite commit failed: " + committed.message());
            return;
        }
        _batches.fetch_add(1, std::memory_order_relaxed);
        _commits.fetch_add(pending.size(), std::memory_order_relaxed);
    }

    // First member: it goes last, once every connection on it is closed.
    std::unique_ptr<SqliteCountingVfs> _vfs;
    std::unique_ptr<SqliteConnection> _writer;
    FaultPlan* _faults = nullptr;
    size_t _batchMax;
    std::atomic<uint64_t> _commits{0}, _batches{0};
    std::atomic<int> _walPages{0};  // frames in the WAL, from the writer's WAL hook

    sqlite3* _checkpointDb = nullptr;
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointWake;
    bool _checkpointDue = false, _checkpointStop = false;
    std::thread _checkpointThread;

    std::mutex _queueMutex;
    std::condition_variable _queueReady;
    std::deque<Job*> _queue;
    bool _stopping = false;
    bool _holdWriter = false;
    bool _writing = false;  // a batch is running, on the writer thread or a request's
    std::condition_variable _writerRests;
    std::thread _writerThread;

    std::mutex _readerMutex;
    std::condition_variable _readerFree;
    std::vector<std::unique_ptr<SqliteConnection>> _idleReaders;
};

}  // namespace

Result<std::unique_ptr<Storage>> SqliteStorage::Open(const std::string& path, FaultPlan* faults,
                                                     const SqliteTuning& tuning) {
    // Declared first: the connections below close before it goes.
    auto vfs = std::make_unique<SqliteCountingVfs>();
    const std::string vfsName = vfs->Name();
    auto open = [&](int flags, sqlite3** db) -> Status {
        if (sqlite3_open_v2(path.c_str(), db, flags | SQLITE_OPEN_NOMUTEX, vfsName.c_str()) !=
            SQLITE_OK) {
            std::string message = *db ? sqlite3_errmsg(*db) : "out of memory";
            sqlite3_close(*db);
            *db = nullptr;
            return Status(Code::Internal, "cannot open sqlite database " + path + ": " + message);
        }
        sqlite3_busy_handler(*db, ShortBusyWait, nullptr);
        return Status::Ok();
    };
    sqlite3* writerDb = nullptr;
    QUILL_TRY(open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &writerDb));
    auto writer = std::make_unique<SqliteConnection>(writerDb);
    // FULL syncs the WAL in every commit, so an answered write survives a
    // power cut; the batch writer pays that sync once per batch. NORMAL (an
    // operator's choice) skips it: a power cut loses the last answered commits,
    // though it never corrupts the file.
    std::string setup = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") +
                        (tuning.synchronousNormal ? "NORMAL" : "FULL") +
                        "; PRAGMA foreign_keys=ON; PRAGMA journal_size_limit=67108864;";
    if (!writer->ExecOk(setup.c_str()))
        return Status(Code::Internal,
                      std::string("sqlite set-up failed: ") + sqlite3_errmsg(writerDb));

    std::vector<std::unique_ptr<SqliteConnection>> readers;
    for (int i = 0; i < kReaders; ++i) {
        sqlite3* r = nullptr;
        QUILL_TRY(open(SQLITE_OPEN_READONLY, &r));
        readers.push_back(std::make_unique<SqliteConnection>(r));
    }
    auto storage = std::make_unique<SqliteDb>(std::move(vfs), std::move(writer), std::move(readers),
                                              faults, tuning);
    Status migrated = storage->Migrate();
    if (!migrated.ok()) return migrated;
    sqlite3* second = nullptr;
    QUILL_TRY(open(SQLITE_OPEN_READWRITE, &second));
    // A checkpoint must sync the file before the WAL starts over; say so
    // rather than rely on the library's compiled-in default.
    sqlite3_exec(second, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    storage->StartCheckpointer(second);
    storage->StartWriter();
    return std::unique_ptr<Storage>(std::move(storage));
}

}  // namespace quill::server
