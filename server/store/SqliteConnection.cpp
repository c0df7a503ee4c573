/*
 * Runs the storage layer's reads and writes as SQL on one SQLite connection. A typical method
 * wraps its work in Guard, takes a statement from Prepare's cache, binds values in placeholder
 * order, steps it, then builds rows or looks at sqlite3_changes. Account reads also leave a
 * snapshot through Seen, which SaveAccount compares against to write only what changed. Tournament
 * ranks combine tournament_entries with the counts in tournament_score_buckets, so the two tables
 * must agree. No method here begins or commits a transaction, so those made of several statements
 * rely on the one already running.
 */
#include "server/store/SqliteConnection.h"

#include "server/store/AccountColumns.h"

namespace quill::server {
namespace {

// The order is a contract: ReadAccount takes these 27 columns by position, and BindAccount
// supplies the 26 after id in the same order. A column added or moved here has to move in both,
// and in CreateAccount's INSERT list.
const char* kAccountColumns =
    "id, provider, device_id, facebook_id, name, avatar, level, exp, coin, ticket, keys, "
    "item_coin, item_chest, item_single_daub, item_double_daub, item_bomb, item_instant_bingo, "
    "bingo_count, tutorial, created_at, level_bonus_at, wheel_bonus_at, calendar_bonus_at, "
    "calendar_day, ads_day, ads_count, deleted_at";

AccountRow ReadAccount(const SqliteStatement& s) {
    AccountRow a;
    // Each column is read in its own statement, so the running index advances in a fixed order.
    // Several c++ in one function call's arguments would have no guaranteed order.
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
    // Takes the six item columns in a row, so their order in kAccountColumns decides which index
    // of items each one lands in.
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
void BindAccount(SqliteStatement& s, const AccountRow& a) {
    // The id is left out because CreateAccount lets SQLite assign it. The calls bind one value
    // after another without naming columns, so swapping two of the same type would store them in
    // each other's column with no error.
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
}  // namespace

void SqliteConnection::Exec(const char* sql) {
    // SQLite allocates the message, so it is copied into a std::string and released with
    // sqlite3_free before the throw; throwing first would leak it. The pointer can stay null on
    // failure, hence the fallback text.
    char* err = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "unknown error";
        sqlite3_free(err);
        throw SqliteError(message);
    }
}

// Statements are cached by their exact SQL text, so each distinct text is compiled once per cache.
// Two SqliteStatement objects made from the same text share one sqlite3_stmt, and with it the
// bindings and cursor, so they must not be in use at the same time.
SqliteStatement SqliteConnection::Prepare(const std::string& sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end()) {
        sqlite3_stmt* s = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused for long.
        // Length -1 means the text is read up to its terminating zero.
        if (sqlite3_prepare_v3(_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK)
            throw SqliteError(sqlite3_errmsg(_db));
        // Reached only after a successful compile, so a failed statement never enters the cache
        // and a later call tries again.
        it = _cache.emplace(sql, s).first;
    }
    return SqliteStatement(_db, it->second);
}

int SqliteConnection::CurrentVersion() {
    // MAX over an empty table is NULL, which COALESCE turns into version 0. The table itself must
    // exist already, or Prepare throws.
    SqliteStatement s = Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// Shared lookup behind FindGuest and FindSocial. The where text becomes part of the SQL, so it
// must be fixed text with exactly one placeholder; the value that varies goes in through Bind.
// That also keeps the cache to one statement per kind of lookup.
Result<std::optional<AccountRow>> SqliteConnection::FindOne(const std::string& where,
                                                            const std::string& arg) {
    return Guard([&]() -> Result<std::optional<AccountRow>> {
        SqliteStatement s =
            Prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where);
        s.Bind(arg);
        // No matching row is a successful result holding an empty optional, not an error.
        if (!s.Step()) return std::optional<AccountRow>();
        return std::optional<AccountRow>(Seen(ReadAccount(s)));
    });
}

Result<std::optional<AccountRow>> SqliteConnection::FindGuest(const std::string& deviceId) {
    // Provider 0 is Guest. The test for an empty device_id keeps an empty argument from matching a
    // guest row that has no device, and a deleted account is not found, so its device can be
    // looked up as if new.
    return FindOne("provider = 0 AND device_id = ? AND device_id <> '' AND deleted_at = 0",
                   deviceId);
}

Result<std::optional<AccountRow>> SqliteConnection::FindSocial(const std::string& facebookId) {
    // Accounts without a Facebook id store an empty string, so the second condition stops an empty
    // argument from returning one of them. The provider is not checked; the id alone decides.
    return FindOne("facebook_id = ? AND facebook_id <> '' AND deleted_at = 0", facebookId);
}

// One writer holds the whole database, so the plain read is the locking one.
Result<std::optional<AccountRow>> SqliteConnection::PeekAccount(int64_t id) {
    return LoadAccount(id);
}

Result<std::optional<AccountRow>> SqliteConnection::LoadAccount(int64_t id) {
    return Guard([&]() -> Result<std::optional<AccountRow>> {
        SqliteStatement s = Prepare(std::string("SELECT ") + kAccountColumns +
                                    " FROM accounts WHERE id = ? AND deleted_at = 0");
        s.Bind(id);
        if (!s.Step()) return std::optional<AccountRow>();
        // Seen keeps the row as the snapshot and the optional gets its own copy, so the caller can
        // edit what it received and SaveAccount can still tell what changed.
        return std::optional<AccountRow>(Seen(ReadAccount(s)));
    });
}

// Returns the new id, or an empty optional when a uniqueness rule of the table already holds such
// an account. The id in the given row is ignored.
Result<std::optional<int64_t>> SqliteConnection::CreateAccount(const AccountRow& row) {
    return Guard([&]() -> Result<std::optional<int64_t>> {
        SqliteStatement s = Prepare(
            "INSERT INTO accounts (provider, device_id, facebook_id, name, avatar, level, exp, "
            "coin, ticket, keys, item_coin, item_chest, item_single_daub, item_double_daub, "
            "item_bomb, item_instant_bingo, bingo_count, tutorial, created_at, level_bonus_at, "
            "wheel_bonus_at, calendar_bonus_at, calendar_day, ads_day, ads_count, deleted_at) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT DO NOTHING");
        BindAccount(s, row);
        s.Step();
        // This check has to come before the id is read: an insert that was skipped leaves
        // sqlite3_last_insert_rowid at the value of some earlier insert, which would be returned
        // as if it were the new account.
        if (sqlite3_changes(_db) == 0) return std::optional<int64_t>();
        // The snapshot is stored under the assigned id, so a SaveAccount that follows on this
        // connection can compare against it without reading the account first.
        AccountRow stored = row;
        stored.id = sqlite3_last_insert_rowid(_db);
        return std::optional<int64_t>(Seen(std::move(stored)).id);
    });
}

// Records the row as the last known stored state of its account, replacing an older snapshot of
// the same id. The returned reference points into _seen, so the next call for that id changes what
// it refers to.
const AccountRow& SqliteConnection::Seen(AccountRow row) {
    int64_t id = row.id;
    return _seen[id] = std::move(row);
}

// Updates only the columns that differ from the snapshot. The comparison is against _seen and not
// the table, so a column changed in the table by other means since the snapshot is neither noticed
// nor, if equal in both rows, rewritten.
Status SqliteConnection::SaveAccount(const AccountRow& row) {
    return Guard([&]() -> Status {
        uint32_t changed = kAllAccountColumns;  // a row not read here: every column
        auto seen = _seen.find(row.id);
        if (seen != _seen.end()) {
            changed = ChangedAccountColumns(seen->second, row);
            // With nothing changed there is no statement to run, and an UPDATE with an empty SET
            // list would not be valid SQL.
            if (changed == 0) return Status::Ok();
        }
        // The SQL text depends on the mask, so each combination of changed columns gets its own
        // cached statement.
        SqliteStatement s = Prepare(AccountUpdate(changed, false));
        auto values = AccountValues(row);
        for (size_t i = 0; i < kAccountColumnCount; ++i) {
            // Bit i of the mask stands for column i, and values are bound in rising i. With a mask
            // of 5, bits 0 and 2 are set, so values[0] and values[2] are bound and then the id.
            // The SET list from AccountUpdate has to follow the same order, and the mask has room
            // for 32 columns.
            if (!(changed & (1u << i))) continue;
            if (values[i].text)
                s.Bind(*values[i].text);
            else
                s.Bind(values[i].number);
        }
        // The id fills the last placeholder, after all the SET values.
        s.Bind(row.id);
        s.Step();
        // Moves the snapshot on after the write has run. Without it a second save would compare
        // with the old state, and a value set back to its former amount would look unchanged and
        // be lost.
        Seen(row);
        return Status::Ok();
    });
}

// Returns false when the idempotency key is already in the ledger, which tells the caller that
// this change was recorded before and must not be applied to the balance again.
Result<bool> SqliteConnection::InsertLedger(const LedgerRow& r) {
    return Guard([&]() -> Result<bool> {
        // The conflict clause names idempotency_key alone, so only a repeated key is passed over
        // quietly; breaking some other constraint still fails the statement.
        SqliteStatement s = Prepare(
            "INSERT INTO ledger (account_id, reason, idempotency_key, d_coin, d_ticket, d_keys, "
            "d_item_coin, d_item_chest, d_item_single_daub, d_item_double_daub, d_item_bomb, "
            "d_item_instant_bingo, d_exp, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?) "
            "ON CONFLICT (idempotency_key) DO NOTHING");
        // The reason goes in as its text name, not as the enum's number, so reordering
        // LedgerReason does not change the meaning of stored rows.
        s.Bind(r.accountId).Bind(std::string(LedgerReasonName(r.reason))).Bind(r.idempotencyKey);
        s.Bind(r.delta.coin).Bind(r.delta.ticket).Bind(r.delta.key);
        for (int64_t item : r.delta.items) s.Bind(item);
        s.Bind(r.expDelta).Bind(r.createdAt);
        s.Step();
        // One changed row means the insert took place; a skipped one counts as 0. The count
        // belongs to the latest write on the connection, so it has to be read before another one
        // runs.
        return sqlite3_changes(_db) == 1;
    });
}

Result<bool> SqliteConnection::LedgerHas(const std::string& key) {
    return Guard([&]() -> Result<bool> {
        SqliteStatement s = Prepare("SELECT 1 FROM ledger WHERE idempotency_key = ?");
        s.Bind(key);
        // Selecting a constant is enough here, since only the existence of a row matters.
        return s.Step();
    });
}

Status SqliteConnection::InsertSession(const SessionRow& r) {
    return Guard([&]() -> Status {
        SqliteStatement s = Prepare(
            "INSERT INTO sessions (token_hash, account_id, created_at, expires_at) "
            "VALUES (?,?,?,?)");
        s.Bind(r.tokenHash).Bind(r.accountId).Bind(r.createdAt).Bind(r.expiresAt);
        s.Step();
        return Status::Ok();
    });
}

// Takes the hash, not the token, and returns the row whether or not it has expired; comparing
// expiresAt with the current time is left to the caller.
Result<std::optional<SessionRow>> SqliteConnection::FindSession(const std::string& hash) {
    return Guard([&]() -> Result<std::optional<SessionRow>> {
        SqliteStatement s = Prepare(
            "SELECT token_hash, account_id, created_at, expires_at FROM sessions "
            "WHERE token_hash = ?");
        s.Bind(hash);
        if (!s.Step()) return std::optional<SessionRow>();
        return std::optional<SessionRow>(SessionRow{s.Text(0), s.Int(1), s.Int(2), s.Int(3)});
    });
}

Status SqliteConnection::DeleteSessions(int64_t accountId) {
    return Guard([&]() -> Status {
        SqliteStatement s = Prepare("DELETE FROM sessions WHERE account_id = ?");
        s.Bind(accountId);
        s.Step();
        return Status::Ok();
    });
}

Status SqliteConnection::DeleteExpiredSessions(int64_t accountId, int64_t now) {
    return Guard([&]() -> Status {
        SqliteStatement s =
            Prepare("DELETE FROM sessions WHERE account_id = ? AND expires_at <= ?");
        s.Bind(accountId).Bind(now);
        s.Step();
        return Status::Ok();
    });
}

Result<int64_t> SqliteConnection::InsertRound(const RoundRow& r) {
    return Guard([&]() -> Result<int64_t> {
        // reported_at and report_digest are left to the column defaults, and the id in the given
        // row is ignored, since SQLite assigns one.
        SqliteStatement s = Prepare(
            "INSERT INTO rounds (account_id, theme_id, card_count, auto_daub_count, "
            "started_at) VALUES (?,?,?,?,?)");
        s.Bind(r.accountId)
            .Bind(r.themeId)
            .Bind(r.cardCount)
            .Bind(r.autoDaubCount)
            .Bind(r.startedAt);
        s.Step();
        // The id just assigned. It has to be read before another insert on this connection
        // replaces it.
        return static_cast<int64_t>(sqlite3_last_insert_rowid(_db));
    });
}

Result<std::optional<RoundRow>> SqliteConnection::LastRound(int64_t accountId) {
    return Guard([&]() -> Result<std::optional<RoundRow>> {
        // The newest round is the one with the highest id, not the latest started_at, so two
        // rounds begun in the same second still have a clear order.
        SqliteStatement s = Prepare(
            "SELECT id, account_id, theme_id, card_count, auto_daub_count, "
            "started_at, reported_at, report_digest FROM rounds "
            "WHERE account_id = ? ORDER BY id DESC LIMIT 1");
        s.Bind(accountId);
        if (!s.Step()) return std::optional<RoundRow>();
        // The values fill RoundRow by position, so the SELECT list, this list and the field order
        // in the struct have to stay in step.
        RoundRow r{s.Int(0),
                   s.Int(1),
                   static_cast<int>(s.Int(2)),
                   static_cast<int>(s.Int(3)),
                   static_cast<int>(s.Int(4)),
                   s.Int(5),
                   s.Int(6),
                   s.Text(7)};
        return std::optional<RoundRow>(r);
    });
}

// Overwrites whatever report is stored, with no condition on reported_at. A caller that must
// accept a round once checks the row from LastRound first. The time has to be non-zero, because 0
// means still waiting.
Status SqliteConnection::MarkRoundReported(int64_t roundId, int64_t at, const std::string& digest) {
    return Guard([&]() -> Status {
        SqliteStatement s =
            Prepare("UPDATE rounds SET reported_at = ?, report_digest = ? WHERE id = ?");
        s.Bind(at).Bind(digest).Bind(roundId);
        s.Step();
        return Status::Ok();
    });
}

Result<CollectionMap> SqliteConnection::LoadCollections(int64_t accountId) {
    return Guard([&]() -> Result<CollectionMap> {
        SqliteStatement s =
            Prepare("SELECT theme_id, pieces FROM collections WHERE account_id = ?");
        s.Bind(accountId);
        CollectionMap map;
        while (s.Step()) {
            std::array<int, 16> pieces{};
            std::string text = s.Text(1);
            // Pieces are stored as a string of digits, one per piece. Only '1' counts as owned;
            // text shorter than 16 leaves the rest at 0 and extra characters are ignored, so "101"
            // gives pieces 0 and 2. A room without a row is absent from the map.
            for (size_t i = 0; i < 16 && i < text.size(); ++i) pieces[i] = text[i] == '1';
            map[static_cast<int>(s.Int(0))] = pieces;
        }
        return map;
    });
}

Status SqliteConnection::SetCollectionPiece(int64_t accountId, int themeId, int index) {
    return Guard([&]() -> Status {
        // A room's row is created with 16 zeros if it is not there yet. The UPDATE below can only
        // change an existing row, so the insert must come first; when the row exists the insert
        // does nothing and the owned pieces are kept.
        std::string empty(16, '0');
        SqliteStatement ins = Prepare(
            "INSERT INTO collections (account_id, theme_id, pieces) VALUES (?,?,?) "
            "ON CONFLICT DO NOTHING");
        ins.Bind(accountId).Bind(themeId).Bind(empty);
        ins.Step();
        // SQLite's substr counts from 1. For index 3 it keeps characters 1 to 3, writes '1' as the
        // fourth and appends from character 5 on, so the length stays 16. That holds for indexes 0
        // to 15. Setting a piece twice leaves the same text.
        SqliteStatement up = Prepare(
            "UPDATE collections SET pieces = substr(pieces, 1, ?) || '1' || "
            "substr(pieces, ? + 2) WHERE account_id = ? AND theme_id = ?");
        // The index is bound twice because the statement has two separate placeholders for it, one
        // for each side of the new digit.
        up.Bind(index).Bind(index).Bind(accountId).Bind(themeId);
        up.Step();
        return Status::Ok();
    });
}

Result<std::vector<FriendRow>> SqliteConnection::ListSocialAccounts(int64_t excludeId, int limit) {
    return Guard([&]() -> Result<std::vector<FriendRow>> {
        // Lists live accounts with a Facebook id in order of id, leaving out the caller's own. No
        // gift data is read here, so canGift keeps its default of true in each row.
        SqliteStatement s = Prepare(
            "SELECT facebook_id, name, level FROM accounts WHERE facebook_id <> '' "
            "AND deleted_at = 0 AND id <> ? ORDER BY id LIMIT ?");
        s.Bind(excludeId).Bind(limit);
        std::vector<FriendRow> out;
        while (s.Step()) out.push_back({s.Text(0), s.Text(1), static_cast<int>(s.Int(2))});
        return out;
    });
}

Result<int64_t> SqliteConnection::CountInbox(int64_t accountId) {
    return Guard([&]() -> Result<int64_t> {
        // Counts the messages still waiting, the same condition ListInbox uses, but without its
        // limit, so the number can be larger than the list.
        SqliteStatement s =
            Prepare("SELECT COUNT(*) FROM inbox WHERE account_id = ? AND collected_at = 0");
        s.Bind(accountId);
        return s.Step() ? s.Int(0) : int64_t(0);
    });
}

Result<std::optional<PurchaseRow>> SqliteConnection::FindPurchase(
    const std::string& orderId, const std::string& purchaseToken) {
    return Guard([&]() -> Result<std::optional<PurchaseRow>> {
        // Either value is enough for a match, so a purchase that repeats the order id with another
        // token is found as well. The row is not tied to an account; the caller compares accountId
        // to learn who was credited.
        SqliteStatement s = Prepare(
            "SELECT order_id, purchase_token, account_id, product_id, created_at "
            "FROM purchases WHERE order_id = ? OR purchase_token = ? LIMIT 1");
        s.Bind(orderId).Bind(purchaseToken);
        if (!s.Step()) return std::optional<PurchaseRow>();
        return std::optional<PurchaseRow>(
            PurchaseRow{s.Text(0), s.Text(1), s.Int(2), s.Text(3), s.Int(4)});
    });
}

Result<bool> SqliteConnection::InsertPurchase(const PurchaseRow& p) {
    return Guard([&]() -> Result<bool> {
        // With no conflict target named, a clash on any uniqueness rule, order id or purchase
        // token alike, skips the insert and returns false. This makes the insert itself the guard
        // against crediting twice, even if FindPurchase was asked earlier.
        SqliteStatement s = Prepare(
            "INSERT INTO purchases (order_id, purchase_token, account_id, product_id, "
            "created_at) VALUES (?,?,?,?,?) ON CONFLICT DO NOTHING");
        s.Bind(p.orderId)
            .Bind(p.purchaseToken)
            .Bind(p.accountId)
            .Bind(p.productId)
            .Bind(p.createdAt);
        s.Step();
        return sqlite3_changes(_db) == 1;
    });
}

namespace {

// Appended to a WHERE clause that is already open, hence the leading AND, and it needs
// tournament_entries under the alias e. It has no placeholders, so adding it does not shift the
// bindings.
const char* kSocialOnly =
    " AND e.account_id IN (SELECT id FROM accounts WHERE facebook_id <> '' AND deleted_at = 0)";

}  // namespace

Result<std::optional<TournamentEntryRow>> SqliteConnection::LoadEntry(int tournamentId,
                                                                      int64_t accountId) {
    return Guard([&]() -> Result<std::optional<TournamentEntryRow>> {
        SqliteStatement s = Prepare(
            "SELECT best_score, best_records, rounds_started, extra_rounds, settled "
            "FROM tournament_entries WHERE tournament_id = ? AND account_id = ?");
        s.Bind(int64_t(tournamentId)).Bind(accountId);
        // No row means the account has not entered this tournament, which differs from an entry
        // with a score of 0.
        if (!s.Step()) return std::optional<TournamentEntryRow>();
        return std::optional<TournamentEntryRow>(TournamentEntryRow{
            tournamentId, accountId, s.Int(0), RecordsFromText(s.Text(1)),
            static_cast<int>(s.Int(2)), static_cast<int>(s.Int(3)), static_cast<int>(s.Int(4))});
    });
}

// Inserts the entry or replaces all its values, where "excluded" is the row that was offered. The
// settled flag is among them, so saving a copy loaded before SettleEntry ran would set it back to
// 0. Load, change and save belong in one transaction.
Status SqliteConnection::SaveEntry(const TournamentEntryRow& e) {
    return Guard([&]() -> Status {
        SqliteStatement s = Prepare(
            "INSERT INTO tournament_entries (tournament_id, account_id, best_score, best_records, "
            "rounds_started, extra_rounds, settled) VALUES (?,?,?,?,?,?,?) ON CONFLICT "
            "(tournament_id, account_id) "
            "DO UPDATE SET best_score = excluded.best_score, best_records = excluded.best_records, "
            "rounds_started = excluded.rounds_started, extra_rounds = excluded.extra_rounds, "
            "settled = excluded.settled");
        s.Bind(int64_t(e.tournamentId))
            .Bind(e.accountId)
            .Bind(e.bestScore)
            .Bind(RecordsText(e.bestRecords));
        s.Bind(int64_t(e.roundsStarted)).Bind(int64_t(e.extraRounds)).Bind(int64_t(e.settled));
        s.Step();
        return Status::Ok();
    });
}

Status SqliteConnection::InsertTournamentRound(const TournamentRoundRow& r) {
    return Guard([&]() -> Status {
        // The score is written as given: the row's default of -1 marks a round that has not been
        // reported, until ScoreTournamentRound replaces it.
        SqliteStatement s = Prepare(
            "INSERT INTO tournament_rounds (round_id, tournament_id, account_id, cards, score) "
            "VALUES (?,?,?,?,?)");
        s.Bind(r.roundId)
            .Bind(int64_t(r.tournamentId))
            .Bind(r.accountId)
            .Bind(int64_t(r.cards))
            .Bind(r.score);
        s.Step();
        return Status::Ok();
    });
}

Result<std::optional<TournamentRoundRow>> SqliteConnection::FindTournamentRound(int64_t roundId) {
    return Guard([&]() -> Result<std::optional<TournamentRoundRow>> {
        SqliteStatement s = Prepare(
            "SELECT tournament_id, account_id, cards, score FROM tournament_rounds "
            "WHERE round_id = ?");
        s.Bind(roundId);
        if (!s.Step()) return std::optional<TournamentRoundRow>();
        return std::optional<TournamentRoundRow>(TournamentRoundRow{
            roundId, static_cast<int>(s.Int(0)), s.Int(1), static_cast<int>(s.Int(2)), s.Int(3)});
    });
}

Status SqliteConnection::ScoreTournamentRound(int64_t roundId, int64_t score) {
    return Guard([&]() -> Status {
        SqliteStatement s = Prepare("UPDATE tournament_rounds SET score = ? WHERE round_id = ?");
        s.Bind(score).Bind(roundId);
        s.Step();
        return Status::Ok();
    });
}

Result<std::vector<TournamentRoundRow>> SqliteConnection::TournamentRounds(int tournamentId,
                                                                           int64_t accountId) {
    return Guard([&]() -> Result<std::vector<TournamentRoundRow>> {
        // Rounds come in order of id, unreported ones included with their score of -1, so a caller
        // working out best scores has to leave those out.
        SqliteStatement s = Prepare(
            "SELECT round_id, cards, score FROM tournament_rounds "
            "WHERE tournament_id = ? AND account_id = ? ORDER BY round_id");
        s.Bind(int64_t(tournamentId)).Bind(accountId);
        std::vector<TournamentRoundRow> out;
        while (s.Step())
            out.push_back(
                {s.Int(0), tournamentId, accountId, static_cast<int>(s.Int(1)), s.Int(2)});
        return out;
    });
}

// The rank is one more than the number of entries ahead. Equal scores are ordered by the lower
// account id, the same tie-break RankPage uses; if the two differed, a player's rank would not
// match the place on the page.
Result<int64_t> SqliteConnection::RankOf(int tournamentId, int64_t bestScore, int64_t accountId) {
    return Guard([&]() -> Result<int64_t> {
        // The buckets above, then the own bucket's entries ahead on the rank
        // index: neither grows with the ranked players.
        const ScoreBucket b = ScoreBucketOf(bestScore);
        // For a score of 2500 the bucket is 2, covering 2048 to 3071: all players in buckets above
        // 2 are summed, then entries in that range that are ahead are counted. A score of 0 gets
        // bucket -1 and the empty range 0 to -1, so the rank comes right after everyone ranked.
        SqliteStatement s = Prepare(
            "SELECT (SELECT COALESCE(SUM(players), 0) FROM tournament_score_buckets WHERE "
            "tournament_id = ?1 AND bucket > ?2) + (SELECT COUNT(*) FROM tournament_entries WHERE "
            "tournament_id = ?1 AND best_score BETWEEN ?3 AND ?4 AND (best_score > ?5 OR "
            "(best_score = ?5 AND account_id < ?6)) AND best_score > 0)");
        // Numbered placeholders let the tournament and the score be used in several places while
        // each is bound once, in the order ?1 to ?6.
        s.Bind(int64_t(tournamentId)).Bind(b.bucket).Bind(b.low).Bind(b.high);
        s.Bind(bestScore).Bind(accountId);
        return s.Step() ? s.Int(0) + 1 : int64_t(1);
    });
}

Result<int64_t> SqliteConnection::CountRanked(int tournamentId, bool socialOnly) {
    return Guard([&]() -> Result<int64_t> {
        // The buckets count players of every kind, so they can answer only the unfiltered
        // question, by adding up a few rows. The social count has to go through the entries
        // themselves. Both leave out scores of 0 or less, which are in no bucket.
        SqliteStatement s =
            Prepare(socialOnly ? std::string("SELECT COUNT(*) FROM tournament_entries e WHERE "
                                             "e.tournament_id = ? AND e.best_score > 0") +
                                     kSocialOnly
                               : std::string("SELECT COALESCE(SUM(players), 0) FROM "
                                             "tournament_score_buckets WHERE tournament_id = ?"));
        s.Bind(int64_t(tournamentId));
        return s.Step() ? s.Int(0) : int64_t(0);
    });
}

// Returns up to limit ranked entries from the given offset, best score first and lower account id
// first on a tie. An offset past the end gives an empty list.
Result<std::vector<RankRow>> SqliteConnection::RankPage(int tournamentId, bool socialOnly,
                                                        int64_t offset, int limit) {
    return Guard([&]() -> Result<std::vector<RankRow>> {
        std::vector<RankRow> out;
        auto read = [&](SqliteStatement& s) {
            // Both queries below select the same seven columns in this order, so one reader serves
            // them.
            while (s.Step())
                out.push_back({s.Int(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3)),
                               static_cast<int>(s.Int(4)), s.Int(5), RecordsFromText(s.Text(6))});
        };
        if (socialOnly) {
            // The page is cut from the rank index first; only its rows meet accounts.
            SqliteStatement s = Prepare(
                std::string("SELECT e.account_id, a.facebook_id, a.name, a.level, a.avatar, "
                            "e.best_score, e.best_records FROM (SELECT account_id, best_score, "
                            "best_records FROM tournament_entries e WHERE e.tournament_id = ? "
                            "AND e.best_score > 0") +
                kSocialOnly +
                " ORDER BY e.best_score DESC, e.account_id LIMIT ? OFFSET ?) e JOIN accounts a "
                "ON a.id = e.account_id ORDER BY e.best_score DESC, e.account_id");
            // The outer ORDER BY in the statement repeats the inner one because a join does not
            // promise to keep the order of its subquery. The limit is bound before the offset, as
            // in the SQL text.
            s.Bind(int64_t(tournamentId)).Bind(int64_t(limit)).Bind(offset);
            read(s);
            return out;
        }
        // The page starts in the bucket holding its first row: the skip stays
        // inside that bucket, on the rank index alone; only the page's rows
        // meet their entries and accounts.
        std::vector<std::pair<int64_t, int64_t>> buckets;
        {
            // Buckets have to come highest first, since StartInBuckets walks down adding up the
            // players above.
            SqliteStatement b = Prepare(
                "SELECT bucket, players FROM tournament_score_buckets WHERE tournament_id = ? AND "
                "players > 0 ORDER BY bucket DESC");
            b.Bind(int64_t(tournamentId));
            while (b.Step()) buckets.emplace_back(b.Int(0), b.Int(1));
        }
        // With 5 players in bucket 2 and 10 in bucket 1, offset 7 passes the first 5 and starts in
        // bucket 1: high is 2047 and skip is 2.
        auto start = StartInBuckets(buckets, offset);
        // The offset lies beyond the last ranked player, or nobody is ranked yet.
        if (!start) return out;
        // The score has an upper bound only, so a page that uses up its first bucket runs on into
        // the next. INDEXED BY makes the compile fail if tournament_entries_rank is missing or
        // cannot serve the query, instead of quietly falling back to a slower plan.
        SqliteStatement s = Prepare(
            "SELECT e.account_id, a.facebook_id, a.name, a.level, a.avatar, e.best_score, "
            "e.best_records FROM (SELECT account_id, best_score FROM tournament_entries "
            "INDEXED BY tournament_entries_rank WHERE tournament_id = ?1 AND best_score > 0 AND "
            "best_score <= ?4 ORDER BY best_score DESC, account_id LIMIT ?2 OFFSET ?3) k "
            "JOIN tournament_entries e ON e.tournament_id = ?1 AND e.account_id = k.account_id "
            "JOIN accounts a ON a.id = k.account_id ORDER BY k.best_score DESC, k.account_id");
        // ?2, ?3 and ?4 are the limit, the skip and the top score. The skip is the place inside
        // the starting bucket, not the caller's offset; binding the offset here would pass over
        // the higher buckets' players twice.
        s.Bind(int64_t(tournamentId)).Bind(int64_t(limit)).Bind(start->skip).Bind(start->high);
        read(s);
        return out;
    });
}

Result<std::vector<int>> SqliteConnection::UnsettledEntries(int64_t accountId, int lastId) {
    return Guard([&]() -> Result<std::vector<int>> {
        // The bound includes lastId, so the caller passes the last tournament whose entries may be
        // settled now. The oldest comes first.
        SqliteStatement s = Prepare(
            "SELECT tournament_id FROM tournament_entries WHERE account_id = ? AND "
            "tournament_id <= ? AND settled = 0 ORDER BY tournament_id");
        s.Bind(accountId).Bind(int64_t(lastId));
        std::vector<int> out;
        while (s.Step()) out.push_back(static_cast<int>(s.Int(0)));
        return out;
    });
}

// Touches only the flag, so scores and round counts stay as stored. Running it again changes
// nothing, and a missing entry is not reported.
Status SqliteConnection::SettleEntry(int tournamentId, int64_t accountId) {
    return Guard([&]() -> Status {
        SqliteStatement s = Prepare(
            "UPDATE tournament_entries SET settled = 1 WHERE tournament_id = ? AND account_id = ?");
        s.Bind(int64_t(tournamentId)).Bind(accountId);
        s.Step();
        return Status::Ok();
    });
}

// Returns false if a uniqueness rule of the table already holds such a reward, so the caller can
// tell a fresh reward from a repeat. The id and collected_at are not written from the row; they
// are left to the table.
Result<bool> SqliteConnection::InsertReward(const TournamentRewardRow& r) {
    return Guard([&]() -> Result<bool> {
        SqliteStatement s = Prepare(
            "INSERT INTO tournament_rewards (tournament_id, account_id, rank, ticket, coin, "
            "chest) VALUES (?,?,?,?,?,?) ON CONFLICT DO NOTHING");
        s.Bind(int64_t(r.tournamentId))
            .Bind(r.accountId)
            .Bind(r.rank)
            .Bind(int64_t(r.ticket))
            .Bind(int64_t(r.coin));
        s.Bind(ChestText(r.chest));
        s.Step();
        return sqlite3_changes(_db) == 1;
    });
}

namespace {
// Holds the SELECT and FROM parts up to a trailing space, so a WHERE clause can be added directly.
// ReadReward depends on the column order.
const char* kRewardColumns =
    "SELECT id, tournament_id, account_id, rank, ticket, coin, chest, collected_at "
    "FROM tournament_rewards ";

TournamentRewardRow ReadReward(const SqliteStatement& s) {
    // Filled by position: the column order in kRewardColumns and the field order of
    // TournamentRewardRow must both match this list. The chest comes back from its text form as
    // six numbers.
    return {s.Int(0),
            static_cast<int>(s.Int(1)),
            s.Int(2),
            s.Int(3),
            static_cast<int>(s.Int(4)),
            static_cast<int>(s.Int(5)),
            ChestFromText(s.Text(6)),
            s.Int(7)};
}
}  // namespace

// Hands out waiting rewards one at a time, lowest id first. The same reward is returned until
// MarkRewardCollected gives it a time, after which the next one appears.
Result<std::optional<TournamentRewardRow>> SqliteConnection::PendingReward(int64_t accountId) {
    return Guard([&]() -> Result<std::optional<TournamentRewardRow>> {
        SqliteStatement s =
            Prepare(std::string(kRewardColumns) +
                    "WHERE account_id = ? AND collected_at = 0 ORDER BY id LIMIT 1");
        s.Bind(accountId);
        if (!s.Step()) return std::optional<TournamentRewardRow>();
        return std::optional<TournamentRewardRow>(ReadReward(s));
    });
}

Result<std::optional<TournamentRewardRow>> SqliteConnection::LoadReward(int64_t id) {
    return Guard([&]() -> Result<std::optional<TournamentRewardRow>> {
        // Looks the reward up by id alone, collected or not and whoever owns it. The caller has to
        // compare accountId and check that collectedAt is 0 before paying out.
        SqliteStatement s = Prepare(std::string(kRewardColumns) + "WHERE id = ?");
        s.Bind(id);
        if (!s.Step()) return std::optional<TournamentRewardRow>();
        return std::optional<TournamentRewardRow>(ReadReward(s));
    });
}

Status SqliteConnection::MarkRewardCollected(int64_t id, int64_t at) {
    return Guard([&]() -> Status {
        // The time must be non-zero, or the reward would still count as waiting. The update does
        // not check for an earlier collection and would replace its time.
        SqliteStatement s = Prepare("UPDATE tournament_rewards SET collected_at = ? WHERE id = ?");
        s.Bind(at).Bind(id);
        s.Step();
        return Status::Ok();
    });
}

namespace {
// Works like kRewardColumns: callers add their own WHERE clause, and ReadInbox reads the columns
// by position.
const char* kInboxColumns =
    "SELECT id, account_id, type, from_facebook_id, coin, ticket, created_at, collected_at "
    "FROM inbox ";
InboxRow ReadInbox(const SqliteStatement& s) {
    return {s.Int(0), s.Int(1), static_cast<int>(s.Int(2)), s.Text(3), s.Int(4), s.Int(5),
            s.Int(6), s.Int(7)};
}
}  // namespace

// Returns the id of the new message. collected_at is left out of the insert, so the value in the
// given row is not stored.
Result<int64_t> SqliteConnection::InsertInbox(const InboxRow& r) {
    return Guard([&]() -> Result<int64_t> {
        SqliteStatement s = Prepare(
            "INSERT INTO inbox (account_id, type, from_facebook_id, coin, ticket, created_at) "
            "VALUES (?,?,?,?,?,?)");
        s.Bind(r.accountId)
            .Bind(int64_t(r.type))
            .Bind(r.fromFacebookId)
            .Bind(r.coin)
            .Bind(r.ticket)
            .Bind(r.createdAt);
        s.Step();
        return int64_t(sqlite3_last_insert_rowid(_db));
    });
}

Result<std::vector<InboxRow>> SqliteConnection::ListInbox(int64_t accountId, int limit) {
    return Guard([&]() -> Result<std::vector<InboxRow>> {
        // Waiting messages only, oldest id first. When there are more than the limit, the later
        // ones move up as the earlier ones are collected.
        SqliteStatement s =
            Prepare(std::string(kInboxColumns) +
                    "WHERE account_id = ? AND collected_at = 0 ORDER BY id LIMIT ?");
        s.Bind(accountId).Bind(int64_t(limit));
        std::vector<InboxRow> out;
        while (s.Step()) out.push_back(ReadInbox(s));
        return out;
    });
}

Result<std::optional<InboxRow>> SqliteConnection::LoadInbox(int64_t id) {
    return Guard([&]() -> Result<std::optional<InboxRow>> {
        // No filter on owner or state, unlike ListInbox: the caller checks accountId and
        // collectedAt itself before crediting the coins and tickets.
        SqliteStatement s = Prepare(std::string(kInboxColumns) + "WHERE id = ?");
        s.Bind(id);
        if (!s.Step()) return std::optional<InboxRow>();
        return std::optional<InboxRow>(ReadInbox(s));
    });
}

Status SqliteConnection::MarkInboxCollected(int64_t id, int64_t at) {
    return Guard([&]() -> Status {
        // As with rewards, a time of 0 would leave the message waiting in ListInbox and
        // CountInbox.
        SqliteStatement s = Prepare("UPDATE inbox SET collected_at = ? WHERE id = ?");
        s.Bind(at).Bind(id);
        s.Step();
        return Status::Ok();
    });
}

// The row records sender, target and UTC day. False means the table's uniqueness rule refused it
// as a repeat, so a gift should be credited only after true. The insert decides this in one step,
// with no separate look beforehand.
Result<bool> SqliteConnection::InsertGiftSent(int64_t senderId, int64_t targetId, int64_t utcDay) {
    return Guard([&]() -> Result<bool> {
        SqliteStatement s = Prepare(
            "INSERT INTO gifts_sent (sender_id, target_id, utc_day) VALUES (?,?,?) "
            "ON CONFLICT DO NOTHING");
        s.Bind(senderId).Bind(targetId).Bind(utcDay);
        s.Step();
        return sqlite3_changes(_db) == 1;
    });
}

Result<std::vector<std::string>> SqliteConnection::GiftedOn(int64_t senderId, int64_t utcDay) {
    return Guard([&]() -> Result<std::vector<std::string>> {
        // Returns the targets' Facebook ids, the same key FriendRow carries, so the result can be
        // matched against a friend list to work out who may still get a gift that day.
        SqliteStatement s = Prepare(
            "SELECT a.facebook_id FROM gifts_sent g JOIN accounts a ON a.id = g.target_id "
            "WHERE g.sender_id = ? AND g.utc_day = ?");
        s.Bind(senderId).Bind(utcDay);
        std::vector<std::string> out;
        while (s.Step()) out.push_back(s.Text(0));
        return out;
    });
}

Result<std::optional<int64_t>> SqliteConnection::FindInvite(int64_t inviteeId) {
    return Guard([&]() -> Result<std::optional<int64_t>> {
        // Searches by the invited account. An empty optional means no inviter has been recorded
        // for it.
        SqliteStatement s = Prepare("SELECT inviter_id FROM invites WHERE invitee_id = ?");
        s.Bind(inviteeId);
        if (!s.Step()) return std::optional<int64_t>();
        return std::optional<int64_t>(s.Int(0));
    });
}

Result<bool> SqliteConnection::InsertInvite(int64_t inviteeId, int64_t inviterId, int64_t at) {
    return Guard([&]() -> Result<bool> {
        // An existing row is left as it is, so a clashing invite does not replace the first
        // inviter; the false return says that nothing was stored.
        SqliteStatement s = Prepare(
            "INSERT INTO invites (invitee_id, inviter_id, created_at) VALUES (?,?,?) "
            "ON CONFLICT DO NOTHING");
        s.Bind(inviteeId).Bind(inviterId).Bind(at);
        s.Step();
        return sqlite3_changes(_db) == 1;
    });
}

Result<std::optional<std::string>> SqliteConnection::ShortLinkOf(int64_t accountId) {
    return Guard([&]() -> Result<std::optional<std::string>> {
        // The reverse of ShortLinkInviter: from the account to its code, empty when it has none
        // yet.
        SqliteStatement s = Prepare("SELECT code FROM short_links WHERE account_id = ?");
        s.Bind(accountId);
        if (!s.Step()) return std::optional<std::string>();
        return std::optional<std::string>(s.Text(0));
    });
}

Result<std::optional<int64_t>> SqliteConnection::ShortLinkInviter(const std::string& code) {
    return Guard([&]() -> Result<std::optional<int64_t>> {
        SqliteStatement s = Prepare("SELECT account_id FROM short_links WHERE code = ?");
        s.Bind(code);
        if (!s.Step()) return std::optional<int64_t>();
        return std::optional<int64_t>(s.Int(0));
    });
}

// False means that nothing was inserted, without telling which value clashed. ShortLinkOf shows
// whether the account has a code by now; if not, the code itself was taken.
Result<bool> SqliteConnection::InsertShortLink(const std::string& code, int64_t accountId,
                                               int64_t at) {
    return Guard([&]() -> Result<bool> {
        SqliteStatement s = Prepare(
            "INSERT INTO short_links (code, account_id, created_at) VALUES (?,?,?) "
            "ON CONFLICT DO NOTHING");
        s.Bind(code).Bind(accountId).Bind(at);
        s.Step();
        return sqlite3_changes(_db) == 1;
    });
}

// Walks the live accounts in batches, with the last id returned serving as the next afterId. For
// ids 1, 2 and 5 and a limit of 2, afterId 0 gives 1 and 2, then afterId 2 gives 5. Unlike an
// offset, this does not skip accounts when earlier ones are deleted between batches.
Result<std::vector<int64_t>> SqliteConnection::AccountIds(int64_t afterId, int limit) {
    return Guard([&]() -> Result<std::vector<int64_t>> {
        SqliteStatement s =
            Prepare("SELECT id FROM accounts WHERE id > ? AND deleted_at = 0 ORDER BY id LIMIT ?");
        s.Bind(afterId).Bind(int64_t(limit));
        std::vector<int64_t> out;
        while (s.Step()) out.push_back(s.Int(0));
        return out;
    });
}

Result<std::map<std::string, int>> SqliteConnection::LoadOwns(int64_t accountId) {
    return Guard([&]() -> Result<std::map<std::string, int>> {
        // Only offers with a stored row are in the map, so a missing offer means a count of 0.
        SqliteStatement s =
            Prepare("SELECT offer_id, own FROM promotion_owns WHERE account_id = ?");
        s.Bind(accountId);
        std::map<std::string, int> out;
        while (s.Step()) out[s.Text(0)] = static_cast<int>(s.Int(1));
        return out;
    });
}

Status SqliteConnection::AddOwn(int64_t accountId, const std::string& offerId) {
    return Guard([&]() -> Status {
        // The first call stores 1, and each later call adds 1 to the stored count. Unlike the
        // inserts that ignore repeats, this one counts them, so the caller has to make sure a
        // purchase gets here once.
        SqliteStatement s = Prepare(
            "INSERT INTO promotion_owns (account_id, offer_id, own) VALUES (?,?,1) "
            "ON CONFLICT (account_id, offer_id) DO UPDATE SET own = own + 1");
        s.Bind(accountId).Bind(offerId);
        s.Step();
        return Status::Ok();
    });
}

}  // namespace quill::server

namespace quill::server {
namespace {

// The account itself and its stored friends, live social accounts only.
const char* kFriendsOnly =
    " AND e.account_id IN (SELECT id FROM accounts WHERE facebook_id <> '' AND deleted_at = 0 AND "
    "(id = ? OR id IN "
    "(SELECT friend_account_id FROM social_friends WHERE account_id = ?)))";

}  // namespace

// Replaces the whole list, and an empty friendIds simply clears it. The deletion and the inserts
// are separate statements, so the running transaction is what keeps others from being left with
// half a list after a failure.
Status SqliteConnection::ReplaceFriends(int64_t accountId, const std::vector<int64_t>& friendIds) {
    return Guard([&]() -> Status {
        SqliteStatement del = Prepare("DELETE FROM social_friends WHERE account_id = ?");
        del.Bind(accountId);
        del.Step();
        for (int64_t f : friendIds) {
            // A repeated id in friendIds is skipped by the conflict clause. The statement is
            // requested again for each friend, but the cache returns the one already compiled.
            SqliteStatement ins = Prepare(
                "INSERT INTO social_friends (account_id, friend_account_id) VALUES (?,?) "
                "ON CONFLICT DO NOTHING");
            ins.Bind(accountId).Bind(f);
            ins.Step();
        }
        return Status::Ok();
    });
}

Result<bool> SqliteConnection::IsFriend(int64_t accountId, int64_t friendId) {
    return Guard([&]() -> Result<bool> {
        // Friendship is stored in one direction: this asks whether friendId is in accountId's
        // list, and the opposite question can have another answer.
        SqliteStatement s =
            Prepare("SELECT 1 FROM social_friends WHERE account_id = ? AND friend_account_id = ?");
        s.Bind(accountId).Bind(friendId);
        return s.Step();
    });
}

Result<std::vector<FriendRow>> SqliteConnection::ListFriends(int64_t accountId, int limit) {
    return Guard([&]() -> Result<std::vector<FriendRow>> {
        // Friends whose account has since been deleted or has no Facebook id stay in
        // social_friends but are left out here, so the list can be shorter than the one given to
        // ReplaceFriends.
        SqliteStatement s = Prepare(
            "SELECT a.facebook_id, a.name, a.level FROM social_friends f JOIN accounts a "
            "ON a.id = f.friend_account_id WHERE f.account_id = ? AND a.facebook_id <> '' "
            "AND a.deleted_at = 0 ORDER BY a.id LIMIT ?");
        s.Bind(accountId).Bind(limit);
        std::vector<FriendRow> out;
        while (s.Step()) out.push_back({s.Text(0), s.Text(1), static_cast<int>(s.Int(2))});
        return out;
    });
}

Result<int64_t> SqliteConnection::CountRankedFriends(int tournamentId, int64_t accountId) {
    return Guard([&]() -> Result<int64_t> {
        SqliteStatement s = Prepare(
            std::string("SELECT COUNT(*) FROM tournament_entries e WHERE e.tournament_id = ? "
                        "AND e.best_score > 0") +
            kFriendsOnly);
        // The account is bound twice because kFriendsOnly has two placeholders: one keeps the
        // account itself in the ranking, the other selects its friends. An account without friends
        // can therefore still count as 1, if it has a Facebook id and a score above 0.
        s.Bind(int64_t(tournamentId)).Bind(accountId).Bind(accountId);
        return s.Step() ? s.Int(0) : int64_t(0);
    });
}

// The friends' version of RankPage, with the same order and tie-break. Bucket counts cover all
// players and cannot place an offset among friends, so the offset is stepped through directly. A
// row's place here is its place among friends, not the rank RankOf gives.
Result<std::vector<RankRow>> SqliteConnection::RankPageFriends(int tournamentId, int64_t accountId,
                                                               int64_t offset, int limit) {
    return Guard([&]() -> Result<std::vector<RankRow>> {
        SqliteStatement s = Prepare(
            std::string(
                "SELECT e.account_id, a.facebook_id, a.name, a.level, a.avatar, e.best_score, "
                "e.best_records "
                "FROM (SELECT account_id, best_score, best_records FROM tournament_entries e "
                "WHERE e.tournament_id = ? AND e.best_score > 0") +
            kFriendsOnly +
            " ORDER BY e.best_score DESC, e.account_id LIMIT ? OFFSET ?) e JOIN accounts a ON a.id "
            "= e.account_id "
            "ORDER BY e.best_score DESC, e.account_id");
        // The bindings follow the text: the tournament, the two account placeholders inside
        // kFriendsOnly, then limit and offset. Moving kFriendsOnly within the query would change
        // this order.
        s.Bind(int64_t(tournamentId))
            .Bind(accountId)
            .Bind(accountId)
            .Bind(int64_t(limit))
            .Bind(offset);
        std::vector<RankRow> out;
        while (s.Step())
            out.push_back({s.Int(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3)),
                           static_cast<int>(s.Int(4)), s.Int(5), RecordsFromText(s.Text(6))});
        return out;
    });
}

}  // namespace quill::server
