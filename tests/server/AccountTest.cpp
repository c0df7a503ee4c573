// Login, sessions and the account endpoints, against a real server.
#include <set>

#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "server/auth/DevSocialVerifier.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

class AccountTest : public ServerTest {};

// The empty second argument to Send means no session token, which this request must do without.
// The client reports version 0.0.9 and must be told to update.
TEST_P(AccountTest, CheckUpdateAnswersTheConfigWithoutASession) {
    Reply r = Send(api::CheckUpdate(Device("dev1")), "");
    ASSERT_TRUE(r.Ok()) << r.text;
    GameData data;
    api::UpdateCheck check = api::ApplyCheckUpdate(r.answer, data, "0.0.9");
    EXPECT_TRUE(check.updateNeeded);
    EXPECT_EQ(data.serverConfig.updateVersion, app->Content().config.updateVersion);
    EXPECT_EQ(data.serverConfig.videoAdsTicketCount, app->Content().config.videoAdsTicketCount);
}

// Checks the login answer twice: first the raw members, then the GameData the game's own parser
// builds from them, so a member that is present but unreadable fails too.
TEST_P(AccountTest, GuestLoginCarriesEveryRecordTheGameReads) {
    Reply r = Send(api::Login(Device("a1b2c3"), LoginProvider::Guest, ""), "");
    ASSERT_TRUE(r.Ok()) << r.text;
    for (const char* member : {"config", "user", "collection", "normalTheme", "tournamentTheme",
                               "shopProduct", "promotions", "bonusTime", "wheelBonus",
                               "calendarBonus", "iapConsumable", "sessionToken"})
        EXPECT_TRUE(r.answer.Has(member)) << member;
    EXPECT_FALSE(r.answer.Has("friends")) << "guests have no social friends";

    GameData data;
    api::LoginOutcome outcome = api::ApplyLogin(r.answer, data, LoginProvider::Guest, "1.0.0");
    ASSERT_TRUE(outcome.IsOk());
    const GameContent& c = app->Content();
    EXPECT_EQ(data.user.coin, c.newAccount.coin);
    EXPECT_EQ(data.user.ticket, c.newAccount.ticket);
    EXPECT_EQ(data.user.key, c.newAccount.key);
    EXPECT_EQ(data.user.itemBomb, c.newAccount.items[static_cast<int>(PowerItem::Bomb)]);
    EXPECT_EQ(data.user.level, 1);
    EXPECT_NE(data.user.name.find("GUEST"), std::string::npos) << "a new guest counts as unnamed";
    // Sixteen rooms numbered in steps of ten: 10010 + 15 * 10 = 10160 for the last.
    ASSERT_EQ(data.normalThemes.size(), 16u);
    EXPECT_EQ(data.normalThemes.front().id, 10010);
    EXPECT_EQ(data.normalThemes.back().id, 10160);
    ASSERT_EQ(data.tournamentThemes.size(), 1u);
    EXPECT_EQ(data.tournamentThemes[0].id, 20010);
    ASSERT_EQ(data.dailyWheelData.size(), 8u);
    EXPECT_EQ(data.dailyWheelData.back().p, 1000);
    EXPECT_FALSE(data.sessionToken.empty());
    ASSERT_TRUE(outcome.iapConsumable.has_value());
    EXPECT_FALSE(outcome.iapConsumable->empty());
    // A new account finds all three bonuses due at once.
    DateTime now{std::chrono::seconds(clock.Now())};
    // Time left counts down to the due moment, so zero or less means the bonus can be collected
    // now.
    EXPECT_LE(data.bonusTime.LevelBonusTimeLeft(now), 0);
    EXPECT_LE(data.bonusTime.WheelBonusTimeLeft(now), 0);
    EXPECT_LE(data.bonusTime.CalendarBonusTimeLeft(now), 0);
    EXPECT_EQ(data.bonusTime.calendarBonusDay, 0);
}

// The device id alone identifies a guest: a second login from device1 finds the same account but
// gets its own token, and device2 gets another account.
TEST_P(AccountTest, OneGuestAccountPerDeviceAndAFreshSessionEachLogin) {
    Player first = Login("device1");
    Player again = Login("device1");
    Player other = Login("device2");
    EXPECT_EQ(first.userId, again.userId);
    EXPECT_NE(first.userId, other.userId);
    EXPECT_NE(first.token, again.token);
    // Both sessions of the device work; the starting balance came only once.
    EXPECT_TRUE(Send(api::GetInboxCount(first.ctx), first).Ok());
    EXPECT_TRUE(Send(api::GetInboxCount(again.ctx), again).Ok());
    EXPECT_EQ(Account(first.Id()).wallet.coin, app->Content().newAccount.coin);
}

// A session token is bound to one account and one lifetime; each way of breaking that must give
// Unauthorized.
TEST_P(AccountTest, SessionsAreRefusedWhenMissingForeignOrExpired) {
    Player a = Login("deviceA");
    Player b = Login("deviceB");
    // Taken before the refused requests, so that the comparison after the loop shows they left the
    // row as it was.
    AccountRow before = Account(a.Id());

    struct Case {
        const char* what;
        std::string token;
    } cases[] = {
        {"no token", ""},
        {"another account's token", b.token},
        {"a token never issued", std::string(64, 'a')},
        {"a malformed token", "x"},
    };
    for (const Case& c : cases) {
        // The context names account a in each case, so the token is the one thing wrong with the
        // request.
        Reply r = Send(api::StartGame(a.ctx, 10010, 1, 0), c.token);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_EQ(r.Status(), static_cast<int>(Code::Unauthorized)) << c.what;
    }
    EXPECT_EQ(Account(a.Id()), before);

    // Moves the test clock one second past the session lifetime. The token is the one a was given
    // at login, so age alone refuses it.
    clock.Advance(app->Content().sessionTtlSeconds + 1);
    Reply late = Send(api::GetInboxCount(a.ctx), a);
    EXPECT_EQ(late.Status(), static_cast<int>(Code::Unauthorized));
}

// A refused name or avatar must leave the last accepted value in the store, which is why the
// stored row is read again after the refusals.
TEST_P(AccountTest, SetNameAndAvatarKeepWhatTheyAccept) {
    Player p = Login("namer");
    ASSERT_TRUE(Send(api::SetName(p.ctx, "Wren Ash"), p).Ok());
    EXPECT_EQ(Account(p.Id()).name, "Wren Ash");
    ASSERT_TRUE(Send(api::SetName(p.ctx, "Ünïcødé ✓"), p).Ok());
    EXPECT_EQ(Account(p.Id()).name, "Ünïcødé ✓");

    // Empty, 25 characters long, and holding a tab. A name set by the player is refused for these,
    // whereas a social name with the same faults is cut or cleaned at login.
    for (const std::string& bad : {std::string(), std::string(25, 'x'), std::string("tab\there")}) {
        Reply r = Send(api::SetName(p.ctx, bad), p);
        EXPECT_FALSE(r.Ok()) << bad;
    }
    EXPECT_EQ(Account(p.Id()).name, "Ünïcødé ✓");

    ASSERT_TRUE(Send(api::SetAvatar(p.ctx, 3), p).Ok());
    EXPECT_EQ(Account(p.Id()).avatar, 3);
    // Avatars are numbered from zero, so the count itself is the first number past the end.
    EXPECT_FALSE(Send(api::SetAvatar(p.ctx, app->Content().avatarCount), p).Ok());
    EXPECT_FALSE(Send(api::SetAvatar(p.ctx, -1), p).Ok());
    EXPECT_EQ(Account(p.Id()).avatar, 3);
}

// The token must be signed with the server's key, name the same social id as the request and not
// have expired; the cases break one of these at a time or send no real token.
TEST_P(AccountTest, FacebookLoginNeedsAValidDevelopmentToken) {
    Reply ok = LoginFacebook("fbdevice", "1001");
    ASSERT_TRUE(ok.Ok()) << ok.text;
    EXPECT_TRUE(ok.answer.Has("friends"));
    std::string userId = ok.User().userId;

    Reply again = LoginFacebook("otherdevice", "1001");
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.User().userId, userId) << "the social account follows the player";

    // Expiry is measured on the test clock, so the tokens are minted from clock.Now() and not from
    // the machine's time.
    std::string valid = MintFacebookToken("1001", clock.Now() + 3600);
    std::string tampered = valid;
    // Swaps the last character for one that is sure to differ: '0' becomes '1', anything else
    // becomes '0'.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    struct Case {
        const char* what;
        std::string facebookId;
        std::string token;
    } cases[] = {
        {"token of another id", "1002", valid},
        {"expired token", "1001", MintFacebookToken("1001", clock.Now() - 1)},
        {"tampered signature", "1001", tampered},
        {"signed with another key", "1001",
         DevSocialVerifier::Mint("other key", "1001", clock.Now() + 60)},
        {"not a token", "1001", "hello"},
    };
    for (const Case& c : cases) {
        Reply r = LoginFacebook("fbdevice", c.facebookId, c.token);
        EXPECT_EQ(r.Status(), static_cast<int>(Code::Unauthorized)) << c.what << ": " << r.text;
    }
    // No token at all: refused before any account is made.
    Reply bare = Send(api::Login(Device("fbdevice"), LoginProvider::Facebook, "1003"), "");
    EXPECT_FALSE(bare.Ok());
    // A token that is sent but empty must fail just like one that is left out.
    EXPECT_FALSE(LoginFacebook("x", "1003", "").Ok());
}

// The cases run in order against one account, and several expect the name left by the case before:
// the third sends nothing and keeps "Ada King" from the second.
TEST_P(AccountTest, FacebookAccountsKeepTheSocialNameAndRefreshItAtLogin) {
    // The name sent at login and the name the account must hold afterwards. The limit counts
    // characters, not bytes: the two-byte É plus 23 letters is 24 characters in 25 bytes.
    struct Case {
        const char* what;
        std::string sent;
        std::string kept;
    } cases[] = {
        {"first login", "Ada Lovelace", "Ada Lovelace"},
        {"renamed on the network", "Ada King", "Ada King"},
        {"no name sent keeps the last one", "", "Ada King"},
        {"control characters dropped", "Ada\tB\x01yron", "AdaByron"},
        {"cut to 24 characters", "\xc3\x89" + std::string(30, 'e'),
         "\xc3\x89" + std::string(23, 'e')},
        {"only spaces keeps the last one", "   ", "\xc3\x89" + std::string(23, 'e')},
    };
    std::string userId;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply r = LoginFacebook("fbname", "4001", std::nullopt, c.sent);
        ASSERT_TRUE(r.Ok()) << r.text;
        // The first login sets the id that the later ones must repeat; a changed name must not
        // lead to a new account.
        if (userId.empty()) userId = r.User().userId;
        EXPECT_EQ(r.User().userId, userId);
        EXPECT_EQ(r.User().name, c.kept);
        // Reads the store as well, since the answer could show a name that was not saved.
        EXPECT_EQ(Account(std::stoll(userId)).name, c.kept);
    }
    // A guest's name is never taken from a social member.
    api::RequestContext guest = Device("guestname");
    api::ApiRequest req = api::Login(guest, LoginProvider::Guest, "");
    // Puts the social member into a guest request by hand, to show that the provider decides
    // whether it is read.
    req.body["facebookName"] = "Not Me";
    Reply g = Send(req, "");
    ASSERT_TRUE(g.Ok()) << g.text;
    EXPECT_NE(g.User().name.find("GUEST"), std::string::npos);
}

TEST_P(AccountTest, DevelopmentFriendsAreEveryOtherSocialAccount) {
    ASSERT_TRUE(LoginFacebook("d1", "2001").Ok());
    ASSERT_TRUE(LoginFacebook("d2", "2002").Ok());
    Reply third = LoginFacebook("d3", "2003");
    ASSERT_TRUE(third.Ok());
    // A set makes the comparison independent of the order in which friends are listed. The third
    // account must not find its own id, 2003, among them.
    std::set<std::string> ids;
    for (const auto& f : third.body["friends"]) ids.insert(f["facebookId"].get<std::string>());
    EXPECT_EQ(ids, (std::set<std::string>{"2001", "2002"}));
}

// Deleting needs both a session of the social account and that account's own social id. The two
// refusals come first, while the account still exists to be deleted.
TEST_P(AccountTest, DeleteAccountOnlyDeletesTheSignedInSocialAccount) {
    Reply fb = LoginFacebook("dd", "3001");
    ASSERT_TRUE(fb.Ok());
    std::string token = fb.answer.Read<std::string>("sessionToken").value();
    // LoginFacebook returns a bare reply, so the context is put together here; its user id has to
    // match the account the token belongs to.
    api::RequestContext ctx = Device("dd");
    ctx.userId = fb.User().userId;

    Player guest = Login("guestdev");
    EXPECT_FALSE(Send(api::DeleteAccount(guest.ctx, "3001"), guest).Ok()) << "a guest session";
    EXPECT_FALSE(Send(api::DeleteAccount(ctx, "3002"), token).Ok()) << "another social id";

    ASSERT_TRUE(Send(api::DeleteAccount(ctx, "3001"), token).Ok());
    EXPECT_FALSE(Send(api::GetInboxCount(ctx), token).Ok()) << "its sessions end with it";
    // The same device and social id as before, so a new user id shows that the old account was not
    // brought back.
    Reply fresh = LoginFacebook("dd", "3001");
    ASSERT_TRUE(fresh.Ok());
    EXPECT_NE(fresh.User().userId, ctx.userId) << "a later login starts a new account";
}

// Covers both outcomes of a social login on a device that has a guest account: "linked" turns the
// guest account into the social one, "kept" opens the social id's existing account instead.
TEST_P(AccountTest, AGuestSigningInSociallyKeepsTheAccountUnlessTheIdHasOne) {
    // A new social id: the device's guest account becomes it.
    Player guest = Login("linkdev");
    // Read before linking, to show that the wallet comes through unchanged.
    const int64_t guestTickets = Account(guest.Id()).wallet.ticket;
    Reply linked = LoginFacebook("linkdev", "5001", std::nullopt, "Hazel");
    ASSERT_TRUE(linked.Ok()) << linked.text;
    // A missing guestLink reads as an empty string here, so it fails as a plain mismatch.
    EXPECT_EQ(linked.body.value("guestLink", ""), "linked");
    EXPECT_EQ(linked.User().userId, guest.userId);
    EXPECT_EQ(linked.User().ticket, guestTickets);
    EXPECT_EQ(linked.User().name, "Hazel");
    EXPECT_EQ(Account(guest.Id()).facebookId, "5001");
    // The device is a guest's no more: a guest sign-in there starts afresh.
    EXPECT_NE(Login("linkdev").userId, guest.userId);
    // The same id again, anywhere: the same account, nothing more to link.
    Reply again = LoginFacebook("elsewhere", "5001");
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.User().userId, guest.userId);
    // The member is left out altogether when the device has no guest account to link.
    EXPECT_FALSE(again.body.contains("guestLink"));

    // An id that has an account already: that account, the guest's stays apart.
    Player other = Login("otherdev");
    Reply kept = LoginFacebook("otherdev", "5001");
    ASSERT_TRUE(kept.Ok());
    EXPECT_EQ(kept.body.value("guestLink", ""), "kept");
    EXPECT_EQ(kept.User().userId, guest.userId);
    // The device's guest login still reaches its old account, because signing in socially did not
    // claim it.
    EXPECT_EQ(Login("otherdev").userId, other.userId);
    EXPECT_TRUE(Account(other.Id()).facebookId.empty());
}

TEST_P(AccountTest, InboxCountStartsAtZero) {
    Player p = Login("inbox");
    Reply r = Send(api::GetInboxCount(p.ctx), p);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(api::ReadInboxCount(r.answer), 0);
}

// The provider itself is turned down with Unsupported, not Unauthorized, although the request
// carries an id.
TEST_P(AccountTest, AppleSignInIsRefused) {
    Reply r = Send(api::Login(Device("apple"), LoginProvider::Apple, "apple-id"), "");
    EXPECT_EQ(r.Status(), static_cast<int>(Code::Unsupported));
}

// A TEST_P body runs only for the parameters its suite is instantiated with, so a new fixture
// needs a line like this of its own.
QUILL_ON_BOTH_BACKENDS(AccountTest);

}  // namespace
}  // namespace quill::server::test
