#include "server/store/SqliteStorage.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/store/Migrations.h"

namespace quill::server {
namespace {

struct SqliteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Stmt {
public:
    Stmt(sqlite3* db, sqlite3_stmt* s) : _db(db), _s(s) {}
    Stmt& Bind(int64_t v) {
        Check(sqlite3_bind_int64(_s, ++_n, v));
        return *this;
    }
    Stmt& Bind(const std::string& v) {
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
    ~Stmt() {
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

constexpr int kReaders = 8;

// SQLite's own busy handler sleeps in steps of up to 100 ms; locks here are
// held for well under a millisecond, so wait in short steps (up to 5 s).
int ShortBusyWait(void*, int count) {
    if (count >= 50000) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 1;
}

const char* kAccountColumns =
    "id, provider, device_id, facebook_id, name, avatar, level, exp, coin, ticket, keys, "
    "item_coin, item_chest, item_single_daub, item_double_daub, item_bomb, item_instant_bingo, "
    "bingo_count, tutorial, created_at, level_bonus_at, wheel_bonus_at, calendar_bonus_at, "
    "calendar_day, ads_day, ads_count, deleted_at";

AccountRow ReadAccount(const Stmt& s) {
    AccountRow a;
    int c = 0;
    a.id = s.Int(c++);
    a.provider = static_cast<Provider>(s.Int(c++));
    a.deviceId = s.Text(c++);
    a.facebookId = s.Text(c++);
    a.name = s.Text(c++);
    a.avatar = static_cast<int>(s.Int(c++));
    a.level = static_cast<int>(s.Int(c++));
    a.exp = s.Int(c++);
    a.wallet.coin = s.Int(c++);
    a.wallet.ticket = s.Int(c++);
    a.wallet.key = s.Int(c++);
    for (auto& item : a.wallet.items) item = s.Int(c++);
    a.bingoCount = s.Int(c++);
    a.tutorial = static_cast<int>(s.Int(c++));
    a.createdAt = s.Int(c++);
    a.levelBonusAt = s.Int(c++);
    a.wheelBonusAt = s.Int(c++);
    a.calendarBonusAt = s.Int(c++);
    a.calendarDay = static_cast<int>(s.Int(c++));
    a.adsDay = s.Int(c++);
    a.adsCount = static_cast<int>(s.Int(c++));
    a.deletedAt = s.Int(c++);
    return a;
}

// Binds every column after id, in kAccountColumns order.
void BindAccount(Stmt& s, const AccountRow& a) {
    s.Bind(static_cast<int64_t>(a.provider)).Bind(a.deviceId).Bind(a.facebookId).Bind(a.name);
    s.Bind(a.avatar).Bind(a.level).Bind(a.exp);
    s.Bind(a.wallet.coin).Bind(a.wallet.ticket).Bind(a.wallet.key);
    for (int64_t item : a.wallet.items) s.Bind(item);
    s.Bind(a.bingoCount).Bind(a.tutorial).Bind(a.createdAt).Bind(a.levelBonusAt);
    s.Bind(a.wheelBonusAt).Bind(a.calendarBonusAt).Bind(a.calendarDay).Bind(a.adsDay);
    s.Bind(a.adsCount).Bind(a.deletedAt);
}

// One connection with its statement cache; it is the StoreTx of the
// transaction running on it. Used by one thread at a time.
class SqliteConn final : public StoreTx {
public:
    explicit SqliteConn(sqlite3* db) : _db(db) {}
    ~SqliteConn() override {
        for (auto& [sql, s] : _cache) sqlite3_finalize(s);
        sqlite3_close(_db);
    }
    sqlite3* Handle() const { return _db; }
    Status failed;

    void Exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string message = err ? err : "unknown error";
            sqlite3_free(err);
            throw SqliteError(message);
        }
    }

    Stmt Prepare(const std::string& sql) {
        auto it = _cache.find(sql);
        if (it == _cache.end()) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v3(_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
                SQLITE_OK)
                throw SqliteError(sqlite3_errmsg(_db));
            it = _cache.emplace(sql, s).first;
        }
        return Stmt(_db, it->second);
    }

    int CurrentVersion() {
        Stmt s = Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
        return s.Step() ? static_cast<int>(s.Int(0)) : 0;
    }

    bool ExecOk(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    // Storage faults inside a transaction become values, and doom the commit.
    template <class F>
    auto Guard(F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const SqliteError& e) {
            failed = Status(Code::Internal, std::string("sqlite: ") + e.what());
            return failed;
        }
    }

    Result<std::optional<AccountRow>> FindOne(const std::string& where, const std::string& arg) {
        return Guard([&]() -> Result<std::optional<AccountRow>> {
            Stmt s = Prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where);
            s.Bind(arg);
            if (!s.Step()) return std::optional<AccountRow>();
            return std::optional<AccountRow>(ReadAccount(s));
        });
    }

    Result<std::optional<AccountRow>> FindGuest(const std::string& deviceId) override {
        return FindOne("provider = 0 AND device_id = ? AND device_id <> '' AND deleted_at = 0", deviceId);
    }
    Result<std::optional<AccountRow>> FindSocial(const std::string& facebookId) override {
        return FindOne("facebook_id = ? AND facebook_id <> '' AND deleted_at = 0", facebookId);
    }
    Result<std::optional<AccountRow>> LoadAccount(int64_t id) override {
        return Guard([&]() -> Result<std::optional<AccountRow>> {
            Stmt s = Prepare(std::string("SELECT ") + kAccountColumns +
                             " FROM accounts WHERE id = ? AND deleted_at = 0");
            s.Bind(id);
            if (!s.Step()) return std::optional<AccountRow>();
            return std::optional<AccountRow>(ReadAccount(s));
        });
    }
    Result<std::optional<int64_t>> CreateAccount(const AccountRow& row) override {
        return Guard([&]() -> Result<std::optional<int64_t>> {
            Stmt s = Prepare(
                "INSERT INTO accounts (provider, device_id, facebook_id, name, avatar, level, exp, "
                "coin, ticket, keys, item_coin, item_chest, item_single_daub, item_double_daub, "
                "item_bomb, item_instant_bingo, bingo_count, tutorial, created_at, level_bonus_at, "
                "wheel_bonus_at, calendar_bonus_at, calendar_day, ads_day, ads_count, deleted_at) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT DO NOTHING");
            BindAccount(s, row);
            s.Step();
            if (sqlite3_changes(_db) == 0) return std::optional<int64_t>();
            return std::optional<int64_t>(sqlite3_last_insert_rowid(_db));
        });
    }
    Status SaveAccount(const AccountRow& row) override {
        return Guard([&]() -> Status {
            Stmt s = Prepare(
                "UPDATE accounts SET provider=?, device_id=?, facebook_id=?, name=?, avatar=?, "
                "level=?, exp=?, coin=?, ticket=?, keys=?, item_coin=?, item_chest=?, "
                "item_single_daub=?, item_double_daub=?, item_bomb=?, item_instant_bingo=?, "
                "bingo_count=?, tutorial=?, created_at=?, level_bonus_at=?, wheel_bonus_at=?, "
                "calendar_bonus_at=?, calendar_day=?, ads_day=?, ads_count=?, deleted_at=? "
                "WHERE id=?");
            BindAccount(s, row);
            s.Bind(row.id);
            s.Step();
            return Status::Ok();
        });
    }

    Result<bool> InsertLedger(const LedgerRow& r) override {
        return Guard([&]() -> Result<bool> {
            Stmt s = Prepare(
                "INSERT INTO ledger (account_id, reason, idempotency_key, d_coin, d_ticket, d_keys, "
                "d_item_coin, d_item_chest, d_item_single_daub, d_item_double_daub, d_item_bomb, "
                "d_item_instant_bingo, d_exp, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
                "ON CONFLICT (idempotency_key) DO NOTHING");
            s.Bind(r.accountId).Bind(std::string(LedgerReasonName(r.reason))).Bind(r.idempotencyKey);
            s.Bind(r.delta.coin).Bind(r.delta.ticket).Bind(r.delta.key);
            for (int64_t item : r.delta.items) s.Bind(item);
            s.Bind(r.expDelta).Bind(r.createdAt);
            s.Step();
            return sqlite3_changes(_db) == 1;
        });
    }
    Result<bool> LedgerHas(const std::string& key) override {
        return Guard([&]() -> Result<bool> {
            Stmt s = Prepare("SELECT 1 FROM ledger WHERE idempotency_key = ?");
            s.Bind(key);
            return s.Step();
        });
    }

    Status InsertSession(const SessionRow& r) override {
        return Guard([&]() -> Status {
            Stmt s = Prepare("INSERT INTO sessions (token_hash, account_id, created_at, expires_at) "
                             "VALUES (?,?,?,?)");
            s.Bind(r.tokenHash).Bind(r.accountId).Bind(r.createdAt).Bind(r.expiresAt);
            s.Step();
            return Status::Ok();
        });
    }
    Result<std::optional<SessionRow>> FindSession(const std::string& hash) override {
        return Guard([&]() -> Result<std::optional<SessionRow>> {
            Stmt s = Prepare("SELECT token_hash, account_id, created_at, expires_at FROM sessions "
                             "WHERE token_hash = ?");
            s.Bind(hash);
            if (!s.Step()) return std::optional<SessionRow>();
            return std::optional<SessionRow>(SessionRow{s.Text(0), s.Int(1), s.Int(2), s.Int(3)});
        });
    }
    Status DeleteSessions(int64_t accountId) override {
        return Guard([&]() -> Status {
            Stmt s = Prepare("DELETE FROM sessions WHERE account_id = ?");
            s.Bind(accountId);
            s.Step();
            return Status::Ok();
        });
    }
    Status DeleteExpiredSessions(int64_t accountId, int64_t now) override {
        return Guard([&]() -> Status {
            Stmt s = Prepare("DELETE FROM sessions WHERE account_id = ? AND expires_at <= ?");
            s.Bind(accountId).Bind(now);
            s.Step();
            return Status::Ok();
        });
    }

    Result<int64_t> InsertRound(const RoundRow& r) override {
        return Guard([&]() -> Result<int64_t> {
            Stmt s = Prepare("INSERT INTO rounds (account_id, theme_id, card_count, auto_daub_count, "
                             "started_at) VALUES (?,?,?,?,?)");
            s.Bind(r.accountId).Bind(r.themeId).Bind(r.cardCount).Bind(r.autoDaubCount).Bind(r.startedAt);
            s.Step();
            return static_cast<int64_t>(sqlite3_last_insert_rowid(_db));
        });
    }
    Result<std::optional<RoundRow>> LastRound(int64_t accountId) override {
        return Guard([&]() -> Result<std::optional<RoundRow>> {
            Stmt s = Prepare("SELECT id, account_id, theme_id, card_count, auto_daub_count, "
                             "started_at, reported_at, report_digest FROM rounds "
                             "WHERE account_id = ? ORDER BY id DESC LIMIT 1");
            s.Bind(accountId);
            if (!s.Step()) return std::optional<RoundRow>();
            RoundRow r{s.Int(0), s.Int(1), static_cast<int>(s.Int(2)), static_cast<int>(s.Int(3)),
                       static_cast<int>(s.Int(4)), s.Int(5), s.Int(6), s.Text(7)};
            return std::optional<RoundRow>(r);
        });
    }
    Status MarkRoundReported(int64_t roundId, int64_t at, const std::string& digest) override {
        return Guard([&]() -> Status {
            Stmt s = Prepare("UPDATE rounds SET reported_at = ?, report_digest = ? WHERE id = ?");
            s.Bind(at).Bind(digest).Bind(roundId);
            s.Step();
            return Status::Ok();
        });
    }

    Result<CollectionMap> LoadCollections(int64_t accountId) override {
        return Guard([&]() -> Result<CollectionMap> {
            Stmt s = Prepare("SELECT theme_id, pieces FROM collections WHERE account_id = ?");
            s.Bind(accountId);
            CollectionMap map;
            while (s.Step()) {
                std::array<int, 16> pieces{};
                std::string text = s.Text(1);
                for (size_t i = 0; i < 16 && i < text.size(); ++i) pieces[i] = text[i] == '1';
                map[static_cast<int>(s.Int(0))] = pieces;
            }
            return map;
        });
    }
    Status SetCollectionPiece(int64_t accountId, int themeId, int index) override {
        return Guard([&]() -> Status {
            std::string empty(16, '0');
            Stmt ins = Prepare("INSERT INTO collections (account_id, theme_id, pieces) VALUES (?,?,?) "
                               "ON CONFLICT DO NOTHING");
            ins.Bind(accountId).Bind(themeId).Bind(empty);
            ins.Step();
            Stmt up = Prepare("UPDATE collections SET pieces = substr(pieces, 1, ?) || '1' || "
                              "substr(pieces, ? + 2) WHERE account_id = ? AND theme_id = ?");
            up.Bind(index).Bind(index).Bind(accountId).Bind(themeId);
            up.Step();
            return Status::Ok();
        });
    }

    Result<std::vector<FriendRow>> ListSocialAccounts(int64_t excludeId, int limit) override {
        return Guard([&]() -> Result<std::vector<FriendRow>> {
            Stmt s = Prepare("SELECT facebook_id, name, level FROM accounts WHERE facebook_id <> '' "
                             "AND deleted_at = 0 AND id <> ? ORDER BY id LIMIT ?");
            s.Bind(excludeId).Bind(limit);
            std::vector<FriendRow> out;
            while (s.Step()) out.push_back({s.Text(0), s.Text(1), static_cast<int>(s.Int(2))});
            return out;
        });
    }
    Result<int64_t> CountInbox(int64_t accountId) override {
        return Guard([&]() -> Result<int64_t> {
            Stmt s = Prepare("SELECT COUNT(*) FROM inbox WHERE account_id = ? AND collected_at = 0");
            s.Bind(accountId);
            return s.Step() ? s.Int(0) : int64_t(0);
        });
    }

    sqlite3* _db;
    std::unordered_map<std::string, sqlite3_stmt*> _cache;
};

class SqliteDb final : public Storage {
public:
    SqliteDb(std::unique_ptr<SqliteConn> writer, std::vector<std::unique_ptr<SqliteConn>> readers)
        : _writer(std::move(writer)), _idleReaders(std::move(readers)) {}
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
        SqliteConn& c = *_writer;
        try {
            c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                   "name TEXT NOT NULL, applied_at INTEGER NOT NULL)");
            int current = c.CurrentVersion();
            for (const Migration& m : SqliteMigrations()) {
                if (m.version <= current) continue;
                c.Exec("BEGIN IMMEDIATE");
                try {
                    c.Exec(m.sql);
                    c.Prepare("INSERT INTO schema_migrations (version, name, applied_at) "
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
    // undoes only itself, and answers them all after the one commit.
    Status Run(const std::function<Status(StoreTx&)>& body) override {
        Job job{&body, Status::Ok(), false};
        std::unique_lock<std::mutex> lock(_queueMutex);
        _queue.push_back(&job);
        _queueReady.notify_one();
        _jobDone.wait(lock, [&] { return job.done; });
        return job.result;
    }

    // Reads run on their own connections beside the writer (WAL readers see
    // the last commit and never wait for the writer).
    Status Read(const std::function<Status(StoreTx&)>& body) override {
        std::unique_ptr<SqliteConn> conn;
        {
            std::unique_lock<std::mutex> lock(_readerMutex);
            _readerFree.wait(lock, [&] { return !_idleReaders.empty(); });
            conn = std::move(_idleReaders.back());
            _idleReaders.pop_back();
        }
        Status result;
        if (!conn->ExecOk("BEGIN")) {
            result = Status(Code::Internal, std::string("sqlite begin failed: ") + sqlite3_errmsg(conn->Handle()));
        } else {
            conn->failed = Status::Ok();
            result = body(*conn);
            if (result.ok() && !conn->failed.ok()) result = conn->failed;
            conn->ExecOk("COMMIT");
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
    int SchemaVersion() override {
        int version = -1;
        Read([&](StoreTx& tx) {
            try {
                version = static_cast<SqliteConn&>(tx).CurrentVersion();
            } catch (const SqliteError&) {
            }
            return Status::Ok();
        });
        return version;
    }

private:
    struct Job {
        const std::function<Status(StoreTx&)>* body;
        Status result;
        bool done = false;
    };
    static constexpr size_t kBatchMax = 64;
    static constexpr int kCheckpointPages = 4000;  // 16 MiB
    static constexpr int kRestartPages = 16384;  // 64 MiB of WAL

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
                _writerAtRest = true;
                _writerRests.notify_all();
                _queueReady.wait(lock, [&] { return _stopping || (!_queue.empty() && !_holdWriter); });
                _writerAtRest = false;
                if (_queue.empty()) return;  // stopping, and everything answered
                while (!_queue.empty() && batch.size() < kBatchMax) {
                    batch.push_back(_queue.front());
                    _queue.pop_front();
                }
            }
            RunBatch(batch);
            {
                std::lock_guard<std::mutex> lock(_queueMutex);
                for (Job* job : batch) job->done = true;
            }
            _jobDone.notify_all();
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
            sqlite3_wal_checkpoint_v2(_checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (_walPages.load() > kRestartPages) {
                HoldWriter(true);
                if (sqlite3_wal_checkpoint_v2(_checkpointDb, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                                              nullptr) == SQLITE_OK)
                    _walPages = 0;
                HoldWriter(false);
            }
            lock.lock();
        }
    }

    // Holding waits until the writer is between batches (no transaction open).
    void HoldWriter(bool hold) {
        std::unique_lock<std::mutex> lock(_queueMutex);
        _holdWriter = hold;
        if (hold)
            _writerRests.wait(lock, [&] { return _writerAtRest || _stopping; });
        else
            _queueReady.notify_all();
    }

    void StopCheckpointer() {
        {
            std::lock_guard<std::mutex> lock(_checkpointMutex);
            _checkpointStop = true;
        }
        _checkpointWake.notify_one();
        if (_checkpointThread.joinable()) _checkpointThread.join();
    }

    void RunBatch(std::vector<Job*>& batch) {
        SqliteConn& c = *_writer;
        sqlite3* db = c.Handle();
        std::vector<Job*> pending;  // succeeded, waiting for the commit
        bool open = false;
        auto failPending = [&](const std::string& why) {
            for (Job* j : pending) j->result = Status(Code::Internal, why);
            pending.clear();
        };
        for (Job* job : batch) {
            if (!open) {
                if (!c.ExecOk("BEGIN IMMEDIATE")) {
                    job->result = Status(Code::Internal, std::string("sqlite begin failed: ") + sqlite3_errmsg(db));
                    continue;
                }
                open = true;
            }
            c.ExecOk("SAVEPOINT request");
            c.failed = Status::Ok();
            Status result = (*job->body)(c);
            if (result.ok() && !c.failed.ok()) result = c.failed;
            if (sqlite3_get_autocommit(db)) {
                // A fault rolled the whole transaction back: earlier work is gone too.
                open = false;
                failPending("sqlite transaction aborted");
                job->result = result.ok() ? Status(Code::Internal, "sqlite transaction aborted") : result;
                continue;
            }
            if (result.ok()) {
                c.ExecOk("RELEASE request");
                pending.push_back(job);
            } else {
                c.ExecOk("ROLLBACK TO request");
                c.ExecOk("RELEASE request");
            }
            job->result = result;
        }
        if (!open) return;
        if (!c.ExecOk("COMMIT")) {
            failPending(std::string("sqlite commit failed: ") + sqlite3_errmsg(db));
            c.ExecOk("ROLLBACK");
        }
    }

    std::unique_ptr<SqliteConn> _writer;
    std::atomic<int> _walPages{0};  // frames in the WAL, from the writer's WAL hook

    sqlite3* _checkpointDb = nullptr;
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointWake;
    bool _checkpointDue = false, _checkpointStop = false;
    std::thread _checkpointThread;

    std::mutex _queueMutex;
    std::condition_variable _queueReady, _jobDone;
    std::deque<Job*> _queue;
    bool _stopping = false;
    bool _holdWriter = false, _writerAtRest = false;
    std::condition_variable _writerRests;
    std::thread _writerThread;

    std::mutex _readerMutex;
    std::condition_variable _readerFree;
    std::vector<std::unique_ptr<SqliteConn>> _idleReaders;
};

}  // namespace

Result<std::unique_ptr<Storage>> SqliteStorage::Open(const std::string& path) {
    auto open = [&](int flags, sqlite3** db) -> Status {
        if (sqlite3_open_v2(path.c_str(), db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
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
    auto writer = std::make_unique<SqliteConn>(writerDb);
    // NORMAL keeps commits cheap in WAL mode; a power cut can lose the last
    // commits but never corrupts the file.
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
        "PRAGMA journal_size_limit=67108864;";
    if (!writer->ExecOk(setup))
        return Status(Code::Internal, std::string("sqlite set-up failed: ") + sqlite3_errmsg(writerDb));

    std::vector<std::unique_ptr<SqliteConn>> readers;
    for (int i = 0; i < kReaders; ++i) {
        sqlite3* r = nullptr;
        QUILL_TRY(open(SQLITE_OPEN_READONLY, &r));
        readers.push_back(std::make_unique<SqliteConn>(r));
    }
    auto storage = std::make_unique<SqliteDb>(std::move(writer), std::move(readers));
    Status migrated = storage->Migrate();
    if (!migrated.ok()) return migrated;
    sqlite3* second = nullptr;
    QUILL_TRY(open(SQLITE_OPEN_READWRITE, &second));
    storage->StartCheckpointer(second);
    storage->StartWriter();
    return std::unique_ptr<Storage>(std::move(storage));
}

}  // namespace quill::server
