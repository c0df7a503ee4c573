#include "server/store/SqliteStorage.h"

#include <sqlite3.h>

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

// Checkpoints run on a connection of their own, so a commit never waits for
// the fsync of a checkpoint. The writer's WAL hook wakes it once enough pages
// have gathered; passive checkpoints never block the writer.
class Checkpointer {
public:
    static constexpr int kPages = 1000;

    explicit Checkpointer(sqlite3* db) : _db(db), _thread([this] { Loop(); }) {}
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        _thread.join();
        sqlite3_close(_db);
    }
    void Nudge() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _due = true;
        }
        _wake.notify_one();
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_stop) {
            _wake.wait_for(lock, std::chrono::seconds(1), [&] { return _due || _stop; });
            _due = false;
            lock.unlock();
            sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* _db;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _due = false;
    bool _stop = false;
    std::thread _thread;
};

class SqliteDb final : public Storage, private StoreTx {
public:
    explicit SqliteDb(sqlite3* db) : _db(db) {}
    ~SqliteDb() override {
        StopWriter();
        _checkpointer.reset();
        for (auto& [sql, s] : _cache) sqlite3_finalize(s);
        // Closing the last connection checkpoints and removes the WAL.
        sqlite3_close(_db);
    }

    void StartCheckpointer(sqlite3* second) {
        _checkpointer = std::make_unique<Checkpointer>(second);
        // Replaces the automatic checkpoint, which would run inside the commit.
        sqlite3_wal_hook(
            _db,
            [](void* self, sqlite3*, const char*, int pages) {
                if (pages >= Checkpointer::kPages) static_cast<SqliteDb*>(self)->_checkpointer->Nudge();
                return SQLITE_OK;
            },
            this);
    }

    Status Migrate() {
        std::lock_guard<std::mutex> lock(_mutex);
        try {
            Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                 "name TEXT NOT NULL, applied_at INTEGER NOT NULL)");
            int current = CurrentVersion();
            for (const Migration& m : SqliteMigrations()) {
                if (m.version <= current) continue;
                Exec("BEGIN IMMEDIATE");
                try {
                    Exec(m.sql);
                    Prepare("INSERT INTO schema_migrations (version, name, applied_at) "
                            "VALUES (?, ?, strftime('%s','now'))")
                        .Bind(m.version)
                        .Bind(std::string(m.name))
                        .Step();
                    Exec("COMMIT");
                } catch (...) {
                    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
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

    void StartWriter() {
        _writer = std::thread([this] { WriterLoop(); });
    }

    void StopWriter() {
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            _stopping = true;
        }
        _queueReady.notify_all();
        if (_writer.joinable()) _writer.join();
    }

    Status Ping() override {
        return Run([](StoreTx&) { return Status::Ok(); });
    }
    const char* Kind() const override { return "sqlite"; }
    int SchemaVersion() override {
        std::lock_guard<std::mutex> lock(_mutex);
        try {
            return CurrentVersion();
        } catch (const SqliteError&) {
            return -1;
        }
    }

private:
    struct Job {
        const std::function<Status(StoreTx&)>* body;
        Status result;
        bool done = false;
    };
    static constexpr size_t kBatchMax = 64;

    void WriterLoop() {
        std::vector<Job*> batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(_queueMutex);
                _queueReady.wait(lock, [&] { return _stopping || !_queue.empty(); });
                if (_queue.empty()) return;  // stopping, and everything answered
                while (!_queue.empty() && batch.size() < kBatchMax) {
                    batch.push_back(_queue.front());
                    _queue.pop_front();
                }
            }
            {
                std::lock_guard<std::mutex> lock(_mutex);
                RunBatch(batch);
            }
            {
                std::lock_guard<std::mutex> lock(_queueMutex);
                for (Job* job : batch) job->done = true;
            }
            _jobDone.notify_all();
            batch.clear();
        }
    }

    bool ExecOk(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    void RunBatch(std::vector<Job*>& batch) {
        std::vector<Job*> pending;  // succeeded, waiting for the commit
        bool open = false;
        auto failPending = [&](const std::string& why) {
            for (Job* j : pending) j->result = Status(Code::Internal, why);
            pending.clear();
        };
        for (Job* job : batch) {
            if (!open) {
                if (!ExecOk("BEGIN IMMEDIATE")) {
                    job->result = Status(Code::Internal, std::string("sqlite begin failed: ") + sqlite3_errmsg(_db));
                    continue;
                }
                open = true;
            }
            ExecOk("SAVEPOINT request");
            _failed = Status::Ok();
            Status result = (*job->body)(*this);
            if (result.ok() && !_failed.ok()) result = _failed;
            if (sqlite3_get_autocommit(_db)) {
                // A fault rolled the whole transaction back: earlier work is gone too.
                open = false;
                failPending("sqlite transaction aborted");
                job->result = result.ok() ? Status(Code::Internal, "sqlite transaction aborted") : result;
                continue;
            }
            if (result.ok()) {
                ExecOk("RELEASE request");
                pending.push_back(job);
            } else {
                ExecOk("ROLLBACK TO request");
                ExecOk("RELEASE request");
            }
            job->result = result;
        }
        if (!open) return;
        if (!ExecOk("COMMIT")) {
            failPending(std::string("sqlite commit failed: ") + sqlite3_errmsg(_db));
            ExecOk("ROLLBACK");
        }
    }

    // Storage faults inside a transaction become values, and doom the commit.
    template <class F>
    auto Guard(F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const SqliteError& e) {
            _failed = Status(Code::Internal, std::string("sqlite: ") + e.what());
            return _failed;
        }
    }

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
    std::mutex _mutex;
    std::unordered_map<std::string, sqlite3_stmt*> _cache;
    Status _failed;
    std::unique_ptr<Checkpointer> _checkpointer;

    std::mutex _queueMutex;
    std::condition_variable _queueReady, _jobDone;
    std::deque<Job*> _queue;
    bool _stopping = false;
    std::thread _writer;
};

}  // namespace

Result<std::unique_ptr<Storage>> SqliteStorage::Open(const std::string& path) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Status(Code::Internal, "cannot open sqlite database " + path + ": " + message);
    }
    auto storage = std::make_unique<SqliteDb>(db);
    // NORMAL keeps commits cheap in WAL mode; a power cut can lose the last
    // commits but never corrupts the file.
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
        "PRAGMA busy_timeout=5000;";
    char* err = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "unknown";
        sqlite3_free(err);
        return Status(Code::Internal, "sqlite set-up failed: " + message);
    }
    Status migrated = storage->Migrate();
    if (!migrated.ok()) return migrated;
    sqlite3* second = nullptr;
    if (sqlite3_open_v2(path.c_str(), &second, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(second);
        return Status(Code::Internal, "cannot open the checkpoint connection of " + path);
    }
    sqlite3_busy_timeout(second, 5000);
    storage->StartCheckpointer(second);
    storage->StartWriter();
    return std::unique_ptr<Storage>(std::move(storage));
}

}  // namespace quill::server
