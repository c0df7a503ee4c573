/*
 * Owns one sqlite3 handle, the statements prepared on it and the account rows remembered during a
 * request, and offers the row operations through StoreTx. The overrides are private, so a holder
 * of the concrete type handles set-up and transaction control and reaches the rest through the
 * base class. Set-up errors are thrown, while work wrapped in Guard returns a Status and also
 * leaves it in failed. Whoever ends the transaction must look at failed before committing.
 */
#pragma once
// One SQLite connection with its statement cache. It is the StoreTx of the
// transaction running on it; one thread uses it at a time.

#include <sqlite3.h>

#include <map>
#include <string>
#include <unordered_map>

#include "server/store/SqliteStatement.h"
#include "server/store/Storage.h"

namespace quill::server {

class SqliteConnection final : public StoreTx {
  public:
    // Takes over a handle that is already open: the destructor closes it, so the caller must not.
    explicit SqliteConnection(sqlite3* db) : _db(db) {}
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses with SQLITE_BUSY and leaves the connection
        // open while one of its statements is not finalized.
        for (auto& [sql, s] : _cache) sqlite3_finalize(s);
        sqlite3_close(_db);
    }
    sqlite3* Handle() const { return _db; }
    // Set by a statement that failed inside the running transaction: the
    // transaction must not commit.
    Status failed;

    // Throw SqliteError on failure (migrations and set-up only).
    void Exec(const char* sql);
    // The cache is keyed by the SQL text and nothing in this class body evicts from it, so
    // changing values belong in bound parameters: a thousand ids written into the text would make
    // a thousand different keys.
    SqliteStatement Prepare(const std::string& sql);
    int CurrentVersion();
    // Before each request: the accounts it reads are remembered so that a
    // save writes only the columns it changed.
    void ForgetAccounts() { _seen.clear(); }
    // Transaction control: true on success.
    bool ExecOk(const char* sql) {
        // Looks at the result code alone, so a busy database and a syntax error both give false;
        // sqlite3_errmsg on Handle() has the reason until the next call on the connection. This
        // neither reads nor sets failed.
        return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

  private:
    // Storage faults inside a transaction become values, and doom the commit.
    template <class F>
    auto Guard(F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const SqliteError& e) {
            // Kept in the member as well as returned, so the fault outlasts a caller that drops
            // the result. The return type is that of f, which lets one Status serve both Status
            // and Result methods. A second fault overwrites the first; exceptions other than
            // SqliteError pass through.
            failed = Status(Code::Internal, std::string("sqlite: ") + e.what());
            return failed;
        }
    }

    // An optional inside a Result keeps three outcomes apart: a failure Status, success with
    // nothing found, and success with a row. Test the Result before the optional.
    Result<std::optional<AccountRow>> FindOne(const std::string& where, const std::string& arg);

    Result<std::optional<AccountRow>> FindGuest(const std::string& deviceId) override;
    Result<std::optional<AccountRow>> FindSocial(const std::string& facebookId) override;
    Result<std::optional<AccountRow>> LoadAccount(int64_t id) override;
    Result<std::optional<AccountRow>> PeekAccount(int64_t id) override;
    Result<std::optional<int64_t>> CreateAccount(const AccountRow& row) override;
    Status SaveAccount(const AccountRow& row) override;

    Result<bool> InsertLedger(const LedgerRow& r) override;
    Result<bool> LedgerHas(const std::string& key) override;

    Status InsertSession(const SessionRow& r) override;
    Result<std::optional<SessionRow>> FindSession(const std::string& hash) override;
    Status DeleteSessions(int64_t accountId) override;
    Status DeleteExpiredSessions(int64_t accountId, int64_t now) override;

    Result<int64_t> InsertRound(const RoundRow& r) override;
    Result<std::optional<RoundRow>> LastRound(int64_t accountId) override;
    Status MarkRoundReported(int64_t roundId, int64_t at, const std::string& digest) override;

    Result<CollectionMap> LoadCollections(int64_t accountId) override;
    Status SetCollectionPiece(int64_t accountId, int themeId, int index) override;

    // order_id and purchase_token are each unique in the purchases table, so the two arguments can
    // match two different rows.
    Result<std::optional<PurchaseRow>> FindPurchase(const std::string& orderId,
                                                    const std::string& purchaseToken) override;
    Result<bool> InsertPurchase(const PurchaseRow& row) override;
    Result<std::optional<TournamentEntryRow>> LoadEntry(int tournamentId,
                                                        int64_t accountId) override;
    Status SaveEntry(const TournamentEntryRow& row) override;
    Status InsertTournamentRound(const TournamentRoundRow& row) override;
    Result<std::optional<TournamentRoundRow>> FindTournamentRound(int64_t roundId) override;
    Status ScoreTournamentRound(int64_t roundId, int64_t score) override;
    Result<std::vector<TournamentRoundRow>> TournamentRounds(int tournamentId,
                                                             int64_t accountId) override;
    Result<int64_t> RankOf(int tournamentId, int64_t bestScore, int64_t accountId) override;
    Result<int64_t> CountRanked(int tournamentId, bool socialOnly) override;
    Result<std::vector<RankRow>> RankPage(int tournamentId, bool socialOnly, int64_t offset,
                                          int limit) override;
    Result<std::vector<int>> UnsettledEntries(int64_t accountId, int lastId) override;
    Status SettleEntry(int tournamentId, int64_t accountId) override;
    Result<bool> InsertReward(const TournamentRewardRow& row) override;
    Result<std::optional<TournamentRewardRow>> PendingReward(int64_t accountId) override;
    Result<std::optional<TournamentRewardRow>> LoadReward(int64_t id) override;
    Status MarkRewardCollected(int64_t id, int64_t at) override;
    Result<int64_t> InsertInbox(const InboxRow& row) override;
    Result<std::vector<InboxRow>> ListInbox(int64_t accountId, int limit) override;
    Result<std::optional<InboxRow>> LoadInbox(int64_t id) override;
    Status MarkInboxCollected(int64_t id, int64_t at) override;
    Result<bool> InsertGiftSent(int64_t senderId, int64_t targetId, int64_t utcDay) override;
    Result<std::vector<std::string>> GiftedOn(int64_t senderId, int64_t utcDay) override;
    Result<std::optional<int64_t>> FindInvite(int64_t inviteeId) override;
    Result<bool> InsertInvite(int64_t inviteeId, int64_t inviterId, int64_t at) override;
    Result<std::optional<std::string>> ShortLinkOf(int64_t accountId) override;
    Result<std::optional<int64_t>> ShortLinkInviter(const std::string& code) override;
    Result<bool> InsertShortLink(const std::string& code, int64_t accountId, int64_t at) override;
    Result<std::map<std::string, int>> LoadOwns(int64_t accountId) override;
    Status AddOwn(int64_t accountId, const std::string& offerId) override;
    Result<std::vector<int64_t>> AccountIds(int64_t afterId, int limit) override;
    Result<std::vector<FriendRow>> ListSocialAccounts(int64_t excludeId, int limit) override;
    Status ReplaceFriends(int64_t accountId, const std::vector<int64_t>& friendIds) override;
    Result<bool> IsFriend(int64_t accountId, int64_t friendId) override;
    Result<std::vector<FriendRow>> ListFriends(int64_t accountId, int limit) override;
    Result<int64_t> CountRankedFriends(int tournamentId, int64_t accountId) override;
    Result<std::vector<RankRow>> RankPageFriends(int tournamentId, int64_t accountId,
                                                 int64_t offset, int limit) override;
    Result<int64_t> CountInbox(int64_t accountId) override;

    const AccountRow& Seen(AccountRow row);

    sqlite3* _db;
    std::unordered_map<std::string, sqlite3_stmt*> _cache;
    // Old rows are a wrong base for a save: with coin remembered as 100 and since changed to 80 by
    // another connection, saving 100 would look like no change. Inserting into a std::map leaves
    // its elements in place, but clear() ends every reference into it.
    std::map<int64_t, AccountRow> _seen;
};

}  // namespace quill::server
