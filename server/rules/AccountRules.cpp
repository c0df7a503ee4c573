/*
 * Carries out the account requests: update check, login, name and avatar changes, deletion and the
 * inbox count. Login is the long path: it checks the ids, asks the social network, then in one
 * transaction finds or creates the account, loads its data, issues a session and settles the
 * friends, and it builds the answer after that. The other account methods work on call.accountId,
 * which must already be set from the session. Errors inside a transaction come back as a Status
 * and are passed on.
 */
#include "server/rules/AccountRules.h"

#include <algorithm>

#include "server/core/DevPictureAddress.h"
#include "server/rules/Ledger.h"
#include "server/rules/PlayerName.h"
#include "server/rules/Sessions.h"
#include "server/rules/WireModels.h"

namespace quill::server {
namespace {

// Device and social ids end up in logs and keys: plain characters only.
bool PlainId(const std::string& s, size_t maxLength) {
    // The length is counted in bytes, and an empty id is refused, so no account can be looked up
    // by a blank one.
    if (s.empty() || s.size() > maxLength) return false;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// The social network's display name as a player name. Empty when nothing
// usable is left.
std::string SocialName(const std::string& raw) {
    return CleanSocialName(raw, kPlayerNameMax);
}
// Caps both the friends stored at a login and the friends sent back.
constexpr int kFriendsMax = 200;

}  // namespace

// The parts that depend on content alone are rendered once here, so a login does not build them
// again.
AccountRules::AccountRules(RulesContext ctx)
    : _ctx(ctx),
      _config(Prepare("config", wire::Config(ctx.content.config))),
      _normalThemes(Prepare("normalTheme", wire::Themes(ctx.content.rooms))),
      _tournamentThemes(Prepare("tournamentTheme", wire::Themes(ctx.content.tournamentRooms))),
      _shopProducts(Prepare("shopProduct", wire::ShopProducts(ctx.content))),
      _wheel(Prepare("wheelBonus", wire::WheelBonus(ctx.content))),
      _iapConsumable(Prepare("iapConsumable", wire::IapConsumable(ctx.content))) {}

Result<Answer> AccountRules::CheckUpdate(const Call& call) {
    Answer answer = Answer::object();
    PutPrepared(answer, _config, call);
    return answer;
}

// Looks a guest up by device id and a social player by social id. A known account is returned;
// otherwise a social sign-in takes over the device's guest account, and a new row is made only
// when there is none. guestLink becomes "kept" when a known social account signs in on a device
// that has a guest account, "linked" when the guest became the social account, and is left alone
// otherwise. It works within the caller's transaction and opens none itself.
Result<AccountRow> AccountRules::FindOrCreate(StoreTx& tx, Provider provider,
                                              const std::string& deviceId,
                                              const std::string& facebookId,
                                              const std::string& socialName, int64_t now,
                                              std::string* guestLink,
                                              const std::function<Status()>* signUpGate) {
    // Two tries: a concurrent first login of the same device may win the insert.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto found =
            provider == Provider::Guest ? tx.FindGuest(deviceId) : tx.FindSocial(facebookId);
        if (!found.ok()) return found.status();
        // The device's guest account, for a social sign-in.
        std::optional<AccountRow> guest;
        // Looked up before the social result is judged, because both outcomes need it: to report
        // "kept", or to turn the guest into the social account.
        if (provider != Provider::Guest && !deviceId.empty()) {
            auto g = tx.FindGuest(deviceId);
            if (!g.ok()) return g.status();
            guest = std::move(*g);
        }
        if (found->has_value()) {
            AccountRow& known = **found;
            if (guest && guestLink) *guestLink = "kept";
            // The social name is refreshed at every login, so a renamed
            // profile shows its new name.
            if (provider != Provider::Guest && !socialName.empty() && known.name != socialName) {
                known.name = socialName;
                QUILL_TRY(tx.SaveAccount(known));
            }
            return known;
        }
        if (guest) {
            // The social id is new here: the guest's account becomes it.
            AccountRow linked = *guest;
            // The copy keeps the guest's id, so purchases and collections stored under that id
            // stay with the player.
            linked.provider = provider;
            linked.facebookId = facebookId;
            if (!socialName.empty()) linked.name = socialName;
            if (Status saved = tx.SaveAccount(linked); !saved.ok()) return saved;
            if (guestLink) *guestLink = "linked";
            return linked;
        }

        // Only a new account is a sign-up; an existing one signs in past the limit.
        if (signUpGate && *signUpGate) QUILL_TRY((*signUpGate)());
        AccountRow row;
        row.provider = provider;
        row.deviceId = deviceId;
        row.facebookId = provider == Provider::Guest ? "" : facebookId;
        if (provider != Provider::Guest) row.name = socialName;
        row.createdAt = now;
        // A new account finds all three bonuses due at once.
        row.levelBonusAt = row.wheelBonusAt = row.calendarBonusAt = now;
        auto id = tx.CreateAccount(row);
        if (!id.ok()) return id.status();
        // No id and no error means the insert was lost to another login. The second pass should
        // then find that account; losing twice ends in Conflict.
        if (!id->has_value()) continue;
        row.id = **id;
        // The name needs the id, which exists only after the insert: id 42 becomes "GUEST42". It
        // is set before Ledger::Apply, which is given this row.
        if (provider == Provider::Guest) row.name = "GUEST" + std::to_string(row.id);

        const StartingBalance& start = _ctx.content.newAccount;
        // The starting balance goes through the ledger and not straight into the row, so the books
        // explain each amount from the first day. The text "new:42" belongs to account 42 alone.
        LedgerEntry grant{LedgerReason::NewAccount, "new:" + std::to_string(row.id), {}, 0};
        grant.delta.coin = start.coin;
        grant.delta.ticket = start.ticket;
        grant.delta.key = start.key;
        for (int i = 0; i < kPowerItemCount; ++i) grant.delta.items[i] = start.items[i];
        auto applied = Ledger::Apply(tx, row, grant, now, _ctx.content);
        if (!applied.ok()) return applied.status();
        return row;
    }
    return Status(Code::Conflict, "account creation raced; try again");
}

Result<Answer> AccountRules::Login(const Call& call) {
    // Stays empty for guests, when everyone counts as a friend, and when the lookup fails; stored
    // friends are then left as they are.
    std::optional<std::vector<SocialFriend>>
        networkFriends;  // production only; fetched before the transaction
    const auto& p = call.params;
    // Both members are read without a check here, so the call must arrive with provider and
    // deviceId already known to be strings. The Facebook members are optional in general and are
    // checked below.
    std::string providerName = p["provider"].get<std::string>();
    std::string deviceId = p["deviceId"].get<std::string>();
    if (!PlainId(deviceId, 128)) return Status(Code::BadRequest, "deviceId is not a device id");

    Provider provider;
    std::string facebookId;
    std::string socialName;
    if (providerName == "Guest") {
        provider = Provider::Guest;
    } else if (providerName == "Facebook") {
        provider = Provider::Facebook;
        // contains is asked first, because reading a missing key from a const JSON object is not
        // allowed.
        if (!p.contains("facebookId") || !p["facebookId"].is_string() ||
            !p.contains("facebookToken") || !p["facebookToken"].is_string())
            return Status(Code::BadRequest, "a Facebook login needs facebookId and facebookToken");
        facebookId = p["facebookId"].get<std::string>();
        if (!PlainId(facebookId, 64)) return Status(Code::BadRequest, "facebookId is not an id");
        // Only a display name: an odd one is cleaned up, never a reason to refuse the login.
        if (p.contains("facebookName") && p["facebookName"].is_string())
            socialName = SocialName(p["facebookName"].get<std::string>());
        // Without a social service nothing can prove that the player owns the facebookId, so the
        // login is refused before any account is looked up.
        if (!_ctx.social) return Status(Code::Unauthorized, "social sign-in is not available");
        // Asked before the transaction: it may wait on the network.
        QUILL_TRY(_ctx.social->Verify(facebookId, p["facebookToken"].get<std::string>()));
        if (!_ctx.social->EveryoneIsFriend())
            networkFriends =
                _ctx.social->Friends(facebookId, p["facebookToken"].get<std::string>());
    } else if (providerName == "Apple") {
        return Status(Code::Unsupported, "Apple sign-in is not offered");
    } else {
        return Status(Code::BadRequest, "provider must be Guest, Facebook or Apple");
    }

    // One reading of the clock serves the whole login, so the new account, the session, the gift
    // day and the promotions agree on the time.
    int64_t now = _ctx.clock.Now();
    // These are filled inside the transaction and read after it, when the answer is built.
    AccountRow account;
    CollectionMap collections;
    std::string token;
    std::vector<FriendRow> friends;
    std::map<std::string, int> owns;
    std::string guestLink;
    // A guest login gets its account, purchases, collections and token here; the friends part is
    // for Facebook only.
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto found = FindOrCreate(tx, provider, deviceId, facebookId, socialName, now, &guestLink,
                                  &call.signUpGate);
        QUILL_TRY(found);
        account = *found;
        auto bought = tx.LoadOwns(account.id);
        QUILL_TRY(bought);
        owns = std::move(*bought);
        auto pieces = tx.LoadCollections(account.id);
        QUILL_TRY(pieces);
        collections = std::move(*pieces);
        auto issued = Sessions::Issue(tx, account.id, now, _ctx.content.sessionTtlSeconds);
        QUILL_TRY(issued);
        token = *issued;
        if (provider == Provider::Facebook && _ctx.social) {
            if (_ctx.social->EveryoneIsFriend()) {
                auto all = tx.ListSocialAccounts(account.id, kFriendsMax);
                QUILL_TRY(all);
                friends = std::move(*all);
            } else {
                // Stored in the login's transaction so every server process sees
                // the same list; a failed lookup keeps the earlier one.
                if (networkFriends) {
                    // Only friends who play here: matched by their facebook id.
                    std::vector<int64_t> ids;
                    for (const SocialFriend& n : *networkFriends) {
                        // The cap counts matched accounts, not names from the network, so friends
                        // who do not play here take up no places.
                        if (ids.size() >= static_cast<size_t>(kFriendsMax)) break;
                        auto known = tx.FindSocial(n.facebookId);
                        QUILL_TRY(known);
                        // Skips friends without an account here, and the player's own account, so
                        // that nobody is their own friend.
                        if (!known->has_value() || (*known)->id == account.id) continue;
                        // A friend listed twice is stored once. The list holds 200 ids at most, so
                        // a plain search will do.
                        if (std::find(ids.begin(), ids.end(), (*known)->id) == ids.end())
                            ids.push_back((*known)->id);
                    }
                    // An empty list is passed on as well: a lookup that worked but matched nobody
                    // is not the same as a failed one, which skips this call.
                    QUILL_TRY(tx.ReplaceFriends(account.id, ids));
                }
                // Read back from storage, so the answer is made the same way whether or not the
                // lookup worked.
                auto stored = tx.ListFriends(account.id, kFriendsMax);
                QUILL_TRY(stored);
                friends = std::move(*stored);
            }
            // The day number is whole days of 86400 seconds: second 86399 is in day 0 and 86400 in
            // day 1. A friend can be given a gift again once the number changes.
            auto gifted = tx.GiftedOn(account.id, now / 86400);
            QUILL_TRY(gifted);
            // The gifted list holds facebook ids, not account ids, so the friends are compared by
            // facebookId.
            for (FriendRow& f : friends)
                f.canGift =
                    std::find(gifted->begin(), gifted->end(), f.facebookId) == gifted->end();
        }
        return Status::Ok();
    });
    // A failed transaction ends here, so a token is handed out only when its session has been
    // stored.
    if (!s.ok()) return s;
    // A login arrives without an account, so the log learns it here; after a failed login the
    // value is untouched.
    if (call.logAccount) *call.logAccount = account.id;

    // Written after the commit: the writer's time goes to storage only.
    // The unchanging members (rooms, products, wheel: most of the answer's
    // bytes) are spliced in as text, not copied.
    Answer answer = Answer::object();
    PutPrepared(answer, _config, call);
    answer["user"] = wire::User(account, _ctx.content, now);
    answer["collection"] = wire::Collection(collections, _ctx.content.rooms);
    PutPrepared(answer, _normalThemes, call);
    PutPrepared(answer, _tournamentThemes, call);
    PutPrepared(answer, _shopProducts, call);
    answer["promotions"] = wire::Promotions(_ctx.content, owns, now);
    answer["bonusTime"] = wire::BonusTime(account);
    PutPrepared(answer, _wheel, call);
    answer["calendarBonus"] = wire::CalendarBonus(_ctx.content, account.calendarDay);
    PutPrepared(answer, _iapConsumable, call);
    answer["sessionToken"] = token;
    // A Facebook player gets the friends member even when the list is empty; a guest's answer has
    // none.
    if (provider == Provider::Facebook) {
        answer["friends"] = wire::Friends(friends, _ctx.dev);
        // The player's own picture, where the friends' come from.
        if (_ctx.dev) {
            const std::string own = DevPictureAddress(facebookId);
            if (!own.empty()) answer["pictureUrl"] = own;
        }
    }
    // Sent only when the device had a guest account at a social sign-in, with the value "kept" or
    // "linked".
    if (!guestLink.empty()) answer["guestLink"] = guestLink;
    return answer;
}

Result<Answer> AccountRules::SetName(const Call& call) {
    // Length and characters are checked by the member's schema.
    std::string name = call.params["name"].get<std::string>();
    // The row is saved whole, so it is loaded in the same transaction; a copy read earlier could
    // put old values back into the other fields.
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        (*account)->name = name;
        return tx.SaveAccount(**account);
    });
    if (!s.ok()) return s;
    return Answer::object();
}

Result<Answer> AccountRules::SetAvatar(const Call& call) {
    int avatar = call.params["avatar"].get<int>();
    // Avatars count from 0: with an avatarCount of 12, 11 is accepted and 12 refused.
    if (avatar >= _ctx.content.avatarCount)
        return Status(Code::BadRequest,
                      "avatar must be below " + std::to_string(_ctx.content.avatarCount));
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        (*account)->avatar = avatar;
        return tx.SaveAccount(**account);
    });
    if (!s.ok()) return s;
    return Answer::object();
}

Result<Answer> AccountRules::DeleteAccount(const Call& call) {
    // The client has to repeat the id of the account it wants gone; a valid session for another
    // account is not enough.
    std::string facebookId = call.params["facebookId"].get<std::string>();
    int64_t now = _ctx.clock.Now();
    Status s = _ctx.storage.Run([&](StoreTx& tx) -> Status {
        auto account = tx.LoadAccount(call.accountId);
        QUILL_TRY(account);
        if (!account->has_value()) return Status(Code::NotFound, "account not found");
        AccountRow& a = **account;
        // Only the signed-in social account itself can be deleted.
        if (a.provider != Provider::Facebook || a.facebookId != facebookId)
            return Status(Code::Unauthorized, "the session's account is not this Facebook account");
        // Personal data goes; balances and the ledger stay for the books.
        a.deletedAt = now;
        // With the ids cleared the row no longer matches a login, so signing in again with the
        // same Facebook id does not bring this account back.
        a.facebookId.clear();
        a.deviceId.clear();
        a.name.clear();
        QUILL_TRY(tx.SaveAccount(a));
        // Part of the same transaction, so the account is not marked deleted while its sessions
        // live on.
        return tx.DeleteSessions(a.id);
    });
    if (!s.ok()) return s;
    return Answer::object();
}

Result<Answer> AccountRules::GetInboxCount(const Call& call) {
    int64_t count = 0;
    // Read and not Run, since counting changes nothing.
    Status s = _ctx.storage.Read([&](StoreTx& tx) -> Status {
        auto n = tx.CountInbox(call.accountId);
        QUILL_TRY(n);
        count = *n;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return Answer{{"inboxCount", count}};
}

}  // namespace quill::server
