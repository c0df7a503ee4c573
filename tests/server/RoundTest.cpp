// startGame charges, finishGame credits once and only what the room can pay.
#include <thread>

#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Plays whole rounds against a running server and compares the answer sent back, the client model
// built from it, and the account and round rows read from the store. A typical case logs a player
// in, starts a round, notes the account after the charge, sends a report based on GoodReport and
// checks what was credited. The order matters: a report counts only for the player's latest
// started round, with the same room, cards and auto-daub count. Refusals are checked by comparing
// the whole account row before and after. Edit and direct store transactions set up wallets and
// pieces without playing for them.
class RoundTest : public ServerTest {
  protected:
    // Loads, changes and saves the row in one transaction, so the edit is stored whole or not at
    // all. The id must belong to a stored account, because the loaded optional is dereferenced
    // directly. A failed ASSERT ends this helper only, not the calling test.
    void Edit(int64_t id, const std::function<void(AccountRow&)>& change) {
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(id);
            if (!a.ok()) return a.status();
            change(**a);
            return tx.SaveAccount(**a);
        });
        ASSERT_TRUE(s.ok()) << s.message();
    }
    // The reference points into the running app's content, so it is valid only while app lives.
    const Room& Room10010() { return *app->Content().FindRoom(10010); }

    // A report a real round of 4 cards (2 auto) in room 10010 could send:
    // one bingo, three chests opened, one single daub spent, a piece found.
    api::RoundReport GoodReport() {
        api::RoundReport r;
        r.themeId = 10010;
        r.cardCount = 4;
        r.bingoCount = 1;
        r.daubCount = 60;
        r.earnExp = 500;
        r.earnCoin = 200;
        r.earnTicket = 10;
        r.earnKey = 1;
        // The player must not own this piece yet; a report of an owned piece is refused.
        r.earnCollection = 7;
        r.usedKey = 3;
        r.usedItemSingleDaub = 1;
        // The room, cardCount and this count must repeat the start call, here room 10010 with 4
        // cards and 2 auto-daubs. A test that starts another round has to change them.
        r.autoDaubCount = 2;
        return r;
    }
};

TEST_P(RoundTest, StartGameChargesCardsInTicketsAndAutoDaubInCoins) {
    Player p = Login("starter");
    AccountRow before = Account(p.Id());
    Reply r = Send(api::StartGame(p.ctx, 10010, 4, 2), p);
    ASSERT_TRUE(r.Ok()) << r.text;
    GameData data;
    // Applying the answer with the client's own code proves that it carries a user record. The
    // stored account is read further down to show that both agree.
    ASSERT_TRUE(api::ApplyUserAnswer(r.answer, data).userReplaced);
    const Room& room = Room10010();
    EXPECT_EQ(data.user.ticket, before.wallet.ticket - 4 * room.cardPrice);
    EXPECT_EQ(data.user.coin, before.wallet.coin - 2 * room.autoPrice);
    AccountRow after = Account(p.Id());
    EXPECT_EQ(after.wallet.ticket, data.user.ticket);
    auto round = LastRound(p.Id());
    ASSERT_TRUE(round.has_value());
    EXPECT_EQ(round->cardCount, 4);
    EXPECT_EQ(round->autoDaubCount, 2);
    // The charge leaves a ledger entry keyed by the round, so round 12 would be found as start:12.
    EXPECT_TRUE(LedgerHas("start:" + std::to_string(round->id)));
}

TEST_P(RoundTest, StartGameRefusesWhatTheRoomDoesNotAllow) {
    Player p = Login("refused");
    AccountRow before = Account(p.Id());
    // The auto-daub rows sit next to accepted mixes: 4 cards with 2 auto-daubs starts a round, and
    // 3 with 1 gets as far as the payment check in the next test, while 2 with 1 and 3 with 3 are
    // refused.
    struct Case {
        const char* what;
        int themeId, cards, autoDaub;
        Code code;
    } cases[] = {
        {"unknown room", 99999, 1, 0, Code::NotFound},
        {"tournament room", 20010, 1, 0, Code::NotFound},
        {"room above the player's level", 10020, 1, 0, Code::Conflict},
        {"no cards", 10010, 0, 0, Code::BadRequest},
        {"more cards than the room sells", 10010, 5, 0, Code::BadRequest},
        {"auto-daub with two cards", 10010, 2, 1, Code::BadRequest},
        {"auto-daub on every card", 10010, 3, 3, Code::BadRequest},
        {"negative auto-daub", 10010, 3, -1, Code::BadRequest},
    };
    for (const Case& c : cases) {
        Reply r = Send(api::StartGame(p.ctx, c.themeId, c.cards, c.autoDaub), p);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_EQ(r.Status(), static_cast<int>(c.code)) << c.what << ": " << r.text;
    }
    // One comparison after the loop is enough, as a charge made by one of the rows would still
    // show here.
    EXPECT_EQ(Account(p.Id()), before);
    EXPECT_FALSE(LastRound(p.Id()).has_value());
}

TEST_P(RoundTest, AChargeTheAccountCannotPayChangesNothing) {
    Player p = Login("poor");
    Edit(p.Id(), [](AccountRow& a) {
        // Three tickets pay for three cards in this room but not for four, and 19 coins do not pay
        // for one auto-daub, so each currency can be tested short on its own.
        a.wallet.ticket = 3;
        a.wallet.coin = 19;
    });
    AccountRow before = Account(p.Id());
    Reply tickets = Send(api::StartGame(p.ctx, 10010, 4, 0), p);
    EXPECT_EQ(tickets.Status(), static_cast<int>(Code::NotEnough));
    // The three cards are affordable here, so NotEnough comes from the coins, and the ticket part
    // must not stay charged.
    Reply coins = Send(api::StartGame(p.ctx, 10010, 3, 1), p);
    EXPECT_EQ(coins.Status(), static_cast<int>(Code::NotEnough));
    EXPECT_EQ(Account(p.Id()), before);
    EXPECT_FALSE(LastRound(p.Id()).has_value()) << "the refused round is not recorded";
    // Exactly enough is enough.
    EXPECT_TRUE(Send(api::StartGame(p.ctx, 10010, 3, 0), p).Ok());
    EXPECT_EQ(Account(p.Id()).wallet.ticket, 0);
}

TEST_P(RoundTest, FinishGameCreditsTheReportedRound) {
    Player p = Login("finisher");
    ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
    // Taken after the start, so the charges are already out and the differences below come from
    // the report alone.
    AccountRow before = Account(p.Id());
    api::RoundReport report = GoodReport();
    Reply r = Send(api::FinishGame(p.ctx, report), p);
    ASSERT_TRUE(r.Ok()) << r.text;

    GameData data;
    // The fresh client model gets the level held before the report, so the level-up expected below
    // is judged from the real starting level.
    data.user.level = before.level;
    api::RoundReportOutcome outcome = api::ApplyRoundReport(r.answer, data);
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.levelUp) << "500 experience passes level 1";
    EXPECT_EQ(data.user.exp, before.exp + 500);
    EXPECT_EQ(data.user.level, app->Content().LevelFor(before.exp + 500));
    // A level's experience range is half-open: expMin belongs to the level and expMax no longer
    // does.
    EXPECT_GE(data.user.exp, data.user.expMin);
    EXPECT_LT(data.user.exp, data.user.expMax);
    EXPECT_EQ(data.user.coin, before.wallet.coin + 200);
    EXPECT_EQ(data.user.ticket, before.wallet.ticket + 10);
    // One key earned and three spent on chests give a net change of -2.
    EXPECT_EQ(data.user.key, before.wallet.key + 1 - 3);
    // The stored items are an array: index 2 counts single daubs, and the refusal test below uses
    // index 4 for bombs.
    EXPECT_EQ(data.user.itemSingleDaub, before.wallet.items[2] - 1);
    EXPECT_EQ(data.user.bingoCount, before.bingoCount + 1);
    EXPECT_TRUE(data.userCollection.HasCollection(10010, 7));
    EXPECT_EQ(data.userCollection.GetCollectionCount(10010), 1);
    EXPECT_NE(LastRound(p.Id())->reportedAt, 0);
}

// The raw answers, not the client's reading of them: other clients rely on
// the server naming every classic room, empty ones as 16 zeros.
TEST_P(RoundTest, LoginAndReportAnswersNameEveryClassicRoom) {
    Player p = Login("collector");
    ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
    Reply report = Send(api::FinishGame(p.ctx, GoodReport()), p);
    ASSERT_TRUE(report.Ok()) << report.text;
    // The same device id brings the guest back to the same account, which now holds piece 7. The
    // token is empty because a login needs none.
    Reply again = Send(api::Login(Device("collector"), LoginProvider::Guest, ""), "");
    ASSERT_TRUE(again.Ok()) << again.text;

    const std::vector<Room>& rooms = app->Content().rooms;
    ASSERT_FALSE(rooms.empty());
    for (const auto& [what, body] :
         {std::pair{"report", report.body}, std::pair{"login", again.body}}) {
        SCOPED_TRACE(what);
        const nlohmann::json& collection = body["collection"];
        // Equal sizes rule out extra ids, and the lookup for each room below rules out missing
        // ones.
        ASSERT_EQ(collection.size(), rooms.size()) << collection.dump();
        for (const Room& room : rooms) {
            const std::string id = std::to_string(room.id);
            ASSERT_TRUE(collection.contains(id)) << id;
            // Pieces are counted from 0, so piece 7 sets the eighth of 16 entries for room 10010,
            // and the other rooms stay all zero.
            std::vector<int> expected(16, 0);
            if (room.id == 10010) expected[7] = 1;
            EXPECT_EQ(collection[id].get<std::vector<int>>(), expected) << id;
        }
    }
}

TEST_P(RoundTest, ARepeatedReportCreditsOnce) {
    Player p = Login("repeater");
    ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
    AccountRow before = Account(p.Id());
    api::ApiRequest request = api::FinishGame(p.ctx, GoodReport());
    for (int i = 0; i < 3; ++i) {
        Reply r = Send(request, p);
        EXPECT_TRUE(r.Ok()) << "send " << i << ": " << r.text;
        // Sends two and three must also answer with a single credit: 200 coins above the start,
        // not 400 or 600.
        EXPECT_EQ(r.User().coin, before.wallet.coin + 200) << "send " << i;
        EXPECT_TRUE(r.answer.Has("collection"));
    }
    EXPECT_EQ(Account(p.Id()).wallet.coin, before.wallet.coin + 200);

    // A different report for the credited round is refused, not credited.
    api::RoundReport other = GoodReport();
    other.earnCoin = 10;
    // The report's content decides as well as its round: 10 coins instead of 200 makes this a
    // different report, not a retry.
    Reply changed = Send(api::FinishGame(p.ctx, other), p);
    EXPECT_EQ(changed.Status(), static_cast<int>(Code::Conflict));
    EXPECT_EQ(Account(p.Id()).wallet.coin, before.wallet.coin + 200);
}

TEST_P(RoundTest, TwoCopiesOfAReportAtOnceCreditOnce) {
    // Five attempts, each with a new player, give the two sends several chances to overlap in
    // different ways.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Player p = Login("racer" + std::to_string(attempt));
        ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
        AccountRow before = Account(p.Id());
        api::ApiRequest request = api::FinishGame(p.ctx, GoodReport());
        Reply a, b;
        // Both threads only read the request and the player, and each writes its own reply, which
        // is looked at after the joins.
        std::thread t1([&] { a = Send(request, p); });
        std::thread t2([&] { b = Send(request, p); });
        t1.join();
        t2.join();
        // The copy that comes second must get an OK answer too, so a client that retries is not
        // shown an error for a round that was credited.
        EXPECT_TRUE(a.Ok()) << a.text;
        EXPECT_TRUE(b.Ok()) << b.text;
        AccountRow after = Account(p.Id());
        EXPECT_EQ(after.wallet.coin, before.wallet.coin + 200);
        EXPECT_EQ(after.exp, before.exp + 500);
        EXPECT_EQ(after.bingoCount, before.bingoCount + 1);
    }
}

TEST_P(RoundTest, TwoServersOnOneDatabaseCreditOnce) {
    // Stateless servers: a second process on the same database knows the
    // session and the round, and the report still counts once.
    auto second = ServerApp::Create(options, &clock);
    // The saved options still ask for port 0, so the second server gets a port of its own while it
    // shares the database, the schema and the secrets file.
    ASSERT_TRUE(second.ok()) << second.status().message();
    // Serve blocks until Stop, so it needs its own thread.
    std::thread serving([&] { (*second)->Serve(); });
    Player p = Login("twoservers");
    ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
    AccountRow before = Account(p.Id());
    api::ApiRequest request = api::FinishGame(p.ctx, GoodReport());
    Reply a, b;
    std::thread t1([&] { a = Send(request, p); });
    // This copy goes to the second server, although the session token was issued by the first.
    std::thread t2([&] { b = Send(request, p, (*second)->Port()); });
    t1.join();
    t2.join();
    EXPECT_TRUE(a.Ok()) << a.text;
    EXPECT_TRUE(b.Ok()) << b.text;
    EXPECT_EQ(Account(p.Id()).wallet.coin, before.wallet.coin + 200);
    (*second)->Stop();
    // The thread uses the second server until Serve returns, so it must be joined before that
    // server is destroyed.
    serving.join();
}

TEST_P(RoundTest, ReportsTheRoundCouldNotHaveProducedAreRefused) {
    Player p = Login("cheater");
    // Own piece 3 of room 10010 already.
    Status s =
        app->Store().Run([&](StoreTx& tx) { return tx.SetCollectionPiece(p.Id(), 10010, 3); });
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
    AccountRow before = Account(p.Id());
    const Room& room = Room10010();

    // Bounds of this round (4 cards, 1 bingo, 3 chests opened, no coin or chest
    // items): each earning one past its bound is refused, the bound itself passes.
    auto best = [&](int base) {
        // Starting at 1 keeps the base payout when no multiplier is larger. The product is cut to
        // a whole number: multipliers 1 and 2.5 with a base of 15 give 37.
        float m = 1;
        for (float x : room.winMultiplier) m = std::max(m, x);
        return int(m * float(base));
    };
    // One bingo at the best multiplier, four item payouts and three chests.
    const int maxCoin = best(room.bingoCoin) + 4 * room.itemCoin + 3 * room.chestCoin;
    // Bingos add no experience. The daub part counts 4 * 24 = 96 daubs, while the row for too many
    // daubs goes to 4 * 48 + 1 = 193.
    const int maxExp = 4 * 24 * room.daubExp + 4 * room.itemExp + 3 * room.chestExp;
    // Tickets have no item share, and the keys on the next line have no bingo share.
    const int maxTicket = best(room.bingoTicket) + 3 * room.chestTicket;
    const int maxKey = 4 * room.itemKey + 3 * room.chestKey;

    struct Case {
        const char* what;
        Code code;
        std::function<void(api::RoundReport&)> change;
    } cases[] = {
        {"another room", Code::Conflict, [](auto& r) { r.themeId = 10020; }},
        {"unknown room", Code::NotFound, [](auto& r) { r.themeId = 12345; }},
        {"card count not as started", Code::BadRequest, [](auto& r) { r.cardCount = 3; }},
        {"auto-daub not as started", Code::BadRequest, [](auto& r) { r.autoDaubCount = 1; }},
        {"more bingos than cards", Code::BadRequest, [](auto& r) { r.bingoCount = 5; }},
        {"too many daubs", Code::BadRequest, [](auto& r) { r.daubCount = 4 * 48 + 1; }},
        {"coins past the bound", Code::BadRequest, [&](auto& r) { r.earnCoin = maxCoin + 1; }},
        {"experience past the bound", Code::BadRequest, [&](auto& r) { r.earnExp = maxExp + 1; }},
        {"tickets past the bound", Code::BadRequest,
         [&](auto& r) { r.earnTicket = maxTicket + 1; }},
        {"keys past the bound", Code::BadRequest, [&](auto& r) { r.earnKey = maxKey + 1; }},
        {"more keys used than owned", Code::BadRequest,
         [&](auto& r) { r.usedKey = int(before.wallet.key) + 1; }},
        {"more keys used than chests", Code::BadRequest,
         [](auto& r) {
             // Without the bingo, the four cards do not offer five chests to open.
             r.bingoCount = 0;
             r.usedKey = 5;
         }},
        {"an item not owned", Code::BadRequest,
         [&](auto& r) { r.usedItemBomb = int(before.wallet.items[4]) + 1; }},
        {"more tickets used than owned", Code::BadRequest,
         [&](auto& r) { r.usedTicket = int(before.wallet.ticket) + 1; }},
        {"a piece without opening a chest", Code::BadRequest,
         [](auto& r) {
             // With no key used and all earnings zeroed, the piece left over from GoodReport is
             // what remains to refuse.
             r.usedKey = 0;
             r.earnCoin = 0;
             r.earnTicket = 0;
             r.earnExp = 0;
             r.earnKey = 0;
         }},
        {"a piece owned already", Code::BadRequest, [](auto& r) { r.earnCollection = 3; }},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh valid report, so one row's change cannot leak into the
        // next. They all aim at the same open round, which a refusal must not close.
        api::RoundReport report = GoodReport();
        c.change(report);
        Reply r = Send(api::FinishGame(p.ctx, report), p);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_EQ(r.Status(), static_cast<int>(c.code)) << c.what << ": " << r.text;
    }
    EXPECT_EQ(Account(p.Id()), before);
    EXPECT_EQ(LastRound(p.Id())->reportedAt, 0) << "the round still waits for a true report";

    // All four bounds are claimed at once. The report keeps the 1 bingo and 3 used keys from which
    // the bounds were worked out.
    api::RoundReport atBounds = GoodReport();
    atBounds.earnCoin = maxCoin;
    atBounds.earnExp = maxExp;
    atBounds.earnTicket = maxTicket;
    atBounds.earnKey = maxKey;
    Reply ok = Send(api::FinishGame(p.ctx, atBounds), p);
    EXPECT_TRUE(ok.Ok()) << ok.text;
}

TEST_P(RoundTest, AReportNeedsItsStartedRound) {
    Player p = Login("nostart");
    AccountRow before = Account(p.Id());
    // This player has not started a round, so even a well-formed report meets a conflict.
    EXPECT_EQ(Send(api::FinishGame(p.ctx, GoodReport()), p).Status(),
              static_cast<int>(Code::Conflict));
    EXPECT_EQ(Account(p.Id()), before);

    // A new start replaces an abandoned round: the old round's report is late.
    ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
    ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 2, 0), p).Ok());
    EXPECT_FALSE(Send(api::FinishGame(p.ctx, GoodReport()), p).Ok());
    // Fits the report to the second start: 2 cards and no auto-daub, with fewer keys used and
    // lower earnings to match the smaller round.
    api::RoundReport two = GoodReport();
    two.cardCount = 2;
    two.autoDaubCount = 0;
    two.usedKey = 2;
    two.earnExp = 100;
    two.earnCoin = 50;
    EXPECT_TRUE(Send(api::FinishGame(p.ctx, two), p).Ok());
}

TEST_P(RoundTest, FinishTutorialMarksTheAccount) {
    Player p = Login("tutor");
    EXPECT_EQ(Account(p.Id()).tutorial, 0);
    // The second call must succeed as well and leave the mark at 1 instead of counting up.
    for (int i = 0; i < 2; ++i) {
        Reply r = Send(api::FinishTutorial(p.ctx), p);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.User().tutorial, 1);
    }
    EXPECT_EQ(Account(p.Id()).tutorial, 1);
}

// Parameterized tests run only once they are instantiated, so without this line none of the cases
// above would run.
QUILL_ON_BOTH_BACKENDS(RoundTest);

}  // namespace
}  // namespace quill::server::test
