/*
 * Carries out one storage transaction's reads and writes as PostgreSQL statements. MakeStatements
 * names the fixed SQL, and the PostgresTx methods run it by name through Exec inside Guard, then
 * turn the result columns into row structs by position. Account rows take a longer path: the
 * copies kept in _seen when a row is read, created or saved let SaveAccount work out which columns
 * differ, and SaveStatement supplies an UPDATE for just those. Since columns are matched by
 * number, a change to a select list has to be made together with the code that reads it.
 */
#include "server/store/PostgresTx.h"

#include "server/store/AccountColumns.h"

#include <array>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace quill::server {
namespace {

// ReadAccount reads these 27 columns by position, so the order here and the order of its
// assignments must change together. The id comes first, at position 0, and deleted_at last, at
// position 26.
const char* kAccountColumns =
    "id, provider, device_id, facebook_id, name, avatar, level, exp, coin, ticket, keys, "
    "item_coin, item_chest, item_single_daub, item_double_daub, item_bomb, item_instant_bingo, "
    "bingo_count, tutorial, created_at, level_bonus_at, wheel_bonus_at, calendar_bonus_at, "
    "calendar_day, ads_day, ads_count, deleted_at";

// Statements prepared on every pooled connection.

std::vector<PostgresStatement> MakeStatements() {
    // The trailing space lets each lookup append its own WHERE clause directly.
    std::string select = std::string("SELECT ") + kAccountColumns + " FROM accounts ";
    // The same columns without id, which the database assigns and create_account hands back
    // through RETURNING. That leaves 26 columns for the placeholders $1 to $26, so a new column
    // needs an entry here, one in kAccountColumns and one more placeholder.
    const char* accountValues =
        "provider, device_id, facebook_id, name, avatar, level, exp, coin, ticket, keys, "
        "item_coin, "
        "item_chest, item_single_daub, item_double_daub, item_bomb, item_instant_bingo, "
        "bingo_count, "
        "tutorial, created_at, level_bonus_at, wheel_bonus_at, calendar_bonus_at, calendar_day, "
        "ads_day, ads_count, deleted_at";
    // Inserts with ON CONFLICT DO NOTHING raise no error on a duplicate: they affect zero rows and
    // return none, which the methods below report as false or as an empty optional. The tests
    // against '' stop an empty device or social id from matching the accounts that have none. The
    // placeholder numbers follow the SQL, not the argument order of the C++ methods, so check both
    // when editing either.
    return {
        {"find_guest", select + "WHERE provider = 0 AND device_id = $1 AND device_id <> '' AND "
                                "deleted_at = 0"},
        {"find_social", select + "WHERE facebook_id = $1 AND facebook_id <> '' AND deleted_at = 0"},
        {"load_account", select + "WHERE id = $1 AND deleted_at = 0 FOR UPDATE"},
        {"peek_account", select + "WHERE id = $1 AND deleted_at = 0"},
        {"create_account",
         std::string("INSERT INTO accounts (") + accountValues +
             ") VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$20,$21,"
             "$22,$23,$24,$25,$26) ON CONFLICT DO NOTHING RETURNING id"},
        {"insert_ledger",
         "INSERT INTO ledger (account_id, reason, idempotency_key, d_coin, d_ticket, d_keys, "
         "d_item_coin, d_item_chest, d_item_single_daub, d_item_double_daub, d_item_bomb, "
         "d_item_instant_bingo, d_exp, created_at) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,"
         "$13,$14) ON CONFLICT (idempotency_key) DO NOTHING"},
        {"ledger_has", "SELECT 1 FROM ledger WHERE idempotency_key = $1"},
        {"insert_session",
         "INSERT INTO sessions (token_hash, account_id, created_at, expires_at) "
         "VALUES ($1,$2,$3,$4)"},
        {"find_session",
         "SELECT token_hash, account_id, created_at, expires_at FROM sessions "
         "WHERE token_hash = $1"},
        {"delete_sessions", "DELETE FROM sessions WHERE account_id = $1"},
        {"delete_expired", "DELETE FROM sessions WHERE account_id = $1 AND expires_at <= $2"},
        {"insert_round",
         "INSERT INTO rounds (account_id, theme_id, card_count, auto_daub_count, "
         "started_at) VALUES ($1,$2,$3,$4,$5) RETURNING id"},
        {"last_round",
         "SELECT id, account_id, theme_id, card_count, auto_daub_count, started_at, "
         "reported_at, report_digest FROM rounds WHERE account_id = $1 "
         "ORDER BY id DESC LIMIT 1"},
        {"mark_round", "UPDATE rounds SET reported_at = $1, report_digest = $2 WHERE id = $3"},
        {"load_collections", "SELECT theme_id, pieces FROM collections WHERE account_id = $1"},
        {"insert_collection",
         "INSERT INTO collections (account_id, theme_id, pieces) "
         "VALUES ($1,$2,$3) ON CONFLICT DO NOTHING"},
        {"set_piece",
         "UPDATE collections SET pieces = overlay(pieces placing '1' from $1 for 1) "
         "WHERE account_id = $2 AND theme_id = $3"},
        {"list_social",
         "SELECT facebook_id, name, level FROM accounts WHERE facebook_id <> '' "
         "AND deleted_at = 0 AND id <> $1 ORDER BY id LIMIT $2"},
        {"find_purchase",
         "SELECT order_id, purchase_token, account_id, product_id, created_at "
         "FROM purchases WHERE order_id = $1 OR purchase_token = $2 LIMIT 1"},
        {"insert_purchase",
         "INSERT INTO purchases (order_id, purchase_token, account_id, product_id, "
         "created_at) VALUES ($1,$2,$3,$4,$5) ON CONFLICT DO NOTHING"},
        {"load_entry",
         "SELECT best_score, best_records, rounds_started, extra_rounds, settled "
         "FROM tournament_entries WHERE tournament_id = $1 AND account_id = $2"},
        {"save_entry",
         "INSERT INTO tournament_entries (tournament_id, account_id, best_score, best_records, "
         "rounds_started, extra_rounds, settled) VALUES ($1,$2,$3,$4,$5,$6,$7) "
         "ON CONFLICT (tournament_id, account_id) DO UPDATE SET best_score = excluded.best_score, "
         "best_records = excluded.best_records, rounds_started = excluded.rounds_started, "
         "extra_rounds = excluded.extra_rounds, settled = excluded.settled"},
        {"insert_tround",
         "INSERT INTO tournament_rounds (round_id, tournament_id, account_id, cards, score) "
         "VALUES ($1,$2,$3,$4,$5)"},
        {"find_tround",
         "SELECT tournament_id, account_id, cards, score FROM tournament_rounds WHERE round_id = "
         "$1"},
        {"score_tround", "UPDATE tournament_rounds SET score = $1 WHERE round_id = $2"},
        {"list_trounds",
         "SELECT round_id, cards, score FROM tournament_rounds WHERE tournament_id = $1 AND "
         "account_id = $2 ORDER BY round_id"},
        // The buckets above, then the own bucket's entries ahead on the rank
        // index: neither grows with the ranked players.
        {"rank_of",
         "SELECT (SELECT COALESCE(SUM(players), 0) FROM tournament_score_buckets WHERE "
         "tournament_id = $1 AND bucket > $4)::BIGINT + (SELECT COUNT(*) FROM tournament_entries "
         "WHERE tournament_id = $1 AND best_score BETWEEN $5 AND $6 AND (best_score > $2 OR "
         "(best_score = $2 AND account_id < $3)) AND best_score > 0)"},
        {"count_ranked",
         "SELECT COALESCE(SUM(players), 0)::BIGINT FROM tournament_score_buckets WHERE "
         "tournament_id = $1"},
        {"count_ranked_social",
         "SELECT COUNT(*) FROM tournament_entries e WHERE e.tournament_id = $1 AND "
         "e.best_score > 0  AND e.account_id IN (SELECT id FROM accounts WHERE facebook_id <> '' "
         "AND deleted_at = 0)"},
        // The page is cut from the rank index first; only its rows meet accounts.
        // Pages start in the bucket holding their first row: the skip stays
        // inside that bucket, on the rank index alone; only the page's rows
        // meet their entries and accounts.
        {"rank_buckets",
         "SELECT bucket, players FROM tournament_score_buckets WHERE tournament_id = $1 AND "
         "players > 0 ORDER BY bucket DESC"},
        {"rank_page",
         "SELECT e.account_id, a.facebook_id, a.name, a.level, a.avatar, e.best_score, "
         "e.best_records FROM (SELECT account_id, best_score FROM tournament_entries WHERE "
         "tournament_id = $1 AND best_score > 0 AND best_score <= $4 ORDER BY best_score DESC, "
         "account_id LIMIT $2 OFFSET $3) k JOIN tournament_entries e ON e.tournament_id = $1 AND "
         "e.account_id = k.account_id JOIN accounts a ON a.id = k.account_id ORDER BY "
         "k.best_score DESC, k.account_id"},
        {"rank_page_social",
         "SELECT e.account_id, a.facebook_id, a.name, a.level, a.avatar, e.best_score, "
         "e.best_records FROM (SELECT account_id, best_score, best_records FROM tournament_entries "
         "e WHERE e.tournament_id = $1 AND e.best_score > 0 AND e.account_id IN (SELECT id FROM "
         "accounts WHERE facebook_id <> '' AND deleted_at = 0) ORDER BY e.best_score DESC, "
         "e.account_id LIMIT $2 OFFSET $3) e JOIN accounts a ON a.id = e.account_id ORDER BY "
         "e.best_score DESC, e.account_id"},
        {"unsettled",
         "SELECT tournament_id FROM tournament_entries WHERE account_id = $1 AND tournament_id <= "
         "$2 "
         "AND settled = 0 ORDER BY tournament_id"},
        {"settle_entry",
         "UPDATE tournament_entries SET settled = 1 WHERE tournament_id = $1 AND account_id = $2"},
        {"insert_reward",
         "INSERT INTO tournament_rewards (tournament_id, account_id, rank, ticket, coin, chest) "
         "VALUES ($1,$2,$3,$4,$5,$6) ON CONFLICT DO NOTHING"},
        {"pending_reward",
         "SELECT id, tournament_id, account_id, rank, ticket, coin, chest, collected_at "
         "FROM tournament_rewards WHERE account_id = $1 AND collected_at = 0 ORDER BY id LIMIT 1"},
        {"load_reward",
         "SELECT id, tournament_id, account_id, rank, ticket, coin, chest, collected_at "
         "FROM tournament_rewards WHERE id = $1"},
        {"mark_reward", "UPDATE tournament_rewards SET collected_at = $1 WHERE id = $2"},
        {"insert_inbox",
         "INSERT INTO inbox (account_id, type, from_facebook_id, coin, ticket, created_at) "
         "VALUES ($1,$2,$3,$4,$5,$6) RETURNING id"},
        {"list_inbox",
         "SELECT id, account_id, type, from_facebook_id, coin, ticket, created_at, collected_at "
         "FROM inbox WHERE account_id = $1 AND collected_at = 0 ORDER BY id LIMIT $2"},
        {"load_inbox",
         "SELECT id, account_id, type, from_facebook_id, coin, ticket, created_at, collected_at "
         "FROM inbox WHERE id = $1"},
        {"mark_inbox", "UPDATE inbox SET collected_at = $1 WHERE id = $2"},
        {"insert_gift_sent",
         "INSERT INTO gifts_sent (sender_id, target_id, utc_day) VALUES ($1,$2,$3) "
         "ON CONFLICT DO NOTHING"},
        {"gifted_on",
         "SELECT a.facebook_id FROM gifts_sent g JOIN accounts a ON a.id = g.target_id "
         "WHERE g.sender_id = $1 AND g.utc_day = $2"},
        {"find_invite", "SELECT inviter_id FROM invites WHERE invitee_id = $1"},
        {"short_link_of", "SELECT code FROM short_links WHERE account_id = $1"},
        {"short_link_inviter", "SELECT account_id FROM short_links WHERE code = $1"},
        {"insert_short_link",
         "INSERT INTO short_links (code, account_id, created_at) VALUES ($1,$2,$3) "
         "ON CONFLICT DO NOTHING"},
        {"insert_invite",
         "INSERT INTO invites (invitee_id, inviter_id, created_at) VALUES ($1,$2,$3) "
         "ON CONFLICT DO NOTHING"},
        {"account_ids",
         "SELECT id FROM accounts WHERE id > $1 AND deleted_at = 0 ORDER BY id LIMIT $2"},
        {"load_owns", "SELECT offer_id, own FROM promotion_owns WHERE account_id = $1"},
        {"add_own",
         "INSERT INTO promotion_owns (account_id, offer_id, own) VALUES ($1,$2,1) "
         "ON CONFLICT (account_id, offer_id) DO UPDATE SET own = promotion_owns.own + 1"},
        {"count_inbox", "SELECT COUNT(*) FROM inbox WHERE account_id = $1 AND collected_at = 0"},
        {"delete_friends", "DELETE FROM social_friends WHERE account_id = $1"},
        {"insert_friend",
         "INSERT INTO social_friends (account_id, friend_account_id) VALUES ($1,$2) "
         "ON CONFLICT DO NOTHING"},
        {"is_friend",
         "SELECT 1 FROM social_friends WHERE account_id = $1 AND friend_account_id = $2"},
        {"list_friends",
         "SELECT a.facebook_id, a.name, a.level FROM social_friends f JOIN accounts a "
         "ON a.id = f.friend_account_id WHERE f.account_id = $1 AND a.facebook_id <> '' "
         "AND a.deleted_at = 0 ORDER BY a.id LIMIT $2"},
        {"count_ranked_friends",
         "SELECT COUNT(*) FROM tournament_entries e WHERE e.tournament_id = $1 AND "
         "e.best_score > 0 AND e.account_id IN (SELECT id FROM accounts WHERE facebook_id <> '' "
         "AND deleted_at = 0 AND (id = $2 OR id IN (SELECT friend_account_id FROM social_friends "
         "WHERE account_id = $2)))"},
        {"rank_page_friends",
         "SELECT e.account_id, a.facebook_id, a.name, a.level, a.avatar, e.best_score, "
         "e.best_records FROM (SELECT account_id, best_score, best_records FROM "
         "tournament_entries e WHERE e.tournament_id = $1 AND e.best_score > 0 AND e.account_id IN "
         "(SELECT id FROM accounts WHERE facebook_id <> '' AND deleted_at = 0 AND (id = $2 OR id "
         "IN (SELECT friend_account_id FROM social_friends WHERE account_id = $2))) "
         "ORDER BY e.best_score DESC, e.account_id LIMIT $3 OFFSET $4) e JOIN accounts a ON "
         "a.id = e.account_id ORDER BY e.best_score DESC, e.account_id"},
    };
}

// One prepared UPDATE per set of changed columns, named by that set; a
// connection prepares each the first time it runs it.
std::pair<std::string, std::string> SaveStatement(uint32_t changed) {
    // The map is shared by all transactions in the process, so lookup and insertion happen under
    // one lock. Two threads that need the same new set of columns therefore build its SQL once.
    static std::mutex mutex;
    static std::unordered_map<uint32_t, std::pair<std::string, std::string>> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(changed);
    // The pair is returned by value, so the caller works on its own copy after the lock is
    // released.
    if (it != made.end()) return it->second;
    std::string sql = AccountUpdate(changed, true);
    // The mask in decimal makes the name unique to its set of columns: with bits 0 and 2 set,
    // changed is 5 and the statement is save_account_5. The same mask must always produce the same
    // SQL, or one name would stand for two statements.
    return made.emplace(changed, std::make_pair("save_account_" + std::to_string(changed), sql))
        .first->second;
}

// exec_prepared with as many text parameters as the vector holds.
using ExecTexts = pqxx::result (*)(pqxx::transaction_base&, const std::string&,
                                   const std::vector<std::string>&);
// Expands to exec_prepared(name, v[0], v[1], …) with one argument per index. The vector must hold
// at least that many strings, as operator[] does not check.
template <size_t... I>
pqxx::result ExecIndexed(pqxx::transaction_base& w, const std::string& name,
                         const std::vector<std::string>& v, std::index_sequence<I...>) {
    return w.exec_prepared(name, v[I]...);
}
// Gives every parameter count a function with the same signature, so that pointers to them fit in
// one array. The number of arguments in a variadic call is fixed at compile time, while
// SaveAccount learns its count only at run time.
template <size_t N>
pqxx::result ExecCount(pqxx::transaction_base& w, const std::string& name,
                       const std::vector<std::string>& v) {
    return ExecIndexed(w, name, v, std::make_index_sequence<N>());
}
// Entry n of the array is the function that binds exactly n parameters.
template <size_t... N>
constexpr std::array<ExecTexts, sizeof...(N)> ExecTable(std::index_sequence<N...>) {
    return {&ExecCount<N>...};
}
// The table has entries 0 to kAccountColumnCount + 1. The largest index SaveAccount uses is the
// last one: every column changed, plus the row id.
constexpr auto kExecTexts = ExecTable(std::make_index_sequence<kAccountColumnCount + 2>());

// Expects a row selected with kAccountColumns. The counter c moves one column per assignment, so
// leaving out or swapping a line shifts every field after it without a compile error wherever the
// types still convert. as<T>() throws on NULL, so these columns have to hold values.
AccountRow ReadAccount(const pqxx::row& r) {
    AccountRow a;
    int c = 0;
    // Integers are read at 64 bits, and the narrower fields and the enum are cast down at their
    // assignment.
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
    // Takes one column per element of items. The select list has six item columns, positions 11 to
    // 16, so the array must have six elements for bingo_count to be read from position 17.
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

}  // namespace

const std::vector<PostgresStatement>& PostgresStatements() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Initialisation of a local static is thread-safe.
    static const std::vector<PostgresStatement> statements = MakeStatements();
    return statements;
}

// Shared end of the four account lookups: no row becomes an empty optional, otherwise the first
// row is converted and remembered.
Result<std::optional<AccountRow>> PostgresTx::One(pqxx::result r) {
    if (r.empty()) return std::optional<AccountRow>();
    AccountRow a = ReadAccount(r[0]);
    // Replaces any earlier copy of the same account, so SaveAccount compares against the latest
    // read. If a row is peeked at first and then loaded under the lock, the locked version is the
    // one that counts.
    _seen[a.id] = a;
    return std::optional<AccountRow>(std::move(a));
}

// Matches only accounts with provider 0 that are not deleted. An empty deviceId finds nothing, and
// the row is not locked.
Result<std::optional<AccountRow>> PostgresTx::FindGuest(const std::string& deviceId) {
    return Guard([&] { return One(Exec("find_guest", deviceId)); });
}

// Unlike FindGuest, this does not look at the provider: any live account carrying the social id
// matches. An empty id finds nothing, and the row is not locked.
Result<std::optional<AccountRow>> PostgresTx::FindSocial(const std::string& facebookId) {
    return Guard([&] { return One(Exec("find_social", facebookId)); });
}

// Locks the row until the transaction ends, so a second transaction loading the same id waits here
// and then reads the committed result. Use this before changing balances. An unknown or deleted id
// gives an empty optional.
Result<std::optional<AccountRow>> PostgresTx::LoadAccount(int64_t id) {
    return Guard([&] { return One(Exec("load_account", id)); });
}

// Same lookup as LoadAccount without the lock: it neither waits for a transaction holding the row
// nor holds one up. The values may therefore be out of date by the time they are used.
Result<std::optional<AccountRow>> PostgresTx::PeekAccount(int64_t id) {
    return Guard([&] { return One(Exec("peek_account", id)); });
}

// The id in the given row is ignored and the new one is returned. An empty optional means that a
// unique constraint already had a matching account and nothing was inserted, so the caller can
// look up the existing one.
Result<std::optional<int64_t>> PostgresTx::CreateAccount(const AccountRow& row) {
    return Guard([&]() -> Result<std::optional<int64_t>> {
        pqxx::result r = ExecAccount("create_account", row);
        if (r.empty()) return std::optional<int64_t>();
        int64_t id = r[0][0].as<int64_t>();
        // The remembered copy needs the assigned id, since SaveAccount searches by it. With it in
        // place, a save later in this transaction writes only what changed since creation.
        AccountRow stored = row;
        stored.id = id;
        _seen[id] = std::move(stored);
        return std::optional<int64_t>(id);
    });
}

// Writes only the columns that differ from the copy in _seen. If just level and coin changed,
// values holds those two plus the id, three strings in all, and kExecTexts[3] runs the statement
// made for that pair of columns.
Status PostgresTx::SaveAccount(const AccountRow& row) {
    return Guard([&]() -> Status {
        uint32_t changed = kAllAccountColumns;  // a row not read here: every column
        auto seen = _seen.find(row.id);
        if (seen != _seen.end()) {
            changed = ChangedAccountColumns(seen->second, row);
            // Nothing differs, so no statement is sent.
            if (changed == 0) return Status::Ok();
        }
        std::vector<std::string> values;
        // Each field carries either a text pointer or a number; a null pointer means the number is
        // the value.
        auto fields = AccountValues(row);
        // Bit i of the mask stands for entry i of AccountValues. Values are added in rising bit
        // order, which has to be the order in which AccountUpdate numbers its placeholders. The
        // mask is 32 bits wide, which limits how many columns this scheme can track.
        for (size_t i = 0; i < kAccountColumnCount; ++i)
            if (changed & (1u << i))
                values.push_back(fields[i].text ? *fields[i].text
                                                : std::to_string(fields[i].number));
        // The id follows the changed columns as the last parameter, which accounts for the extra
        // slot in kExecTexts.
        values.push_back(std::to_string(row.id));
        // These statements depend on the mask and are not in the list from PostgresStatements, so
        // the name has to be prepared on this connection before it is run.
        auto [name, sql] = SaveStatement(changed);
        _w.conn().prepare(name, sql);
        kExecTexts[values.size()](_w, name, values);
        // Reached only if the update did not throw, so the remembered copy does not run ahead of
        // the database. Saving the same row again in this transaction then finds no difference and
        // sends nothing.
        _seen[row.id] = row;
        return Status::Ok();
    });
}

// Returns true if the entry was added and false if its idempotency key was already there, so a
// repeated request can be recognised before its balance change is applied twice. If another open
// transaction has inserted the same key, PostgreSQL waits for it to finish before deciding. The
// six item deltas are bound in the order of the item columns.
Result<bool> PostgresTx::InsertLedger(const LedgerRow& l) {
    return Guard([&]() -> Result<bool> {
        const auto& d = l.delta;
        pqxx::result r =
            Exec("insert_ledger", l.accountId, std::string(LedgerReasonName(l.reason)),
                 l.idempotencyKey, d.coin, d.ticket, d.key, d.items[0], d.items[1], d.items[2],
                 d.items[3], d.items[4], d.items[5], l.expDelta, l.createdAt);
        return r.affected_rows() == 1;
    });
}

// A plain look that sees committed rows and this transaction's own. Another transaction can still
// add the key afterwards, so the result of InsertLedger is what decides.
Result<bool> PostgresTx::LedgerHas(const std::string& key) {
    return Guard([&]() -> Result<bool> { return !Exec("ledger_has", key).empty(); });
}

// There is no conflict clause here, so a constraint violation surfaces as a database error, not as
// a false result.
Status PostgresTx::InsertSession(const SessionRow& s) {
    return Guard([&]() -> Status {
        Exec("insert_session", s.tokenHash, s.accountId, s.createdAt, s.expiresAt);
        return Status::Ok();
    });
}

// Looks up by token hash alone and does not compare the expiry with the current time; expiresAt is
// in the returned row for the caller to check.
Result<std::optional<SessionRow>> PostgresTx::FindSession(const std::string& hash) {
    return Guard([&]() -> Result<std::optional<SessionRow>> {
        pqxx::result r = Exec("find_session", hash);
        if (r.empty()) return std::optional<SessionRow>();
        return std::optional<SessionRow>(SessionRow{r[0][0].as<std::string>(),
                                                    r[0][1].as<int64_t>(), r[0][2].as<int64_t>(),
                                                    r[0][3].as<int64_t>()});
    });
}

Status PostgresTx::DeleteSessions(int64_t accountId) {
    return Guard([&]() -> Status {
        Exec("delete_sessions", accountId);
        return Status::Ok();
    });
}

// The bound is inclusive: a session whose expiresAt equals now is removed. Only this account's
// sessions are touched.
Status PostgresTx::DeleteExpiredSessions(int64_t accountId, int64_t now) {
    return Guard([&]() -> Status {
        Exec("delete_expired", accountId, now);
        return Status::Ok();
    });
}

// A plain insert with RETURNING yields exactly one row or throws, so res[0][0] is present here.
Result<int64_t> PostgresTx::InsertRound(const RoundRow& r) {
    return Guard([&]() -> Result<int64_t> {
        pqxx::result res = Exec("insert_round", r.accountId, int64_t(r.themeId),
                                int64_t(r.cardCount), int64_t(r.autoDaubCount), r.startedAt);
        return res[0][0].as<int64_t>();
    });
}

// The latest round is the one with the highest id, not the latest start time. An account with no
// rounds gives an empty optional.
Result<std::optional<RoundRow>> PostgresTx::LastRound(int64_t accountId) {
    return Guard([&]() -> Result<std::optional<RoundRow>> {
        pqxx::result res = Exec("last_round", accountId);
        if (res.empty()) return std::optional<RoundRow>();
        const pqxx::row& x = res[0];
        // The initialisers follow both the select list of last_round and the member order of
        // RoundRow.
        RoundRow r{x[0].as<int64_t>(), x[1].as<int64_t>(),    x[2].as<int>(),
                   x[3].as<int>(),     x[4].as<int>(),        x[5].as<int64_t>(),
                   x[6].as<int64_t>(), x[7].as<std::string>()};
        return std::optional<RoundRow>(r);
    });
}

// The round id is the third placeholder in the SQL but the first argument here. A second call for
// the same round replaces both the time and the digest.
Status PostgresTx::MarkRoundReported(int64_t roundId, int64_t at, const std::string& digest) {
    return Guard([&]() -> Status {
        Exec("mark_round", at, digest, roundId);
        return Status::Ok();
    });
}

// Pieces are stored as text with one character per piece, where '1' means owned. A text starting
// "0100" gives pieces[1] = 1 and zeros around it. Themes without a row are absent from the map.
Result<CollectionMap> PostgresTx::LoadCollections(int64_t accountId) {
    return Guard([&]() -> Result<CollectionMap> {
        CollectionMap map;
        for (const pqxx::row& x : Exec("load_collections", accountId)) {
            std::array<int, 16> pieces{};
            std::string text = x[1].as<std::string>();
            // Text shorter than 16 characters leaves the remaining pieces at zero, and characters
            // past the sixteenth are ignored.
            for (size_t i = 0; i < 16 && i < text.size(); ++i) pieces[i] = text[i] == '1';
            map[x[0].as<int>()] = pieces;
        }
        return map;
    });
}

// The index counts from 0 and must be within 0 to 15, matching the 16 characters of the row.
Status PostgresTx::SetCollectionPiece(int64_t accountId, int themeId, int index) {
    return Guard([&]() -> Status {
        // The update below needs a row to work on, so one with no pieces is created first. If the
        // row exists, the conflict clause leaves its pieces as they are.
        Exec("insert_collection", accountId, int64_t(themeId), std::string(16, '0'));
        // SQL overlay counts from 1, hence the + 1: index 3 replaces the fourth character. The
        // database edits the stored text itself, so setting one piece does not write back an old
        // copy of the others.
        Exec("set_piece", int64_t(index + 1), accountId, int64_t(themeId));
        return Status::Ok();
    });
}

// Returns at most limit accounts with the lowest ids, leaving out deleted ones, those without a
// social id and excludeId itself.
Result<std::vector<FriendRow>> PostgresTx::ListSocialAccounts(int64_t excludeId, int limit) {
    return Guard([&]() -> Result<std::vector<FriendRow>> {
        std::vector<FriendRow> out;
        for (const pqxx::row& x : Exec("list_social", excludeId, int64_t(limit)))
            out.push_back({x[0].as<std::string>(), x[1].as<std::string>(), x[2].as<int>()});
        return out;
    });
}

// COUNT yields one row even when nothing matches, so indexing the result without an empty check
// works. It uses the same filter as ListInbox but no limit, so it can exceed the length of that
// list.
Result<int64_t> PostgresTx::CountInbox(int64_t accountId) {
    return Guard(
        [&]() -> Result<int64_t> { return Exec("count_inbox", accountId)[0][0].as<int64_t>(); });
}

// Either the order id or the token is enough to match, so the returned row may differ from the
// request in the other one, or belong to another account. Callers that care must compare the
// fields. If the two match different rows, which one comes back is not defined.
Result<std::optional<PurchaseRow>> PostgresTx::FindPurchase(const std::string& orderId,
                                                            const std::string& purchaseToken) {
    return Guard([&]() -> Result<std::optional<PurchaseRow>> {
        pqxx::result r = Exec("find_purchase", orderId, purchaseToken);
        if (r.empty()) return std::optional<PurchaseRow>();
        return std::optional<PurchaseRow>(
            PurchaseRow{r[0][0].as<std::string>(), r[0][1].as<std::string>(), r[0][2].as<int64_t>(),
                        r[0][3].as<std::string>(), r[0][4].as<int64_t>()});
    });
}

// False means a unique constraint already covers this purchase and nothing was written. That makes
// the insert itself the test for a repeated purchase, without a gap between checking and writing.
Result<bool> PostgresTx::InsertPurchase(const PurchaseRow& p) {
    return Guard([&]() -> Result<bool> {
        return Exec("insert_purchase", p.orderId, p.purchaseToken, p.accountId, p.productId,
                    p.createdAt)
                   .affected_rows() == 1;
    });
}

namespace {

// Shared by pending_reward and load_reward, whose select lists must stay identical and in the
// member order of TournamentRewardRow. The chest is stored as text, written with ChestText in
// InsertReward and read back here.
TournamentRewardRow ReadReward(const pqxx::row& r) {
    return {r[0].as<int64_t>(),
            r[1].as<int>(),
            r[2].as<int64_t>(),
            r[3].as<int64_t>(),
            r[4].as<int>(),
            r[5].as<int>(),
            ChestFromText(r[6].as<std::string>()),
            r[7].as<int64_t>()};
}

}  // namespace

// An empty optional means the account has no entry for the tournament, which differs from an entry
// with zero scores. The two ids are filled in from the arguments, as the query does not select
// them.
Result<std::optional<TournamentEntryRow>> PostgresTx::LoadEntry(int tournamentId,
                                                                int64_t accountId) {
    return Guard([&]() -> Result<std::optional<TournamentEntryRow>> {
        pqxx::result r = Exec("load_entry", tournamentId, accountId);
        if (r.empty()) return std::optional<TournamentEntryRow>();
        return std::optional<TournamentEntryRow>(
            TournamentEntryRow{tournamentId, accountId, r[0][0].as<int64_t>(),
                               RecordsFromText(r[0][1].as<std::string>()), r[0][2].as<int>(),
                               r[0][3].as<int>(), r[0][4].as<int>()});
    });
}

// Inserts the entry or overwrites all five values of the existing one, so pass a complete row,
// normally one based on LoadEntry. That includes settled: saving 0 over a settled entry makes
// UnsettledEntries list it again.
Status PostgresTx::SaveEntry(const TournamentEntryRow& e) {
    return Guard([&]() -> Status {
        Exec("save_entry", e.tournamentId, e.accountId, e.bestScore, RecordsText(e.bestRecords),
             e.roundsStarted, e.extraRounds, e.settled);
        return Status::Ok();
    });
}

Status PostgresTx::InsertTournamentRound(const TournamentRoundRow& t) {
    return Guard([&]() -> Status {
        Exec("insert_tround", t.roundId, t.tournamentId, t.accountId, t.cards, t.score);
        return Status::Ok();
    });
}

Result<std::optional<TournamentRoundRow>> PostgresTx::FindTournamentRound(int64_t roundId) {
    return Guard([&]() -> Result<std::optional<TournamentRoundRow>> {
        pqxx::result r = Exec("find_tround", roundId);
        if (r.empty()) return std::optional<TournamentRoundRow>();
        return std::optional<TournamentRoundRow>(
            TournamentRoundRow{roundId, r[0][0].as<int>(), r[0][1].as<int64_t>(), r[0][2].as<int>(),
                               r[0][3].as<int64_t>()});
    });
}

// Sets the score outright, without adding to the old one or keeping the higher of the two.
Status PostgresTx::ScoreTournamentRound(int64_t roundId, int64_t score) {
    return Guard([&]() -> Status {
        Exec("score_tround", score, roundId);
        return Status::Ok();
    });
}

// Ordered by round id. The query leaves out the tournament and account, which are the same for
// every row and come from the arguments.
Result<std::vector<TournamentRoundRow>> PostgresTx::TournamentRounds(int tournamentId,
                                                                     int64_t accountId) {
    return Guard([&]() -> Result<std::vector<TournamentRoundRow>> {
        std::vector<TournamentRoundRow> out;
        for (const auto& row : Exec("list_trounds", tournamentId, accountId))
            out.push_back({row[0].as<int64_t>(), tournamentId, accountId, row[1].as<int>(),
                           row[2].as<int64_t>()});
        return out;
    });
}

// Adds the players in all higher score buckets, the entries ahead within the score's own bucket,
// and one for the position itself. With 40 players in higher buckets and 3 ahead in its own, the
// rank is 40 + 3 + 1 = 44. On equal scores the lower account id ranks first, the same order
// RankPage uses. The result is right only while the bucket counts agree with the entries.
Result<int64_t> PostgresTx::RankOf(int tournamentId, int64_t bestScore, int64_t accountId) {
    return Guard([&]() -> Result<int64_t> {
        // low and high are used as inclusive bounds, and the bucket number has to follow the same
        // division of scores as the stored buckets; otherwise entries would be counted twice or
        // missed.
        const ScoreBucket b = ScoreBucketOf(bestScore);
        return Exec("rank_of", tournamentId, bestScore, accountId, b.bucket, b.low, b.high)[0][0]
                   .as<int64_t>() +
               1;
    });
}

// The full count sums the buckets and gives 0 when a tournament has none. The social count has to
// go through the entries, because the buckets do not tell social accounts from others.
Result<int64_t> PostgresTx::CountRanked(int tournamentId, bool socialOnly) {
    return Guard([&]() -> Result<int64_t> {
        return Exec(socialOnly ? "count_ranked_social" : "count_ranked", tournamentId)[0][0]
            .as<int64_t>();
    });
}

// The offset is zero-based in rank order, so offset 0 starts with the best score. Only entries
// with a score above zero are listed.
Result<std::vector<RankRow>> PostgresTx::RankPage(int tournamentId, bool socialOnly, int64_t offset,
                                                  int limit) {
    return Guard([&]() -> Result<std::vector<RankRow>> {
        std::vector<RankRow> out;
        pqxx::result rows;
        // Bucket counts include players without a social id, so they cannot locate an offset among
        // social players; that page skips rows with a plain OFFSET instead.
        if (socialOnly) {
            rows = Exec("rank_page_social", tournamentId, int64_t(limit), offset);
        } else {
            // Buckets arrive from the highest scores down. Suppose the first holds 5 players and
            // the second 10: offset 7 passes the first 5 and starts in the second with 2 rows to
            // skip. The page query then begins at that bucket's top score and may run on into
            // lower buckets to fill the limit.
            std::vector<std::pair<int64_t, int64_t>> buckets;
            for (const auto& b : Exec("rank_buckets", tournamentId))
                buckets.emplace_back(b[0].as<int64_t>(), b[1].as<int64_t>());
            auto start = StartInBuckets(buckets, offset);
            // No bucket holds the requested offset, so the page is empty and no page query is
            // needed.
            if (!start) return out;
            rows = Exec("rank_page", tournamentId, int64_t(limit), start->skip, start->high);
        }
        // Both statements sort again after joining accounts, because a join does not promise to
        // keep the order of its subquery. The rows can therefore be appended as they arrive.
        for (const auto& r : rows)
            out.push_back({r[0].as<int64_t>(), r[1].as<std::string>(), r[2].as<std::string>(),
                           r[3].as<int>(), r[4].as<int>(), r[5].as<int64_t>(),
                           RecordsFromText(r[6].as<std::string>())});
        return out;
    });
}

// Lists tournament ids up to and including lastId, lowest first. An entry leaves the list once
// SettleEntry has marked it.
Result<std::vector<int>> PostgresTx::UnsettledEntries(int64_t accountId, int lastId) {
    return Guard([&]() -> Result<std::vector<int>> {
        std::vector<int> out;
        for (const auto& r : Exec("unsettled", accountId, lastId)) out.push_back(r[0].as<int>());
        return out;
    });
}

Status PostgresTx::SettleEntry(int tournamentId, int64_t accountId) {
    return Guard([&]() -> Status {
        Exec("settle_entry", tournamentId, accountId);
        return Status::Ok();
    });
}

// False means a unique constraint already had this reward and the stored one was kept, so
// repeating a settlement does not add a second.
Result<bool> PostgresTx::InsertReward(const TournamentRewardRow& w) {
    return Guard([&]() -> Result<bool> {
        return Exec("insert_reward", w.tournamentId, w.accountId, w.rank, w.ticket, w.coin,
                    ChestText(w.chest))
                   .affected_rows() == 1;
    });
}

// Returns the uncollected reward with the lowest id, one at a time. Once MarkRewardCollected has
// stamped it, the next call yields the following one.
Result<std::optional<TournamentRewardRow>> PostgresTx::PendingReward(int64_t accountId) {
    return Guard([&]() -> Result<std::optional<TournamentRewardRow>> {
        pqxx::result r = Exec("pending_reward", accountId);
        if (r.empty()) return std::optional<TournamentRewardRow>();
        return std::optional<TournamentRewardRow>(ReadReward(r[0]));
    });
}

// Finds the reward whoever owns it and whether or not it was collected, so the caller has to look
// at the account id and collection time in the row.
Result<std::optional<TournamentRewardRow>> PostgresTx::LoadReward(int64_t id) {
    return Guard([&]() -> Result<std::optional<TournamentRewardRow>> {
        pqxx::result r = Exec("load_reward", id);
        if (r.empty()) return std::optional<TournamentRewardRow>();
        return std::optional<TournamentRewardRow>(ReadReward(r[0]));
    });
}

// Zero in collected_at stands for not collected, so at must not be 0, or the reward would remain
// pending.
Status PostgresTx::MarkRewardCollected(int64_t id, int64_t at) {
    return Guard([&]() -> Status {
        Exec("mark_reward", at, id);
        return Status::Ok();
    });
}

namespace {
// list_inbox and load_inbox select the same eight columns in this order; a change to one list has
// to be made in the other and here.
InboxRow ReadInbox(const pqxx::row& r) {
    return {r[0].as<int64_t>(), r[1].as<int64_t>(), r[2].as<int>(),     r[3].as<std::string>(),
            r[4].as<int64_t>(), r[5].as<int64_t>(), r[6].as<int64_t>(), r[7].as<int64_t>()};
}
}  // namespace

Result<int64_t> PostgresTx::InsertInbox(const InboxRow& r) {
    return Guard([&]() -> Result<int64_t> {
        return Exec("insert_inbox", r.accountId, r.type, r.fromFacebookId, r.coin, r.ticket,
                    r.createdAt)[0][0]
            .as<int64_t>();
    });
}

// Uncollected messages only, lowest id first, so with a limit the newer ones appear as older ones
// are collected.
Result<std::vector<InboxRow>> PostgresTx::ListInbox(int64_t accountId, int limit) {
    return Guard([&]() -> Result<std::vector<InboxRow>> {
        std::vector<InboxRow> out;
        for (const auto& r : Exec("list_inbox", accountId, int64_t(limit)))
            out.push_back(ReadInbox(r));
        return out;
    });
}

// Filters by id alone. The recipient and the collection time are in the row for the caller to
// compare before paying anything out.
Result<std::optional<InboxRow>> PostgresTx::LoadInbox(int64_t id) {
    return Guard([&]() -> Result<std::optional<InboxRow>> {
        pqxx::result r = Exec("load_inbox", id);
        if (r.empty()) return std::optional<InboxRow>();
        return std::optional<InboxRow>(ReadInbox(r[0]));
    });
}

// As with rewards, at must be nonzero, because 0 keeps the message in ListInbox and CountInbox.
Status PostgresTx::MarkInboxCollected(int64_t id, int64_t at) {
    return Guard([&]() -> Status {
        Exec("mark_inbox", at, id);
        return Status::Ok();
    });
}

// False means the gift was already recorded under a unique constraint, so the insert doubles as
// the check for a repeat.
Result<bool> PostgresTx::InsertGiftSent(int64_t senderId, int64_t targetId, int64_t utcDay) {
    return Guard([&]() -> Result<bool> {
        return Exec("insert_gift_sent", senderId, targetId, utcDay).affected_rows() == 1;
    });
}

// Returns the social ids of the recipients, not their account ids, through a join on accounts.
Result<std::vector<std::string>> PostgresTx::GiftedOn(int64_t senderId, int64_t utcDay) {
    return Guard([&]() -> Result<std::vector<std::string>> {
        std::vector<std::string> out;
        for (const auto& r : Exec("gifted_on", senderId, utcDay))
            out.push_back(r[0].as<std::string>());
        return out;
    });
}

Result<std::optional<int64_t>> PostgresTx::FindInvite(int64_t inviteeId) {
    return Guard([&]() -> Result<std::optional<int64_t>> {
        pqxx::result r = Exec("find_invite", inviteeId);
        if (r.empty()) return std::optional<int64_t>();
        return std::optional<int64_t>(r[0][0].as<int64_t>());
    });
}

// An existing invite is kept: on a conflict nothing is overwritten and the result is false, so the
// first recorded inviter stays.
Result<bool> PostgresTx::InsertInvite(int64_t inviteeId, int64_t inviterId, int64_t at) {
    return Guard([&]() -> Result<bool> {
        return Exec("insert_invite", inviteeId, inviterId, at).affected_rows() == 1;
    });
}

Result<std::optional<std::string>> PostgresTx::ShortLinkOf(int64_t accountId) {
    return Guard([&]() -> Result<std::optional<std::string>> {
        pqxx::result r = Exec("short_link_of", accountId);
        if (r.empty()) return std::optional<std::string>();
        return std::optional<std::string>(r[0][0].as<std::string>());
    });
}

Result<std::optional<int64_t>> PostgresTx::ShortLinkInviter(const std::string& code) {
    return Guard([&]() -> Result<std::optional<int64_t>> {
        pqxx::result r = Exec("short_link_inviter", code);
        if (r.empty()) return std::optional<int64_t>();
        return std::optional<int64_t>(r[0][0].as<int64_t>());
    });
}

// The conflict clause names no column, so false does not say which unique constraint was hit.
// ShortLinkOf shows whether the account already has a code.
Result<bool> PostgresTx::InsertShortLink(const std::string& code, int64_t accountId, int64_t at) {
    return Guard([&]() -> Result<bool> {
        return Exec("insert_short_link", code, accountId, at).affected_rows() == 1;
    });
}

// Walks the live accounts in batches: pass the last id received as the next afterId and stop at an
// empty result. With ids 3, 5 and 9 and a limit of 2, afterId 0 gives 3 and 5, afterId 5 gives 9,
// and afterId 9 gives none. Starting from an id instead of an offset means accounts deleted in
// between do not shift the batches.
Result<std::vector<int64_t>> PostgresTx::AccountIds(int64_t afterId, int limit) {
    return Guard([&]() -> Result<std::vector<int64_t>> {
        std::vector<int64_t> out;
        for (const auto& r : Exec("account_ids", afterId, int64_t(limit)))
            out.push_back(r[0].as<int64_t>());
        return out;
    });
}

// Offers without a row are absent from the map, so a missing key means none owned.
Result<std::map<std::string, int>> PostgresTx::LoadOwns(int64_t accountId) {
    return Guard([&]() -> Result<std::map<std::string, int>> {
        std::map<std::string, int> out;
        for (const auto& r : Exec("load_owns", accountId))
            out[r[0].as<std::string>()] = r[1].as<int>();
        return out;
    });
}

// The first call stores 1 and each later one adds 1 to the stored value. The addition happens in
// the database, so two transactions adding at once do not lose a count.
Status PostgresTx::AddOwn(int64_t accountId, const std::string& offerId) {
    return Guard([&]() -> Status {
        Exec("add_own", accountId, offerId);
        return Status::Ok();
    });
}

}  // namespace quill::server

namespace quill::server {

// Deletes first, then inserts, so friends missing from the new list disappear and an empty list
// clears them all. Both steps belong to one transaction, so others see the old list until it
// commits. Repeated ids in the list are skipped by the conflict clause. Rows are written in one
// direction only, from accountId to each friend.
Status PostgresTx::ReplaceFriends(int64_t accountId, const std::vector<int64_t>& friendIds) {
    return Guard([&]() -> Status {
        Exec("delete_friends", accountId);
        for (int64_t f : friendIds) Exec("insert_friend", accountId, f);
        return Status::Ok();
    });
}

// Checks the one direction stored by ReplaceFriends: friendId in the list of accountId. Swapping
// the arguments asks a different question.
Result<bool> PostgresTx::IsFriend(int64_t accountId, int64_t friendId) {
    return Guard([&]() -> Result<bool> { return !Exec("is_friend", accountId, friendId).empty(); });
}

// Drops deleted friends and those without a social id, so the list can be shorter than what
// ReplaceFriends stored.
Result<std::vector<FriendRow>> PostgresTx::ListFriends(int64_t accountId, int limit) {
    return Guard([&]() -> Result<std::vector<FriendRow>> {
        std::vector<FriendRow> out;
        for (const auto& r : Exec("list_friends", accountId, int64_t(limit)))
            out.push_back({r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<int>()});
        return out;
    });
}

// Counts the account itself along with its friends, provided it has a social id and a score above
// zero.
Result<int64_t> PostgresTx::CountRankedFriends(int tournamentId, int64_t accountId) {
    return Guard([&]() -> Result<int64_t> {
        return Exec("count_ranked_friends", tournamentId, accountId)[0][0].as<int64_t>();
    });
}

// Uses the same filter as CountRankedFriends, so that count is the total to page through; the two
// queries must change together. The offset counts within this group: limit 20 with offset 40 gives
// its places 41 to 60, not ranks in the whole tournament.
Result<std::vector<RankRow>> PostgresTx::RankPageFriends(int tournamentId, int64_t accountId,
                                                         int64_t offset, int limit) {
    return Guard([&]() -> Result<std::vector<RankRow>> {
        std::vector<RankRow> out;
        // In this statement limit is $3 and offset $4, the reverse of the method's argument order.
        // Both are 64-bit integers here, so swapping them would still compile.
        for (const auto& r :
             Exec("rank_page_friends", tournamentId, accountId, int64_t(limit), offset))
            out.push_back({r[0].as<int64_t>(), r[1].as<std::string>(), r[2].as<std::string>(),
                           r[3].as<int>(), r[4].as<int>(), r[5].as<int64_t>(),
                           RecordsFromText(r[6].as<std::string>())});
        return out;
    });
}

}  // namespace quill::server
