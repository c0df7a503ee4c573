#pragma once
// The one storage interface. The rules run a body inside Storage::Run; the
// body sees a StoreTx and everything it writes commits together, or nothing
// does. Both back ends (SQLite, PostgreSQL) pass the same test suite.
//
// Locking: LoadAccount locks the account's row until the transaction ends
// (SQLite: a single writer holds the whole database; PostgreSQL: FOR UPDATE),
// so two requests of one account never interleave their balance changes, even
// across server processes. A request that locks two accounts locks the lower
// id first, so two such requests cannot wait on each other.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/core/Status.h"
#include "server/store/Records.h"

namespace quill::server {

class StoreTx {
  public:
    virtual ~StoreTx() = default;

    // Live accounts only (not deleted).
    virtual Result<std::optional<AccountRow>> FindGuest(const std::string& deviceId) = 0;
    virtual Result<std::optional<AccountRow>> FindSocial(const std::string& facebookId) = 0;
    virtual Result<std::optional<AccountRow>> LoadAccount(int64_t id) = 0;
    // The same row without the lock, for reads that change nothing (the
    // rankings): they must neither wait for nor hold up a request changing it.
    virtual Result<std::optional<AccountRow>> PeekAccount(int64_t id) = 0;
    // Inserts a new account (its id is assigned); nullopt when another request
    // created the same guest or social account first.
    virtual Result<std::optional<int64_t>> CreateAccount(const AccountRow& row) = 0;
    virtual Status SaveAccount(const AccountRow& row) = 0;

    // false when the idempotency key is already in the ledger: nothing written.
    virtual Result<bool> InsertLedger(const LedgerRow& row) = 0;
    virtual Result<bool> LedgerHas(const std::string& idempotencyKey) = 0;

    virtual Status InsertSession(const SessionRow& row) = 0;
    virtual Result<std::optional<SessionRow>> FindSession(const std::string& tokenHash) = 0;
    virtual Status DeleteSessions(int64_t accountId) = 0;
    virtual Status DeleteExpiredSessions(int64_t accountId, int64_t now) = 0;

    virtual Result<int64_t> InsertRound(const RoundRow& row) = 0;
    virtual Result<std::optional<RoundRow>> LastRound(int64_t accountId) = 0;
    virtual Status MarkRoundReported(int64_t roundId, int64_t at, const std::string& digest) = 0;

    virtual Result<CollectionMap> LoadCollections(int64_t accountId) = 0;
    virtual Status SetCollectionPiece(int64_t accountId, int themeId, int index) = 0;

    // The purchase holding this order id or this purchase token, if any.
    virtual Result<std::optional<PurchaseRow>> FindPurchase(const std::string& orderId,
                                                            const std::string& purchaseToken) = 0;
    // false when the order id or token is already recorded: nothing written.
    virtual Result<bool> InsertPurchase(const PurchaseRow& row) = 0;

    // Tournaments. Ranked entries have a best score above 0, ordered by best
    // score (highest first), then by account id.
    virtual Result<std::optional<TournamentEntryRow>> LoadEntry(int tournamentId,
                                                                int64_t accountId) = 0;
    virtual Status SaveEntry(const TournamentEntryRow& row) = 0;  // insert or replace
    virtual Status InsertTournamentRound(const TournamentRoundRow& row) = 0;
    virtual Result<std::optional<TournamentRoundRow>> FindTournamentRound(int64_t roundId) = 0;
    virtual Status ScoreTournamentRound(int64_t roundId, int64_t score) = 0;
    virtual Result<std::vector<TournamentRoundRow>> TournamentRounds(int tournamentId,
                                                                     int64_t accountId) = 0;
    // 1 + the ranked entries ahead of (bestScore, accountId).
    virtual Result<int64_t> RankOf(int tournamentId, int64_t bestScore, int64_t accountId) = 0;
    virtual Result<int64_t> CountRanked(int tournamentId, bool socialOnly) = 0;
    virtual Result<std::vector<RankRow>> RankPage(int tournamentId, bool socialOnly, int64_t offset,
                                                  int limit) = 0;
    // Tournaments up to lastId this account played and whose reward is undecided.
    virtual Result<std::vector<int>> UnsettledEntries(int64_t accountId, int lastId) = 0;
    virtual Status SettleEntry(int tournamentId, int64_t accountId) = 0;
    // false when the account already has a reward for that tournament.
    virtual Result<bool> InsertReward(const TournamentRewardRow& row) = 0;
    // The account's oldest uncollected reward.
    virtual Result<std::optional<TournamentRewardRow>> PendingReward(int64_t accountId) = 0;
    virtual Result<std::optional<TournamentRewardRow>> LoadReward(int64_t id) = 0;
    virtual Status MarkRewardCollected(int64_t id, int64_t at) = 0;

    // Inbox, gifts and invites.
    virtual Result<int64_t> InsertInbox(const InboxRow& row) = 0;
    virtual Result<std::vector<InboxRow>> ListInbox(int64_t accountId,
                                                    int limit) = 0;  // uncollected, oldest first
    virtual Result<std::optional<InboxRow>> LoadInbox(int64_t id) = 0;
    virtual Status MarkInboxCollected(int64_t id, int64_t at) = 0;
    // false when sender already gifted target on that UTC day.
    virtual Result<bool> InsertGiftSent(int64_t senderId, int64_t targetId, int64_t utcDay) = 0;
    virtual Result<std::vector<std::string>> GiftedOn(int64_t senderId,
                                                      int64_t utcDay) = 0;  // targets' facebook ids
    // The inviter credited for this invited account, if any.
    virtual Result<std::optional<int64_t>> FindInvite(int64_t inviteeId) = 0;
    virtual Result<bool> InsertInvite(int64_t inviteeId, int64_t inviterId, int64_t at) = 0;
    // Short invite links: one code per inviting account.
    virtual Result<std::optional<std::string>> ShortLinkOf(int64_t accountId) = 0;
    virtual Result<std::optional<int64_t>> ShortLinkInviter(const std::string& code) = 0;
    // false when the code or the account has a short link already.
    virtual Result<bool> InsertShortLink(const std::string& code, int64_t accountId,
                                         int64_t at) = 0;
    // Promotion offers bought by the account: offerId -> count.
    virtual Result<std::map<std::string, int>> LoadOwns(int64_t accountId) = 0;
    virtual Status AddOwn(int64_t accountId, const std::string& offerId) = 0;
    // Live account ids above afterId, rising (operator commands).
    virtual Result<std::vector<int64_t>> AccountIds(int64_t afterId, int limit) = 0;

    virtual Result<std::vector<FriendRow>> ListSocialAccounts(int64_t excludeId, int limit) = 0;

    // Production friends: the accounts the social network listed at the
    // latest successful login, kept here so any server process can check them.
    virtual Status ReplaceFriends(int64_t accountId, const std::vector<int64_t>& friendIds) = 0;
    virtual Result<bool> IsFriend(int64_t accountId, int64_t friendId) = 0;
    virtual Result<std::vector<FriendRow>> ListFriends(int64_t accountId,
                                                       int limit) = 0;  // live ones, by id
    // Ranked entries of the account and its stored friends, ordered as RankPage.
    virtual Result<int64_t> CountRankedFriends(int tournamentId, int64_t accountId) = 0;
    virtual Result<std::vector<RankRow>> RankPageFriends(int tournamentId, int64_t accountId,
                                                         int64_t offset, int limit) = 0;
    virtual Result<int64_t> CountInbox(int64_t accountId) = 0;
};

// What durability cost: requests committed (Run), the transactions they
// were committed in, and the syncs to disk that made them durable.
struct StoreCounters {
    uint64_t commits = 0;
    uint64_t batches = 0;
    uint64_t syncs = 0;
};

class Storage {
  public:
    virtual ~Storage() = default;

    // Runs body in one transaction: commits when it returns Ok, rolls back
    // otherwise (and on any storage fault, reported as Code::Internal).
    virtual Status Run(const std::function<Status(StoreTx&)>& body) = 0;
    // A read-only transaction (the body must not write). It may run on another
    // connection than Run and sees everything committed before it began.
    virtual Status Read(const std::function<Status(StoreTx&)>& body) = 0;

    // A request's first read (its session check) that keeps its transaction
    // open for the rest of the request: the next Run or Read on this thread
    // continues it and commits it, so the request costs one transaction.
    // Release ends a transaction still held (nothing joined it). Back ends
    // without a per-request transaction run body as a Read.
    virtual Status Hold(const std::function<Status(StoreTx&)>& body) { return Read(body); }
    virtual void Release() {}

    virtual Status Ping() = 0;
    virtual const char* Kind() const = 0;
    // Schema version after migrations.
    virtual int SchemaVersion() = 0;
    // Back ends that count their commits say so.
    virtual std::optional<StoreCounters> Counters() const { return std::nullopt; }
};

class FaultPlan;

// SQLite's durability. synchronous FULL (the default) syncs the WAL before a
// commit returns; NORMAL does not, and a power cut loses the last commits
// already answered. commitEach commits every request on its own (one sync
// each), for comparing against the batched commit.
struct SqliteTuning {
    bool synchronousNormal = false;
    bool commitEach = false;
};

// "sqlite:PATH" or "postgresql://…" (schema optional, for tests and shared
// clusters). faults (tests only): the storage fails where the plan says.
Result<std::unique_ptr<Storage>> OpenStorage(const std::string& url, const std::string& schema,
                                             int poolSize, FaultPlan* faults = nullptr,
                                             const SqliteTuning& sqlite = {});

}  // namespace quill::server
