/*
 * Handles gifts between friends, invites, short invite codes and the inbox where the rewards wait.
 * Sending a gift, accepting an invite or granting an operator's gift adds an uncollected inbox
 * row; CollectGift later turns that row into a ledger entry on its owner's account. Player calls
 * that change data run in a write transaction and lock the caller's account first, except that
 * AcceptInvite takes a lower-numbered inviter before it. Results are copied out of the
 * transaction's lambda, and the answer is built once the storage call has returned ok.
 */
#include "server/rules/SocialRules.h"

#include <chrono>

#include "common/records/SocialModels.h"
#include "common/util/Crypto.h"
#include "server/rules/Ledger.h"
#include "server/rules/WireModels.h"

namespace quill::server {
namespace {

// Stored in inbox rows and cast straight to InboxType for the client, so the numbers must keep
// matching that enum and the rows already written.
constexpr int kGift = 0, kInvite = 1, kSpecial = 2;

// Turns a missing row into NotFound, so callers can use the account without a second test.
Result<AccountRow> Locked(StoreTx& tx, int64_t id) {
    auto account = tx.LoadAccount(id);
    if (!account.ok()) return account.status();
    if (!account->has_value()) return Status(Code::NotFound, "account not found");
    return **account;
}

// The 32-character alphabet leaves out l, o, 0 and 1, which are easily misread. As 256 is a
// multiple of 32, b % 32 favours no character: byte 200 gives index 8, the letter i. An alphabet
// of another length needs another divisor and may lose that balance.
std::string NewShortCode() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string code;
    for (unsigned char b : RandomBytes(SHORT_CODE_LENGTH)) code.push_back(kAlphabet[b % 32]);
    return code;
}

}  // namespace

// Checks the shape alone, and more loosely than NewShortCode writes: l, o, 0 and 1 pass here
// though no generated code holds them. Upper case is refused, not folded.
bool ShortCodeOk(std::string_view code) {
    if (code.size() != SHORT_CODE_LENGTH) return false;
    for (char c : code)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Works inside the caller's transaction, so the grant stands or falls with whatever else the
// caller does there. The sender is blank because no player sent it, and the amounts wait in the
// row until CollectGift pays them.
Result<int64_t> SocialRules::GrantSpecial(StoreTx& tx, int64_t accountId, const SpecialGift& gift,
                                          int64_t now) {
    return tx.InsertInbox(InboxRow{0, accountId, kSpecial, "", gift.coin, gift.ticket, now, 0});
}

Result<Answer> SocialRules::GetInbox(const Call& call) {
    std::vector<InboxRow> rows;
    Status s = _ctx.storage.Read([&](StoreTx& tx) -> Status {
        auto list = tx.ListInbox(call.accountId, kInboxMax);
        QUILL_TRY(list);
        rows = std::move(*list);
        return Status::Ok();
    });
    if (!s.ok()) return s;
    std::vector<InboxModel> out;
    for (const InboxRow& r : rows) {
        InboxModel m;
        m.id = static_cast<int>(r.id);
        m.type = static_cast<InboxType>(r.type);
        m.facebookId = r.fromFacebookId;
        m.coin = static_cast<int>(r.coin);
        m.ticket = static_cast<int>(r.ticket);
        m.createTime = DateTime{std::chrono::seconds(r.createdAt)};
        out.push_back(std::move(m));
    }
    return Answer{{"inbox", ToJson(out)}};
}

Result<Answer> SocialRules::SendGift(const Call& call) {
    std::string targetId = call.params["targetId"].get<std::string>();
    if (!_ctx.social) return Status(Code::NotFound, "not a friend");
    int64_t now = _ctx.clock.Now();
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto sender = Locked(tx, call.accountId);
        QUILL_TRY(sender);
        if (sender->facebookId.empty())
            return Status(Code::Conflict, "only a social account has friends");
        auto target = tx.FindSocial(targetId);
        QUILL_TRY(target);
        // An unknown target and the sender's own id get the same answer as a stranger, so the
        // reply does not tell whether the account exists.
        if (!target->has_value() || (*target)->id == sender->id)
            return Status(Code::NotFound, "not a friend");
        if (!_ctx.social->EveryoneIsFriend()) {
            // The list stored at the sender's latest login, whichever process served it.
            auto known = tx.IsFriend(sender->id, (*target)->id);
            QUILL_TRY(known);
            if (!*known) return Status(Code::NotFound, "not a friend");
        }
        // The day number makes the limit one gift per friend and UTC day: 172799 / 86400 is day 1,
        // and one second later is day 2. The insert itself is the test, with false meaning that
        // this pair already has a row for the day.
        auto fresh = tx.InsertGiftSent(sender->id, (*target)->id, now / 86400);
        QUILL_TRY(fresh);
        if (!*fresh) return Status(Code::LimitReached, "a gift was sent to this friend today");
        // The ticket amount is fixed at sending, so a later change of giftTicket leaves waiting
        // gifts as they were.
        auto entry = tx.InsertInbox(InboxRow{0, (*target)->id, kGift, sender->facebookId, 0,
                                             _ctx.content.social.giftTicket, now, 0});
        return entry.ok() ? Status::Ok() : entry.status();
    });
    if (!s.ok()) return s;
    return Answer::object();
}

Result<Answer> SocialRules::CollectGift(const Call& call) {
    int64_t inboxId = call.params["inboxId"].get<int64_t>();
    int64_t now = _ctx.clock.Now();
    AccountRow committed;
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = Locked(tx, call.accountId);
        QUILL_TRY(account);
        AccountRow& a = *account;
        auto entry = tx.LoadInbox(inboxId);
        QUILL_TRY(entry);
        // Another player's entry is answered like a missing one, so ids cannot be used to probe
        // foreign inboxes.
        if (!entry->has_value() || (*entry)->accountId != a.id)
            return Status(Code::NotFound, "no such inbox entry");
        const InboxRow& e = **entry;
        if (e.collectedAt != 0) return Status(Code::Conflict, "inbox entry already collected");
        LedgerReason reason = e.type == kInvite    ? LedgerReason::InviteReward
                              : e.type == kSpecial ? LedgerReason::OperatorAdjustment
                                                   : LedgerReason::Gift;
        // The key is built from the entry's id, such as "inbox:42", which ties the payment to this
        // one row. A false result from Apply is therefore read as a repeat, a second guard behind
        // collectedAt.
        LedgerEntry l{reason, "inbox:" + std::to_string(e.id), {}, 0};
        l.delta.coin = e.coin;
        l.delta.ticket = e.ticket;
        auto applied = Ledger::Apply(tx, a, l, now, _ctx.content);
        QUILL_TRY(applied);
        if (!*applied) return Status(Code::Conflict, "inbox entry already collected");
        // Marked in the same transaction as the payment, so the entry does not stay open once its
        // balance has moved.
        QUILL_TRY(tx.MarkInboxCollected(e.id, now));
        committed = a;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"user", wire::User(committed, _ctx.content, now)}};
}

Result<Answer> SocialRules::AcceptInvite(const Call& call) {
    int64_t inviterId = call.params["inviteUserId"].get<int64_t>();
    int64_t now = _ctx.clock.Now();
    if (inviterId == call.accountId)
        return Status(Code::Conflict, "an account cannot invite itself");
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        // Rows lock lower id first: two players accepting each other's
        // invites at once would otherwise each hold one and wait for the other.
        if (inviterId < call.accountId) QUILL_TRY(tx.LoadAccount(inviterId));
        auto invitee = Locked(tx, call.accountId);
        QUILL_TRY(invitee);
        // Invites are accepted while signed in socially; guests are free to
        // make, so their acceptances would mint bonuses without end.
        if (invitee->facebookId.empty())
            return Status(Code::Conflict, "only a social account accepts invites");
        // For a lower inviter id this loads again a row locked above; for a higher one the lock is
        // taken here. Account 7 accepting from 3 locks 3 then 7, and accepting from 9 locks 7 then
        // 9.
        auto inviter = tx.LoadAccount(inviterId);
        QUILL_TRY(inviter);
        if (!inviter->has_value()) return Status(Code::NotFound, "no such inviter");
        // Looked up by invitee alone: an account can accept one inviter, while an inviter may have
        // many invitees.
        auto known = tx.FindInvite(invitee->id);
        QUILL_TRY(known);
        if (known->has_value()) {
            // A repeat of the accepted invite is answered; another inviter is not.
            return **known == inviterId ? Status::Ok()
                                        : Status(Code::Conflict, "an invite was accepted already");
        }
        auto inserted = tx.InsertInvite(invitee->id, inviterId, now);
        QUILL_TRY(inserted);
        if (!*inserted) return Status(Code::Conflict, "an invite was accepted already");
        // The bonus goes to the inviter and is reached only after a fresh InsertInvite, so a
        // repeated acceptance adds no second entry.
        auto entry = tx.InsertInbox(InboxRow{0, inviterId, kInvite, invitee->facebookId, 0,
                                             _ctx.content.social.inviteTicket, now, 0});
        return entry.ok() ? Status::Ok() : entry.status();
    });
    if (!s.ok()) return s;
    return Answer::object();
}

Result<Answer> SocialRules::GetShortLink(const Call& call) {
    const int64_t now = _ctx.clock.Now();
    std::string code;
    // Once made, the code is only read.
    Status s = _ctx.storage.Read([&](StoreTx& tx) -> Status {
        auto account = tx.PeekAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        auto known = tx.ShortLinkOf(call.accountId);
        QUILL_TRY(known);
        if (known->has_value()) code = **known;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    if (!code.empty()) return Answer{{"code", code}};
    s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        QUILL_TRY(Locked(tx, call.accountId));
        // A few fresh codes before giving up: 32^8 codes make a clash rare.
        for (int attempt = 0; attempt < 4; ++attempt) {
            // Asked again under the account's lock, because another call may have stored a code
            // since the read above. A false insert brings the loop back here before it tries a new
            // code.
            auto known = tx.ShortLinkOf(call.accountId);
            QUILL_TRY(known);
            if (known->has_value()) {
                code = **known;
                return Status::Ok();
            }
            const std::string fresh = NewShortCode();
            auto inserted = tx.InsertShortLink(fresh, call.accountId, now);
            QUILL_TRY(inserted);
            if (*inserted) {
                code = fresh;
                return Status::Ok();
            }
        }
        return Status(Code::Internal, "no free short link code");
    });
    if (!s.ok()) return s;
    return Answer{{"code", code}};
}

Result<Answer> SocialRules::ResolveShortLink(const Call& call) {
    const std::string code = call.params["code"].get<std::string>();
    // A malformed code gets the same answer as an unknown one and costs no storage read.
    if (!ShortCodeOk(code)) return Status(Code::NotFound, "no such invite");
    std::optional<int64_t> inviter;
    Status s = _ctx.storage.Read([&](StoreTx& tx) -> Status {
        auto found = tx.ShortLinkInviter(code);
        QUILL_TRY(found);
        inviter = *found;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    if (!inviter) return Status(Code::NotFound, "no such invite");
    return Answer{{"inviteUserId", *inviter}};
}

}  // namespace quill::server
