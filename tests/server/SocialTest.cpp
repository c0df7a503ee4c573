// Gifts between friends, invites and the inbox: an entry pays once, only its
// owner, and each gift or invite can be made only once.
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "server/rules/SocialRules.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Plays gifts, invites and special gifts through the server's API and follows each one from the
// sender to the owner's inbox and into the wallet. Social signs in an account with a Facebook id,
// while Login gives a guest, who is refused both sending a gift and accepting an invite. Entries
// are read with Inbox and paid with CollectGift; wallets are read from the stored row around that
// step, so the differences belong to the collection.
class SocialTest : public ServerTest {
  protected:
    // Builds the player by hand from the login answer. The context needs the user id and the
    // requests need the session token; a missing token becomes an empty string.
    Player Social(const std::string& facebookId) {
        Reply login = LoginFacebook("device-" + facebookId, facebookId);
        EXPECT_TRUE(login.Ok()) << login.text;
        Player p;
        p.userId = login.User().userId;
        p.token = login.answer.Read<std::string>("sessionToken").value_or("");
        p.ctx = Device("device-" + facebookId);
        p.ctx.userId = p.userId;
        return p;
    }
    // An answer that cannot be read as an inbox gives an empty list, so tests expecting an entry
    // check the size before using the first one.
    std::vector<InboxModel> Inbox(const Player& p) {
        Reply r = Send(api::GetInbox(p.ctx), p);
        EXPECT_TRUE(r.Ok()) << r.text;
        return api::ReadInbox(r.answer).value_or(std::vector<InboxModel>{});
    }
    int StatusOf(const api::ApiRequest& request, const Player& p) {
        return Send(request, p).Status();
    }
    static int C(Code c) { return static_cast<int>(c); }
};

TEST_P(SocialTest, AGiftGoesToAFriendOncePerDayAndPaysItsOwnerOnce) {
    Player ann = Social("fb-ann"), bob = Social("fb-bob");
    Player guest = Login("guest-phone");
    // Amounts come from the server's content, so the test still holds when the gift is tuned.
    const int gift = app->Content().social.giftTicket;

    ASSERT_TRUE(Send(api::SendGift(ann.ctx, "fb-bob"), ann).Ok());
    EXPECT_EQ(StatusOf(api::SendGift(ann.ctx, "fb-bob"), ann), C(Code::LimitReached))
        << "twice on one day";
    struct Case {
        const char* what;
        api::ApiRequest request;
        // Only a reference, so the players must outlive the table; they are locals of the same
        // test.
        const Player& from;
        Code code;
    } refusals[] = {
        {"to oneself", api::SendGift(ann.ctx, "fb-ann"), ann, Code::NotFound},
        {"to nobody", api::SendGift(ann.ctx, "fb-nobody"), ann, Code::NotFound},
        {"from a guest", api::SendGift(guest.ctx, "fb-bob"), guest, Code::Conflict},
    };
    for (const Case& c : refusals) EXPECT_EQ(StatusOf(c.request, c.from), C(c.code)) << c.what;

    // The friend list at login knows today's gift.
    Reply relogin = LoginFacebook("device-fb-ann", "fb-ann");
    // The size is asserted first, because the loop below would pass on an empty list without
    // checking anything.
    ASSERT_EQ(relogin.body["friends"].size(), 1u);
    for (const auto& f : relogin.body["friends"])
        EXPECT_EQ(f["canGift"].get<bool>(), f["facebookId"] != "fb-bob") << f.dump();

    std::vector<InboxModel> inbox = Inbox(bob);
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].type, InboxType::Gift);
    EXPECT_EQ(inbox[0].facebookId, "fb-ann");
    EXPECT_EQ(inbox[0].ticket, gift);
    EXPECT_TRUE(Inbox(ann).empty());
    EXPECT_EQ(api::ReadInboxCount(Send(api::GetInboxCount(bob.ctx), bob).answer), 1);

    // Ann sent the gift but does not own the entry. Her attempt must leave her row as it was and
    // the entry still payable to Bob.
    AccountRow annBefore = Account(ann.Id());
    EXPECT_EQ(StatusOf(api::CollectGift(ann.ctx, inbox[0].id), ann), C(Code::NotFound))
        << "not the owner";
    EXPECT_EQ(Account(ann.Id()), annBefore);
    int64_t tickets = Account(bob.Id()).wallet.ticket;
    Reply paid = Send(api::CollectGift(bob.ctx, inbox[0].id), bob);
    ASSERT_TRUE(paid.Ok()) << paid.text;
    EXPECT_EQ(paid.User().ticket, tickets + gift);
    // A paid entry answers its owner with Conflict, whereas someone else's entry answered NotFound
    // above.
    EXPECT_EQ(StatusOf(api::CollectGift(bob.ctx, inbox[0].id), bob), C(Code::Conflict));
    EXPECT_EQ(Account(bob.Id()).wallet.ticket, tickets + gift);
    EXPECT_TRUE(Inbox(bob).empty());

    // A full day in seconds, so the next gift falls on a new day whatever the hour was at the
    // start.
    clock.Advance(86400);
    EXPECT_TRUE(Send(api::SendGift(ann.ctx, "fb-bob"), ann).Ok()) << "a new day";
}

TEST_P(SocialTest, AnInviteIsCreditedOncePerInvitedAccountAndNeverForOneself) {
    Player host = Social("fb-host"), friend1 = Social("fb-friend1");
    Player guest = Login("guest-invitee");
    const int bonus = app->Content().social.inviteTicket;
    const int hostId = static_cast<int>(host.Id());

    EXPECT_EQ(StatusOf(api::AcceptInvite(host.ctx, hostId), host), C(Code::Conflict)) << "oneself";
    EXPECT_EQ(StatusOf(api::AcceptInvite(guest.ctx, hostId), guest), C(Code::Conflict))
        << "a guest";
    EXPECT_EQ(StatusOf(api::AcceptInvite(friend1.ctx, 999999), friend1), C(Code::NotFound))
        << "no such inviter";
    // None of the refused invites may have left an entry behind.
    EXPECT_TRUE(Inbox(host).empty());

    ASSERT_TRUE(Send(api::AcceptInvite(friend1.ctx, hostId), friend1).Ok());
    ASSERT_TRUE(Send(api::AcceptInvite(friend1.ctx, hostId), friend1).Ok())
        << "a repeat is answered";
    // A friend already credited to one inviter cannot be credited to another, although repeating
    // the same inviter succeeds.
    Player other = Social("fb-other");
    EXPECT_EQ(StatusOf(api::AcceptInvite(friend1.ctx, static_cast<int>(other.Id())), friend1),
              C(Code::Conflict));

    std::vector<InboxModel> inbox = Inbox(host);
    // Two accepted requests, yet one entry: the repeat is answered without paying again.
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].type, InboxType::Invite);
    EXPECT_EQ(inbox[0].facebookId, "fb-friend1");
    EXPECT_EQ(inbox[0].ticket, bonus);
    int64_t tickets = Account(host.Id()).wallet.ticket;
    ASSERT_TRUE(Send(api::CollectGift(host.ctx, inbox[0].id), host).Ok());
    EXPECT_EQ(Account(host.Id()).wallet.ticket, tickets + bonus);
    // The payment is recorded in the ledger under the entry's own id.
    EXPECT_TRUE(LedgerHas("inbox:" + std::to_string(inbox[0].id)));
}

TEST_P(SocialTest, ASpecialGiftPaysCoinsAndTicketsToItsOwner) {
    Player p = Login("lucky");
    const SpecialGift* gift = app->Content().social.FindSpecial("welcome");
    ASSERT_NE(gift, nullptr);
    // The grant is made through the rules inside a store transaction, not by a request. Its result
    // carries an id on success, so it is reduced to a plain status for Run.
    server::Status s = app->Store().Run([&](StoreTx& tx) -> server::Status {
        auto id = SocialRules::GrantSpecial(tx, p.Id(), *gift, clock.Now());
        return id.ok() ? server::Status::Ok() : id.status();
    });
    ASSERT_TRUE(s.ok());
    std::vector<InboxModel> inbox = Inbox(p);
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].type, InboxType::Special);
    // A special gift has no sending friend, so there is no Facebook id to show.
    EXPECT_TRUE(inbox[0].facebookId.empty());
    // Taken after the grant and before collecting, so the differences below are what the
    // collection alone paid.
    AccountRow before = Account(p.Id());
    ASSERT_TRUE(Send(api::CollectGift(p.ctx, inbox[0].id), p).Ok());
    AccountRow after = Account(p.Id());
    EXPECT_EQ(after.wallet.coin - before.wallet.coin, gift->coin);
    EXPECT_EQ(after.wallet.ticket - before.wallet.ticket, gift->ticket);
}

QUILL_ON_BOTH_BACKENDS(SocialTest);

}  // namespace
}  // namespace quill::server::test
