#include "server/store/PostgresStorage.h"

#include <condition_variable>
#include <mutex>

#include <pqxx/pqxx>

#include "server/store/Migrations.h"

namespace quill::server {
namespace {

const char* kAccountColumns =
    "id, provider, device_id, facebook_id, name, avatar, level, exp, coin, ticket, keys, "
    "item_coin, item_chest, item_single_daub, item_double_daub, item_bomb, item_instant_bingo, "
    "bingo_count, tutorial, created_at, level_bonus_at, wheel_bonus_at, calendar_bonus_at, "
    "calendar_day, ads_day, ads_count, deleted_at";

// Statements prepared on every pooled connection.
struct Prepared {
    const char* name;
    std::string sql;
};

std::vector<Prepared> Statements() {
    std::string select = std::string("SELECT ") + kAccountColumns + " FROM accounts ";
    const char* accountValues =
        "provider, device_id, facebook_id, name, avatar, level, exp, coin, ticket, keys, item_coin, "
        "item_chest, item_single_daub, item_double_daub, item_bomb, item_instant_bingo, bingo_count, "
        "tutorial, created_at, level_bonus_at, wheel_bonus_at, calendar_bonus_at, calendar_day, "
        "ads_day, ads_count, deleted_at";
    return {
        {"find_guest", select + "WHERE provider = 0 AND device_id = $1 AND device_id <> '' AND "
                                "deleted_at = 0"},
        {"find_social", select + "WHERE facebook_id = $1 AND facebook_id <> '' AND deleted_at = 0"},
        {"load_account", select + "WHERE id = $1 AND deleted_at = 0 FOR UPDATE"},
        {"create_account",
         std::string("INSERT INTO accounts (") + accountValues +
             ") VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$20,$21,"
             "$22,$23,$24,$25,$26) ON CONFLICT DO NOTHING RETURNING id"},
        {"save_account",
         "UPDATE accounts SET provider=$1, device_id=$2, facebook_id=$3, name=$4, avatar=$5, "
         "level=$6, exp=$7, coin=$8, ticket=$9, keys=$10, item_coin=$11, item_chest=$12, "
         "item_single_daub=$13, item_double_daub=$14, item_bomb=$15, item_instant_bingo=$16, "
         "bingo_count=$17, tutorial=$18, created_at=$19, level_bonus_at=$20, wheel_bonus_at=$21, "
         "calendar_bonus_at=$22, calendar_day=$23, ads_day=$24, ads_count=$25, deleted_at=$26 "
         "WHERE id=$27"},
        {"insert_ledger",
         "INSERT INTO ledger (account_id, reason, idempotency_key, d_coin, d_ticket, d_keys, "
         "d_item_coin, d_item_chest, d_item_single_daub, d_item_double_daub, d_item_bomb, "
         "d_item_instant_bingo, d_exp, created_at) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,"
         "$13,$14) ON CONFLICT (idempotency_key) DO NOTHING"},
        {"ledger_has", "SELECT 1 FROM ledger WHERE idempotency_key = $1"},
        {"insert_session", "INSERT INTO sessions (token_hash, account_id, created_at, expires_at) "
                           "VALUES ($1,$2,$3,$4)"},
        {"find_session", "SELECT token_hash, account_id, created_at, expires_at FROM sessions "
                         "WHERE token_hash = $1"},
        {"delete_sessions", "DELETE FROM sessions WHERE account_id = $1"},
        {"delete_expired", "DELETE FROM sessions WHERE account_id = $1 AND expires_at <= $2"},
        {"insert_round", "INSERT INTO rounds (account_id, theme_id, card_count, auto_daub_count, "
                         "started_at) VALUES ($1,$2,$3,$4,$5) RETURNING id"},
        {"last_round", "SELECT id, account_id, theme_id, card_count, auto_daub_count, started_at, "
                       "reported_at, report_digest FROM rounds WHERE account_id = $1 "
                       "ORDER BY id DESC LIMIT 1"},
        {"mark_round", "UPDATE rounds SET reported_at = $1, report_digest = $2 WHERE id = $3"},
        {"load_collections", "SELECT theme_id, pieces FROM collections WHERE account_id = $1"},
        {"insert_collection", "INSERT INTO collections (account_id, theme_id, pieces) "
                              "VALUES ($1,$2,$3) ON CONFLICT DO NOTHING"},
        {"set_piece", "UPDATE collections SET pieces = overlay(pieces placing '1' from $1 for 1) "
                      "WHERE account_id = $2 AND theme_id = $3"},
        {"list_social", "SELECT facebook_id, name, level FROM accounts WHERE facebook_id <> '' "
                        "AND deleted_at = 0 AND id <> $1 ORDER BY id LIMIT $2"},
        {"count_inbox", "SELECT COUNT(*) FROM inbox WHERE account_id = $1 AND collected_at = 0"},
    };
}

AccountRow ReadAccount(const pqxx::row& r) {
    AccountRow a;
    int c = 0;
    auto i64 = [&](int col) { return r[col].as<int64_t>(); };
    a.id = i64(c++);
    a.provider = static_cast<Provider>(i64(c++));
    a.deviceId = r[c++].as<std::string>();
    a.facebookId = r[c++].as<std::string>();
    a.name = r[c++].as<std::string>();
    a.avatar = static_cast<int>(i64(c++));
    a.level = static_cast<int>(i64(c++));
    a.exp = i64(c++);
    a.wallet.coin = i64(c++);
    a.wallet.ticket = i64(c++);
    a.wallet.key = i64(c++);
    for (auto& item : a.wallet.items) item = i64(c++);
    a.bingoCount = i64(c++);
    a.tutorial = static_cast<int>(i64(c++));
    a.createdAt = i64(c++);
    a.levelBonusAt = i64(c++);
    a.wheelBonusAt = i64(c++);
    a.calendarBonusAt = i64(c++);
    a.calendarDay = static_cast<int>(i64(c++));
    a.adsDay = i64(c++);
    a.adsCount = static_cast<int>(i64(c++));
    a.deletedAt = i64(c++);
    return a;
}

class PgTx final : public StoreTx {
public:
    explicit PgTx(pqxx::work& w) : _w(w) {}
    Status failed;

private:
    template <class F>
    auto Guard(F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const std::exception& e) {
            failed = Status(Code::Internal, std::string("postgresql: ") + e.what());
            return failed;
        }
    }

    template <class... Args>
    pqxx::result Exec(const char* name, Args&&... args) {
        return _w.exec_prepared(name, std::forward<Args>(args)...);
    }

    Result<std::optional<AccountRow>> One(pqxx::result r) {
        if (r.empty()) return std::optional<AccountRow>();
        return std::optional<AccountRow>(ReadAccount(r[0]));
    }

    Result<std::optional<AccountRow>> FindGuest(const std::string& deviceId) override {
        return Guard([&] { return One(Exec("find_guest", deviceId)); });
    }
    Result<std::optional<AccountRow>> FindSocial(const std::string& facebookId) override {
        return Guard([&] { return One(Exec("find_social", facebookId)); });
    }
    Result<std::optional<AccountRow>> LoadAccount(int64_t id) override {
        return Guard([&] { return One(Exec("load_account", id)); });
    }

    template <class... Extra>
    pqxx::result ExecAccount(const char* name, const AccountRow& a, Extra... extra) {
        const auto& w = a.wallet;
        return Exec(name, static_cast<int64_t>(a.provider), a.deviceId, a.facebookId, a.name,
                    int64_t(a.avatar), int64_t(a.level), a.exp, w.coin, w.ticket, w.key, w.items[0],
                    w.items[1], w.items[2], w.items[3], w.items[4], w.items[5], a.bingoCount,
                    int64_t(a.tutorial), a.createdAt, a.levelBonusAt, a.wheelBonusAt,
                    a.calendarBonusAt, int64_t(a.calendarDay), a.adsDay, int64_t(a.adsCount),
                    a.deletedAt, extra...);
    }

    Result<std::optional<int64_t>> CreateAccount(const AccountRow& row) override {
        return Guard([&]() -> Result<std::optional<int64_t>> {
            pqxx::result r = ExecAccount("create_account", row);
            if (r.empty()) return std::optional<int64_t>();
            return std::optional<int64_t>(r[0][0].as<int64_t>());
        });
    }
    Status SaveAccount(const AccountRow& row) override {
        return Guard([&]() -> Status {
            ExecAccount("save_account", row, row.id);
            return Status::Ok();
        });
    }
    Result<bool> InsertLedger(const LedgerRow& l) override {
        return Guard([&]() -> Result<bool> {
            const auto& d = l.delta;
            pqxx::result r = Exec("insert_ledger", l.accountId, std::string(LedgerReasonName(l.reason)),
                                  l.idempotencyKey, d.coin, d.ticket, d.key, d.items[0], d.items[1],
                                  d.items[2], d.items[3], d.items[4], d.items[5], l.expDelta,
                                  l.createdAt);
            return r.affected_rows() == 1;
        });
    }
    Result<bool> LedgerHas(const std::string& key) override {
        return Guard([&]() -> Result<bool> { return !Exec("ledger_has", key).empty(); });
    }
    Status InsertSession(const SessionRow& s) override {
        return Guard([&]() -> Status {
            Exec("insert_session", s.tokenHash, s.accountId, s.createdAt, s.expiresAt);
            return Status::Ok();
        });
    }
    Result<std::optional<SessionRow>> FindSession(const std::string& hash) override {
        return Guard([&]() -> Result<std::optional<SessionRow>> {
            pqxx::result r = Exec("find_session", hash);
            if (r.empty()) return std::optional<SessionRow>();
            return std::optional<SessionRow>(SessionRow{r[0][0].as<std::string>(),
                                                        r[0][1].as<int64_t>(), r[0][2].as<int64_t>(),
                                                        r[0][3].as<int64_t>()});
        });
    }
    Status DeleteSessions(int64_t accountId) override {
        return Guard([&]() -> Status {
            Exec("delete_sessions", accountId);
            return Status::Ok();
        });
    }
    Status DeleteExpiredSessions(int64_t accountId, int64_t now) override {
        return Guard([&]() -> Status {
            Exec("delete_expired", accountId, now);
            return Status::Ok();
        });
    }
    Result<int64_t> InsertRound(const RoundRow& r) override {
        return Guard([&]() -> Result<int64_t> {
            pqxx::result res = Exec("insert_round", r.accountId, int64_t(r.themeId),
                                    int64_t(r.cardCount), int64_t(r.autoDaubCount), r.startedAt);
            return res[0][0].as<int64_t>();
        });
    }
    Result<std::optional<RoundRow>> LastRound(int64_t accountId) override {
        return Guard([&]() -> Result<std::optional<RoundRow>> {
            pqxx::result res = Exec("last_round", accountId);
            if (res.empty()) return std::optional<RoundRow>();
            const pqxx::row& x = res[0];
            RoundRow r{x[0].as<int64_t>(), x[1].as<int64_t>(), x[2].as<int>(), x[3].as<int>(),
                       x[4].as<int>(), x[5].as<int64_t>(), x[6].as<int64_t>(), x[7].as<std::string>()};
            return std::optional<RoundRow>(r);
        });
    }
    Status MarkRoundReported(int64_t roundId, int64_t at, const std::string& digest) override {
        return Guard([&]() -> Status {
            Exec("mark_round", at, digest, roundId);
            return Status::Ok();
        });
    }
    Result<CollectionMap> LoadCollections(int64_t accountId) override {
        return Guard([&]() -> Result<CollectionMap> {
            CollectionMap map;
            for (const pqxx::row& x : Exec("load_collections", accountId)) {
                std::array<int, 16> pieces{};
                std::string text = x[1].as<std::string>();
                for (size_t i = 0; i < 16 && i < text.size(); ++i) pieces[i] = text[i] == '1';
                map[x[0].as<int>()] = pieces;
            }
            return map;
        });
    }
    Status SetCollectionPiece(int64_t accountId, int themeId, int index) override {
        return Guard([&]() -> Status {
            Exec("insert_collection", accountId, int64_t(themeId), std::string(16, '0'));
            Exec("set_piece", int64_t(index + 1), accountId, int64_t(themeId));
            return Status::Ok();
        });
    }
    Result<std::vector<FriendRow>> ListSocialAccounts(int64_t excludeId, int limit) override {
        return Guard([&]() -> Result<std::vector<FriendRow>> {
            std::vector<FriendRow> out;
            for (const pqxx::row& x : Exec("list_social", excludeId, int64_t(limit)))
                out.push_back({x[0].as<std::string>(), x[1].as<std::string>(), x[2].as<int>()});
            return out;
        });
    }
    Result<int64_t> CountInbox(int64_t accountId) override {
        return Guard([&]() -> Result<int64_t> { return Exec("count_inbox", accountId)[0][0].as<int64_t>(); });
    }

    pqxx::work& _w;
};

std::string QuoteIdent(const std::string& s) { return "\"" + s + "\""; }

class PgDb final : public Storage {
public:
    PgDb(std::string url, std::string schema, int poolSize)
        : _url(std::move(url)), _schema(std::move(schema)), _slots(poolSize) {}

    Status Init() {
        try {
            auto conn = Connect(false);
            pqxx::work w(*conn);
            // Two processes starting together must not both apply a step.
            w.exec("SELECT pg_advisory_xact_lock(727001)");
            if (!_schema.empty()) {
                w.exec("CREATE SCHEMA IF NOT EXISTS " + QuoteIdent(_schema));
                w.exec("SET LOCAL search_path TO " + QuoteIdent(_schema));
            }
            w.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                   "name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
            int current = w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
            for (const Migration& m : PostgresMigrations()) {
                if (m.version <= current) continue;
                w.exec(m.sql);
                w.exec_params("INSERT INTO schema_migrations (version, name, applied_at) VALUES "
                              "($1, $2, EXTRACT(EPOCH FROM now())::BIGINT)",
                              m.version, std::string(m.name));
            }
            w.commit();
        } catch (const std::exception& e) {
            return Status(Code::Internal, std::string("postgresql set-up failed: ") + e.what());
        }
        return Status::Ok();
    }

    Status Run(const std::function<Status(StoreTx&)>& body) override {
        std::unique_ptr<pqxx::connection> conn;
        Status result;
        try {
            conn = Checkout();
            pqxx::work w(*conn);
            PgTx tx(w);
            result = body(tx);
            if (result.ok() && !tx.failed.ok()) result = tx.failed;
            if (result.ok()) w.commit();
            // Otherwise the work's destructor rolls back.
        } catch (const pqxx::broken_connection& e) {
            conn.reset();  // reconnect on the next checkout
            result = Status(Code::Internal, std::string("postgresql connection lost: ") + e.what());
        } catch (const std::exception& e) {
            result = Status(Code::Internal, std::string("postgresql: ") + e.what());
        }
        Return(std::move(conn));
        return result;
    }

    // Connections are pooled alike for reads and writes.
    Status Read(const std::function<Status(StoreTx&)>& body) override { return Run(body); }

    Status Ping() override {
        return Run([](StoreTx&) { return Status::Ok(); });
    }
    const char* Kind() const override { return "postgresql"; }
    int SchemaVersion() override {
        try {
            auto conn = Connect(true);
            pqxx::work w(*conn);
            return w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
        } catch (const std::exception&) {
            return -1;
        }
    }

private:
    std::unique_ptr<pqxx::connection> Connect(bool prepare) {
        auto conn = std::make_unique<pqxx::connection>(_url);
        if (!_schema.empty()) {
            pqxx::nontransaction n(*conn);
            n.exec("SET search_path TO " + QuoteIdent(_schema));
        }
        if (prepare)
            for (const Prepared& p : Statements()) conn->prepare(p.name, p.sql);
        return conn;
    }

    std::unique_ptr<pqxx::connection> Checkout() {
        std::unique_lock<std::mutex> lock(_mutex);
        _available.wait(lock, [&] { return _inUse < _slots.size(); });
        ++_inUse;
        for (auto& slot : _slots) {
            if (slot) {
                auto conn = std::move(slot);
                return conn;
            }
        }
        lock.unlock();
        try {
            return Connect(true);
        } catch (...) {
            std::lock_guard<std::mutex> relock(_mutex);
            --_inUse;
            _available.notify_one();
            throw;
        }
    }

    void Return(std::unique_ptr<pqxx::connection> conn) {
        std::lock_guard<std::mutex> lock(_mutex);
        if (conn) {
            for (auto& slot : _slots) {
                if (!slot) {
                    slot = std::move(conn);
                    break;
                }
            }
        }
        --_inUse;
        _available.notify_one();
    }

    std::string _url;
    std::string _schema;
    std::mutex _mutex;
    std::condition_variable _available;
    std::vector<std::unique_ptr<pqxx::connection>> _slots;
    size_t _inUse = 0;
};

bool ValidSchemaName(const std::string& s) {
    if (s.empty() || s.size() > 48) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return !(s[0] >= '0' && s[0] <= '9');
}

}  // namespace

Result<std::unique_ptr<Storage>> PostgresStorage::Open(const std::string& url,
                                                       const std::string& schema, int poolSize) {
    // The schema name goes into SQL as an identifier, so only plain names pass.
    if (!schema.empty() && !ValidSchemaName(schema))
        return Status(Code::BadRequest, "schema names are lower-case letters, digits and _");
    auto db = std::make_unique<PgDb>(url, schema, poolSize < 1 ? 1 : poolSize);
    Status s = db->Init();
    if (!s.ok()) return s;
    return std::unique_ptr<Storage>(std::move(db));
}

}  // namespace quill::server
