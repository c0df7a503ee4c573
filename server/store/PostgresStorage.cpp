/*
 * Runs storage bodies in PostgreSQL transactions over a bounded pool of connections, after
 * bringing the schema up to date. Run and Read normally check out a connection, run the body,
 * commit on Ok and give the connection back. Hold instead leaves its transaction open on the
 * calling thread; the next Run or Read there finishes it, or Release does if neither comes.
 * Exceptions from the database or a body come back from these calls as Internal statuses.
 */
#include "server/store/PostgresStorage.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <pqxx/pqxx>

#include "server/store/Migrations.h"
#include "server/store/PostgresTx.h"

namespace quill::server {
namespace {

// Only names checked by ValidSchemaName reach here.
std::string QuoteIdent(const std::string& s) {
    return "\"" + s + "\"";
}

// The transaction a request's session check left open on this thread, and
// the storage (by serial, never by address) whose pool its connection is of.
struct HeldTx {
    uint64_t owner = 0;
    std::unique_ptr<pqxx::connection> conn;
    std::unique_ptr<pqxx::work> work;  // ends before its connection
};
// Per thread, so the Run, Read or Release that ends a held transaction must come from the thread
// that called Hold.
thread_local HeldTx tHeld;
// Starts at 1, so an owner of 0 matches no storage.
std::atomic<uint64_t> gNextSerial{1};

class PgDb final : public Storage {
  public:
    PgDb(std::string url, std::string schema, int poolSize)
        : _url(std::move(url)), _schema(std::move(schema)), _slots(poolSize) {}

    Status Init() {
        try {
            // Statements are not prepared here, since the tables they name may not exist yet. This
            // connection stays outside the pool.
            auto conn = Connect(false);
            pqxx::work w(*conn);
            // Two processes starting together must not both apply a step.
            w.exec("SELECT pg_advisory_xact_lock(727001)");
            if (!_schema.empty()) {
                w.exec("CREATE SCHEMA IF NOT EXISTS " + QuoteIdent(_schema));
                w.exec("SET LOCAL search_path TO " + QuoteIdent(_schema));
            }
            w.exec(
                "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
                "name TEXT NOT NULL, applied_at BIGINT NOT NULL)");
            // Read after the lock, so a process that waited sees the steps the other one
            // committed. An empty table gives 0.
            int current =
                w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
            for (const Migration& m : PostgresMigrations()) {
                if (m.version <= current) continue;
                w.exec(m.sql);
                // Recorded in the step's own transaction: a failure later on undoes both the steps
                // and their records.
                w.exec_params(
                    "INSERT INTO schema_migrations (version, name, applied_at) VALUES "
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
        // The first Run or Read uses up the held transaction; later ones check out their own
        // connection.
        if (Holding()) return Continue(body);
        return Go<pqxx::work>(body);
    }

    // Read only: a body that would write or lock a row fails instead. A held
    // request transaction is continued; its bodies only peek at accounts.
    Status Read(const std::function<Status(StoreTx&)>& body) override {
        if (Holding()) return Continue(body);
        return Go<pqxx::read_transaction>(body);
    }

    Status Hold(const std::function<Status(StoreTx&)>& body) override {
        Release();
        HeldTx held;
        bool checkedOut = false;
        // On success the transaction stays open and its pool slot stays taken until this thread
        // ends it.
        Status result = Attempt(held, [&] {
            held.conn = Checkout();
            checkedOut = true;
            held.work = std::make_unique<pqxx::work>(*held.conn);
            return InTx(*held.work, body);
        });
        if (result.ok()) {
            held.owner = _serial;
            tHeld = std::move(held);
            return result;
        }
        held.work.reset();  // rolls back
        if (checkedOut) Return(std::move(held.conn));
        return result;
    }

    void Release() override {
        if (!Holding()) return;
        // Cleared from the thread before the commit, so a failure leaves nothing held.
        HeldTx held = std::move(tHeld);
        tHeld = HeldTx{};
        try {
            held.work->commit();  // it only read
        } catch (const std::exception&) {
            held.work.reset();
            held.conn.reset();  // unknown state: a fresh connection next time
        }
        held.work.reset();
        Return(std::move(held.conn));
    }

    Status Ping() override {
        return Run([](StoreTx&) { return Status::Ok(); });
    }
    const char* Kind() const override { return "postgresql"; }
    // Uses its own connection and does not wait for a pool slot. Preparing the statements can fail
    // too, which also gives -1.
    int SchemaVersion() override {
        try {
            auto conn = Connect(true);
            pqxx::work w(*conn);
            return w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0]
                .as<int>();
        } catch (const std::exception&) {
            return -1;
        }
    }

  private:
    bool Holding() const { return tHeld.owner == _serial && tHeld.work; }

    static Status InTx(pqxx::transaction_base& w, const std::function<Status(StoreTx&)>& body) {
        PostgresTx tx(w);
        Status result = body(tx);
        // A fault noted in tx.failed overrides an Ok from the body, which stops the commit; the
        // body's own error takes precedence.
        if (result.ok() && !tx.failed.ok()) result = tx.failed;
        return result;
    }

    // A storage fault of step as a status; a lost connection is dropped, so
    // the next checkout connects afresh.
    static Status Attempt(HeldTx& held, const std::function<Status()>& step) {
        try {
            // This handler must precede the std::exception one, which would also match a lost
            // connection and keep it.
            return step();
        } catch (const pqxx::broken_connection& e) {
            held.work.reset();
            held.conn.reset();
            return Status(Code::Internal, std::string("postgresql connection lost: ") + e.what());
        } catch (const std::exception& e) {
            return Status(Code::Internal, std::string("postgresql: ") + e.what());
        }
    }

    // Runs body in the held transaction and ends it: committed when body
    // returns Ok, rolled back otherwise.
    Status Continue(const std::function<Status(StoreTx&)>& body) {
        HeldTx held = std::move(tHeld);
        tHeld = HeldTx{};
        Status result = Attempt(held, [&] {
            Status s = InTx(*held.work, body);
            if (s.ok()) held.work->commit();
            return s;
        });
        // The transaction must end before another thread can get the connection. After a lost
        // connection both pointers are null and Return only frees the slot.
        held.work.reset();
        Return(std::move(held.conn));
        return result;
    }

    template <class Transaction>
    Status Go(const std::function<Status(StoreTx&)>& body) {
        std::unique_ptr<pqxx::connection> conn;
        Status result;
        bool checkedOut = false;
        try {
            conn = Checkout();
            checkedOut = true;
            // Scoped to the try block, so the transaction is gone before a handler drops the
            // connection or Return shares it.
            Transaction w(*conn);
            PostgresTx tx(w);
            result = body(tx);
            if (result.ok() && !tx.failed.ok()) result = tx.failed;
            if (result.ok()) w.commit();
            // Otherwise the transaction's destructor rolls back.
        } catch (const pqxx::broken_connection& e) {
            conn.reset();  // reconnect on the next checkout
            result = Status(Code::Internal, std::string("postgresql connection lost: ") + e.what());
        } catch (const std::exception& e) {
            result = Status(Code::Internal, std::string("postgresql: ") + e.what());
        }
        // A failed checkout gave its slot back itself.
        if (checkedOut) Return(std::move(conn));
        return result;
    }

    std::unique_ptr<pqxx::connection> Connect(bool prepare) {
        auto conn = std::make_unique<pqxx::connection>(_url);
        // Set for the session, outside a transaction, so it lasts across later ones. It comes
        // before preparing, which must find the tables.
        if (!_schema.empty()) {
            pqxx::nontransaction n(*conn);
            n.exec("SET search_path TO " + QuoteIdent(_schema));
        }
        if (prepare)
            for (const PostgresStatement& p : PostgresStatements()) conn->prepare(p.name, p.sql);
        return conn;
    }

    std::unique_ptr<pqxx::connection> Checkout() {
        std::unique_lock<std::mutex> lock(_mutex);
        // Waits without a time limit. A body that calls Run on this same storage needs a second
        // slot, and with a pool of one it would wait forever.
        _available.wait(lock, [&] { return _inUse < _slots.size(); });
        ++_inUse;
        for (auto& slot : _slots) {
            if (slot) {
                auto conn = std::move(slot);
                return conn;
            }
        }
        // The slot is already counted, so connecting can go on without blocking other threads.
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

    // Idle connections plus _inUse never exceed the slot count, so a returned connection finds an
    // empty slot. A null one just lowers the count.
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
    const uint64_t _serial = gNextSerial++;
};

// Accepts round_2 but not 2round or Round. The 48-character cap stays under PostgreSQL's 63-byte
// limit, past which identifiers are cut short.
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
    // At least one slot, because Checkout on an empty pool would never return.
    auto db = std::make_unique<PgDb>(url, schema, poolSize < 1 ? 1 : poolSize);
    Status s = db->Init();
    if (!s.ok()) return s;
    return std::unique_ptr<Storage>(std::move(db));
}

}  // namespace quill::server
