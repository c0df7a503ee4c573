/*
 * Three classes work together here: a plan that holds faults and counts, a Storage wrapper, and a
 * StoreTx wrapper. Run, Read and Hold go through one Wrap, which consults the plan, then starts
 * the inner transaction with a body that sees the wrapped StoreTx. Each StoreTx call asks the plan
 * first and reaches the inner store only when no fault is due. Both wrappers refer to the same
 * plan, so a test can set faults and read counts on it while the storage is in use.
 */
#pragma once
// Storage that fails on cue, the way a full disk or a lost connection does:
// the chosen call answers Code::Internal and the transaction it ran in can no
// longer commit. Tests walk the failure paths with it; the server runs without.
//
// Faults are named by the StoreTx call ("SaveAccount", or "*" for any call),
// by "Run" / "Read" (the transaction cannot begin), by "Commit" (the body
// succeeded, the commit fails), and, on SQLite, by the batch writer's own
// statements ("sql:BEGIN", "sql:SAVEPOINT", "sql:RELEASE", "sql:ROLLBACK TO",
// "sql:COMMIT", "sql:ROLLBACK").

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "server/store/Storage.h"

namespace quill::server {

// Faults, delays and counts are keyed by the exact name of the call. A name nobody passes to Hit
// never fires and its count stays 0, so a test can check Injected to be sure its fault took place.
class FaultPlan {
  public:
    // Fails the nth call of op from now on (1 = the next one); with sticky,
    // that call and every later one.
    void FailNth(const std::string& op, int nth, bool sticky = false);
    // Position 1 with sticky holds from the next call on, until Clear or a new FailNth for the
    // same op.
    void FailAlways(const std::string& op) { FailNth(op, 1, true); }
    // Every call of op first waits this long, which holds a race's window open.
    void Delay(const std::string& op, std::chrono::milliseconds wait);
    // "Run" or "Read" throws instead of beginning: a handler that throws.
    void Throw(const std::string& op);
    // Only looks the name up; it neither counts the call nor uses the entry up, so op keeps
    // throwing until Clear.
    bool Throws(std::string_view op) const;
    // Forgets every fault and every count.
    void Clear();

    // Counts the call and says whether it must fail. Thread-safe.
    bool Hit(std::string_view op);
    // Calls of op seen so far ("*": every StoreTx call).
    int Calls(const std::string& op) const;
    // Failures handed out since the last Clear. A call that matches both its own rule and "*"
    // counts once; delays and throws do not count.
    int Injected() const;

  private:
    // One rule per op. Its count is separate from the plan's totals, which is what makes nth count
    // from the moment the rule was set.
    struct Rule {
        // Counted from 1, as seen is raised before the comparison.
        int nth = 0;
        bool sticky = false;
        int seen = 0;
    };
    // Advances a rule by one call and says whether it fires. It accepts the end iterator, so
    // callers pass the result of find unchecked, and they must hold _mutex because it changes the
    // rule.
    bool Step(std::map<std::string, Rule, std::less<>>::iterator it);

    // Guards all the members below; mutable so that the const queries can lock it too.
    mutable std::mutex _mutex;
    // The transparent std::less<> lets a string_view be looked up without building a string for
    // each call.
    std::map<std::string, Rule, std::less<>> _rules;
    // Totals for calls with or without a rule. "*" has its own entry, raised along with each
    // StoreTx call.
    std::map<std::string, int, std::less<>> _calls;
    // Looked up by the call's own name alone; unlike a failure rule, a delay has no "*" form that
    // covers other calls.
    std::map<std::string, std::chrono::milliseconds, std::less<>> _delays;
    // Separate from the rules because a throw has no position: it applies from the next call on.
    std::set<std::string, std::less<>> _throws;
    int _injected = 0;
};

// Stands in for the storage it owns, so code written against Storage needs no change to run with
// faults.
class FaultyStorage final : public Storage {
  public:
    // Takes over the inner storage but only refers to the plan, which must outlive this object.
    FaultyStorage(std::unique_ptr<Storage> inner, FaultPlan& plan)
        : _inner(std::move(inner)), _plan(plan) {}

    // Passing read as false is what makes Wrap ask for "Commit" after a successful body.
    Status Run(const std::function<Status(StoreTx&)>& body) override {
        return Wrap("Run", body, false);
    }
    // A read has nothing to commit, so "Commit" is neither counted nor failed here.
    Status Read(const std::function<Status(StoreTx&)>& body) override {
        return Wrap("Read", body, true);
    }
    // Counted and failed as "Read": it is the request's first read.
    Status Hold(const std::function<Status(StoreTx&)>& body) override {
        // The last argument picks the inner Hold instead of Read; the plan sees no difference
        // between the two.
        return Wrap("Read", body, true, true);
    }
    // Release and the calls below it go straight to the inner storage, with no counting and no
    // faults. A test can therefore still release a held read or ask for counters while "Read" is
    // set to fail.
    void Release() override { _inner->Release(); }
    Status Ping() override { return _inner->Ping(); }
    const char* Kind() const override { return _inner->Kind(); }
    int SchemaVersion() override { return _inner->SchemaVersion(); }
    std::optional<StoreCounters> Counters() const override { return _inner->Counters(); }

  private:
    // The order inside is throw, then fail, then run the body. In the first two cases the inner
    // storage is not called at all.
    Status Wrap(const char* op, const std::function<Status(StoreTx&)>& body, bool read,
                bool hold = false);

    std::unique_ptr<Storage> _inner;
    // Not owned, and shared with each FaultyTx that Wrap creates.
    FaultPlan& _plan;
};

// The StoreTx handed to the bodies: a failed call dooms the transaction even
// when the body drops the failure, as the real back ends do.
class FaultyTx final : public StoreTx {
  public:
    // Lives for one run of a body: Wrap creates it on the stack, so a body must not keep a
    // reference to it.
    FaultyTx(StoreTx& inner, FaultPlan& plan) : _inner(inner), _plan(plan) {}
    // Ok until a fault is injected. Errors of the inner store itself are passed on to the body but
    // not recorded here.
    const Status& failed() const { return _failed; }

    // The pattern of all the calls below: ask the plan, and on a fault return before the inner
    // store is touched. The name must be spelled the same in Hit and Fault and equal the method's,
    // or a test's rule would miss the call or report another one.
    Result<std::optional<AccountRow>> FindGuest(const std::string& deviceId) override {
        if (Hit("FindGuest")) return Fault("FindGuest");
        return _inner.FindGuest(deviceId);
    }
    Result<std::optional<AccountRow>> FindSocial(const std::string& facebookId) override {
        if (Hit("FindSocial")) return Fault("FindSocial");
        return _inner.FindSocial(facebookId);
    }
    Result<std::optional<AccountRow>> LoadAccount(int64_t id) override {
        if (Hit("LoadAccount")) return Fault("LoadAccount");
        return _inner.LoadAccount(id);
    }
    // Has a name apart from LoadAccount, so a test can fail one way of reading an account and
    // leave the other working.
    Result<std::optional<AccountRow>> PeekAccount(int64_t id) override {
        if (Hit("PeekAccount")) return Fault("PeekAccount");
        return _inner.PeekAccount(id);
    }
    // A fault comes back as an error, which a caller can tell from the empty optional that a
    // successful call may give.
    Result<std::optional<int64_t>> CreateAccount(const AccountRow& row) override {
        if (Hit("CreateAccount")) return Fault("CreateAccount");
        return _inner.CreateAccount(row);
    }
    // With FailNth("SaveAccount", 2) the first save reaches the inner store and the second does
    // not. Wrap then reports the failure, so the first save must not survive either.
    Status SaveAccount(const AccountRow& row) override {
        if (Hit("SaveAccount")) return Fault("SaveAccount");
        return _inner.SaveAccount(row);
    }
    // An injected fault is an error, not false, so a rule that treats false as a repeated request
    // must check the status first.
    Result<bool> InsertLedger(const LedgerRow& row) override {
        if (Hit("InsertLedger")) return Fault("InsertLedger");
        return _inner.InsertLedger(row);
    }
    Result<bool> LedgerHas(const std::string& idempotencyKey) override {
        if (Hit("LedgerHas")) return Fault("LedgerHas");
        return _inner.LedgerHas(idempotencyKey);
    }
    Status InsertSession(const SessionRow& row) override {
        if (Hit("InsertSession")) return Fault("InsertSession");
        return _inner.InsertSession(row);
    }
    Result<std::optional<SessionRow>> FindSession(const std::string& tokenHash) override {
        if (Hit("FindSession")) return Fault("FindSession");
        return _inner.FindSession(tokenHash);
    }
    Status DeleteSessions(int64_t accountId) override {
        if (Hit("DeleteSessions")) return Fault("DeleteSessions");
        return _inner.DeleteSessions(accountId);
    }
    // Names match as a whole: a rule for "DeleteSessions" does not catch this call.
    Status DeleteExpiredSessions(int64_t accountId, int64_t now) override {
        if (Hit("DeleteExpiredSessions")) return Fault("DeleteExpiredSessions");
        return _inner.DeleteExpiredSessions(accountId, now);
    }
    Result<int64_t> InsertRound(const RoundRow& row) override {
        if (Hit("InsertRound")) return Fault("InsertRound");
        return _inner.InsertRound(row);
    }
    Result<std::optional<RoundRow>> LastRound(int64_t accountId) override {
        if (Hit("LastRound")) return Fault("LastRound");
        return _inner.LastRound(accountId);
    }
    Status MarkRoundReported(int64_t roundId, int64_t at, const std::string& digest) override {
        if (Hit("MarkRoundReported")) return Fault("MarkRoundReported");
        return _inner.MarkRoundReported(roundId, at, digest);
    }
    // A failed load is an error and not an empty map, so it cannot pass for a player without
    // pieces.
    Result<CollectionMap> LoadCollections(int64_t accountId) override {
        if (Hit("LoadCollections")) return Fault("LoadCollections");
        return _inner.LoadCollections(accountId);
    }
    // Counts once per piece, so a rule with nth 3 breaks a series of pieces after two were set.
    Status SetCollectionPiece(int64_t accountId, int themeId, int index) override {
        if (Hit("SetCollectionPiece")) return Fault("SetCollectionPiece");
        return _inner.SetCollectionPiece(accountId, themeId, index);
    }
    Result<std::optional<PurchaseRow>> FindPurchase(const std::string& orderId,
                                                    const std::string& purchaseToken) override {
        if (Hit("FindPurchase")) return Fault("FindPurchase");
        return _inner.FindPurchase(orderId, purchaseToken);
    }
    Result<bool> InsertPurchase(const PurchaseRow& row) override {
        if (Hit("InsertPurchase")) return Fault("InsertPurchase");
        return _inner.InsertPurchase(row);
    }
    Result<std::optional<TournamentEntryRow>> LoadEntry(int tournamentId,
                                                        int64_t accountId) override {
        if (Hit("LoadEntry")) return Fault("LoadEntry");
        return _inner.LoadEntry(tournamentId, accountId);
    }
    Status SaveEntry(const TournamentEntryRow& row) override {
        if (Hit("SaveEntry")) return Fault("SaveEntry");
        return _inner.SaveEntry(row);
    }
    // Storing a round and scoring it are separate calls with separate names, so a test can break
    // the sequence at either step.
    Status InsertTournamentRound(const TournamentRoundRow& row) override {
        if (Hit("InsertTournamentRound")) return Fault("InsertTournamentRound");
        return _inner.InsertTournamentRound(row);
    }
    Result<std::optional<TournamentRoundRow>> FindTournamentRound(int64_t roundId) override {
        if (Hit("FindTournamentRound")) return Fault("FindTournamentRound");
        return _inner.FindTournamentRound(roundId);
    }
    Status ScoreTournamentRound(int64_t roundId, int64_t score) override {
        if (Hit("ScoreTournamentRound")) return Fault("ScoreTournamentRound");
        return _inner.ScoreTournamentRound(roundId, score);
    }
    // One call however many rows come back; nth counts calls, not rows.
    Result<std::vector<TournamentRoundRow>> TournamentRounds(int tournamentId,
                                                             int64_t accountId) override {
        if (Hit("TournamentRounds")) return Fault("TournamentRounds");
        return _inner.TournamentRounds(tournamentId, accountId);
    }
    Result<int64_t> RankOf(int tournamentId, int64_t bestScore, int64_t accountId) override {
        if (Hit("RankOf")) return Fault("RankOf");
        return _inner.RankOf(tournamentId, bestScore, accountId);
    }
    // Both values of socialOnly share this name, so a rule counts the two kinds of request
    // together.
    Result<int64_t> CountRanked(int tournamentId, bool socialOnly) override {
        if (Hit("CountRanked")) return Fault("CountRanked");
        return _inner.CountRanked(tournamentId, socialOnly);
    }
    Result<std::vector<RankRow>> RankPage(int tournamentId, bool socialOnly, int64_t offset,
                                          int limit) override {
        if (Hit("RankPage")) return Fault("RankPage");
        return _inner.RankPage(tournamentId, socialOnly, offset, limit);
    }
    Result<std::vector<int>> UnsettledEntries(int64_t accountId, int lastId) override {
        if (Hit("UnsettledEntries")) return Fault("UnsettledEntries");
        return _inner.UnsettledEntries(accountId, lastId);
    }
    Status SettleEntry(int tournamentId, int64_t accountId) override {
        if (Hit("SettleEntry")) return Fault("SettleEntry");
        return _inner.SettleEntry(tournamentId, accountId);
    }
    // Fails apart from SettleEntry, which lets a test stop between the two writes.
    Result<bool> InsertReward(const TournamentRewardRow& row) override {
        if (Hit("InsertReward")) return Fault("InsertReward");
        return _inner.InsertReward(row);
    }
    Result<std::optional<TournamentRewardRow>> PendingReward(int64_t accountId) override {
        if (Hit("PendingReward")) return Fault("PendingReward");
        return _inner.PendingReward(accountId);
    }
    Result<std::optional<TournamentRewardRow>> LoadReward(int64_t id) override {
        if (Hit("LoadReward")) return Fault("LoadReward");
        return _inner.LoadReward(id);
    }
    // A fault here leaves the reward as it was in the inner store, since the mark is never passed
    // on.
    Status MarkRewardCollected(int64_t id, int64_t at) override {
        if (Hit("MarkRewardCollected")) return Fault("MarkRewardCollected");
        return _inner.MarkRewardCollected(id, at);
    }
    Result<int64_t> InsertInbox(const InboxRow& row) override {
        if (Hit("InsertInbox")) return Fault("InsertInbox");
        return _inner.InsertInbox(row);
    }
    Result<std::vector<InboxRow>> ListInbox(int64_t accountId, int limit) override {
        if (Hit("ListInbox")) return Fault("ListInbox");
        return _inner.ListInbox(accountId, limit);
    }
    Result<std::optional<InboxRow>> LoadInbox(int64_t id) override {
        if (Hit("LoadInbox")) return Fault("LoadInbox");
        return _inner.LoadInbox(id);
    }
    Status MarkInboxCollected(int64_t id, int64_t at) override {
        if (Hit("MarkInboxCollected")) return Fault("MarkInboxCollected");
        return _inner.MarkInboxCollected(id, at);
    }
    // As with the ledger, false is an answer of the store and a fault is not.
    Result<bool> InsertGiftSent(int64_t senderId, int64_t targetId, int64_t utcDay) override {
        if (Hit("InsertGiftSent")) return Fault("InsertGiftSent");
        return _inner.InsertGiftSent(senderId, targetId, utcDay);
    }
    Result<std::vector<std::string>> GiftedOn(int64_t senderId, int64_t utcDay) override {
        if (Hit("GiftedOn")) return Fault("GiftedOn");
        return _inner.GiftedOn(senderId, utcDay);
    }
    Result<std::optional<int64_t>> FindInvite(int64_t inviteeId) override {
        if (Hit("FindInvite")) return Fault("FindInvite");
        return _inner.FindInvite(inviteeId);
    }
    Result<bool> InsertInvite(int64_t inviteeId, int64_t inviterId, int64_t at) override {
        if (Hit("InsertInvite")) return Fault("InsertInvite");
        return _inner.InsertInvite(inviteeId, inviterId, at);
    }
    Result<std::optional<std::string>> ShortLinkOf(int64_t accountId) override {
        if (Hit("ShortLinkOf")) return Fault("ShortLinkOf");
        return _inner.ShortLinkOf(accountId);
    }
    Result<std::optional<int64_t>> ShortLinkInviter(const std::string& code) override {
        if (Hit("ShortLinkInviter")) return Fault("ShortLinkInviter");
        return _inner.ShortLinkInviter(code);
    }
    Result<bool> InsertShortLink(const std::string& code, int64_t accountId, int64_t at) override {
        if (Hit("InsertShortLink")) return Fault("InsertShortLink");
        return _inner.InsertShortLink(code, accountId, at);
    }
    Result<std::map<std::string, int>> LoadOwns(int64_t accountId) override {
        if (Hit("LoadOwns")) return Fault("LoadOwns");
        return _inner.LoadOwns(accountId);
    }
    Status AddOwn(int64_t accountId, const std::string& offerId) override {
        if (Hit("AddOwn")) return Fault("AddOwn");
        return _inner.AddOwn(accountId, offerId);
    }
    // Reading in pages makes one call per page: nth 2 lets the first page through and fails the
    // second.
    Result<std::vector<int64_t>> AccountIds(int64_t afterId, int limit) override {
        if (Hit("AccountIds")) return Fault("AccountIds");
        return _inner.AccountIds(afterId, limit);
    }
    Result<std::vector<FriendRow>> ListSocialAccounts(int64_t excludeId, int limit) override {
        if (Hit("ListSocialAccounts")) return Fault("ListSocialAccounts");
        return _inner.ListSocialAccounts(excludeId, limit);
    }
    // The whole list is one call, so a fault replaces none of it; this wrapper cannot fail halfway
    // through a list.
    Status ReplaceFriends(int64_t accountId, const std::vector<int64_t>& friendIds) override {
        if (Hit("ReplaceFriends")) return Fault("ReplaceFriends");
        return _inner.ReplaceFriends(accountId, friendIds);
    }
    Result<bool> IsFriend(int64_t accountId, int64_t friendId) override {
        if (Hit("IsFriend")) return Fault("IsFriend");
        return _inner.IsFriend(accountId, friendId);
    }
    Result<std::vector<FriendRow>> ListFriends(int64_t accountId, int limit) override {
        if (Hit("ListFriends")) return Fault("ListFriends");
        return _inner.ListFriends(accountId, limit);
    }
    // The friends' ranking has its own names, so rules for "CountRanked" and "RankPage" leave it
    // alone.
    Result<int64_t> CountRankedFriends(int tournamentId, int64_t accountId) override {
        if (Hit("CountRankedFriends")) return Fault("CountRankedFriends");
        return _inner.CountRankedFriends(tournamentId, accountId);
    }
    Result<std::vector<RankRow>> RankPageFriends(int tournamentId, int64_t accountId,
                                                 int64_t offset, int limit) override {
        if (Hit("RankPageFriends")) return Fault("RankPageFriends");
        return _inner.RankPageFriends(tournamentId, accountId, offset, limit);
    }
    Result<int64_t> CountInbox(int64_t accountId) override {
        if (Hit("CountInbox")) return Fault("CountInbox");
        return _inner.CountInbox(accountId);
    }

  private:
    // Each StoreTx call passes through here once, which also counts it towards "*" and serves any
    // delay set for it.
    bool Hit(const char* op) { return _plan.Hit(op); }
    // Returning the status tells the body; keeping it tells Wrap, even if the body ignores the
    // answer. A later fault overwrites an earlier one, so the last is reported.
    Status Fault(const char* op) {
        _failed = Status(Code::Internal, std::string("injected storage fault in ") + op);
        return _failed;
    }

    // Belongs to the inner storage, which passes it in for the length of the body.
    StoreTx& _inner;
    FaultPlan& _plan;
    Status _failed;
};

}  // namespace quill::server
