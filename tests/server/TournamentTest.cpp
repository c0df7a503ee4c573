// Tournaments: rounds charged and scored, best rounds and ranks, rankings in
// pages, and rewards decided once a tournament is settled and paid once.
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "server/rules/ShopRules.h"
#include "server/rules/TournamentRules.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/StoreKeys.h"

namespace quill::server::test {
namespace {

// Gives the tests players fit for the tournament room, reports it could pay, and direct access to
// the store where playing would take too long. Expected values are worked out from the loaded plan
// and room, so the tests follow a change of content.
class TournamentTest : public ServerTest {
  protected:
    // The key is written to the secrets file the options name, and kept in `storeKey` so that a
    // test can sign receipts this server accepts.
    void Adjust(ServerOptions& o) override {
        storeKey = StoreKey::Make();
        TrustStoreKey(o.secrets, storeKey);
    }

    const TournamentPlan& Plan() { return app->Content().tournament; }
    // Dereferences the lookup directly: the content must hold the room the plan names.
    const Room& TRoom() { return *app->Content().FindTournamentRoom(Plan().roomId); }

    // A player past the room's open level with tickets to spare.
    Player Ready(const std::string& device) {
        // Logs in as usual, then raises the account in the store. Exp and level are set together
        // so that they agree with each other, and 1000 tickets cover the rounds a test plays.
        Player p = Login(device);
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(p.Id());
            if (!a.ok()) return a.status();
            (*a)->exp = app->Content().ExpMin(TRoom().openLevel);
            (*a)->level = TRoom().openLevel;
            (*a)->wallet.ticket = 1000;
            return tx.SaveAccount(**a);
        });
        EXPECT_TRUE(s.ok()) << s.message();
        return p;
    }

    // A report the tournament room could pay: b bingos on n cards.
    api::RoundReport Report(int cards, int bingos, int daubs, int coins) {
        // Sets only what these tests vary, plus 10 exp.
        api::RoundReport r;
        r.themeId = Plan().roomId;
        r.cardCount = cards;
        r.bingoCount = bingos;
        r.daubCount = daubs;
        r.earnCoin = coins;
        r.earnExp = 10;
        return r;
    }
    // Works out the score apart from the server, in 64 bits. Report(2, 1, 40, 150) gives 150 times
    // perCoin plus 40 times perDaub plus once perBingo; the number of cards does not count.
    int64_t ScoreOf(const api::RoundReport& r) {
        return int64_t(r.earnCoin) * Plan().perCoin + int64_t(r.daubCount) * Plan().perDaub +
               int64_t(r.bingoCount) * Plan().perBingo;
    }

    // Plays one whole round. If the start is refused, that reply is returned and no report is
    // sent, so the caller sees the reason for the refusal.
    Reply Play(const Player& p, const api::RoundReport& r, int tournamentId) {
        Reply start = Send(api::StartTournament(p.ctx, r.themeId, r.cardCount), p);
        if (!start.Ok()) return start;
        return Send(api::FinishTournament(p.ctx, r, tournamentId), p);
    }

    // Fetches the tournament and applies the answer to `data` as the client would, so the caller
    // also finds a pending reward there. Without tournament data it returns an empty model.
    TournamentModel Data(const Player& p, GameData& data) {
        Reply r = Send(api::GetTournamentData(p.ctx), p);
        EXPECT_TRUE(r.Ok()) << r.text;
        EXPECT_TRUE(api::ApplyTournamentData(r.answer, data));
        return data.tournamentData.value_or(TournamentModel{});
    }

    // Ranked entries written straight to the store: `count` accounts with
    // best scores step, 2·step, … count·step.
    void Seed(int tournamentId, int count, int64_t step) {
        // All accounts and entries go into one transaction, so an error part way leaves none of
        // them.
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            for (int i = 1; i <= count; ++i) {
                AccountRow a;
                a.deviceId = "seed-" + std::to_string(i);
                a.name = "Seed " + std::to_string(i);
                a.createdAt = clock.Now();
                auto id = tx.CreateAccount(a);
                if (!id.ok()) return id.status();
                QUILL_TRY(tx.SaveEntry({tournamentId, **id, step * i, {{step * i, 1}}, 1, 0, 0}));
            }
            return Status::Ok();
        });
        // A fatal check in a helper leaves only the helper; the test that called it runs on.
        ASSERT_TRUE(s.ok()) << s.message();
    }

    StoreKey storeKey;
};

// Plays the four rounds a player is allowed, is refused a fifth, buys one and plays it better than
// the rest. The best score must then count the four best of five.
TEST_P(TournamentTest, RoundsAreChargedScoredAndTheBestFourCountWithABoughtExtraRound) {
    Player p = Ready("contender");
    GameData data;
    TournamentModel t = Data(p, data);
    ASSERT_EQ(t.tournamentId, Plan().firstId);
    EXPECT_TRUE(t.record.empty());
    EXPECT_EQ(t.rank, 0);

    // The first round is the lowest in coins, daubs and bingos alike, so it is the weakest
    // whatever the weights are. The check at the end relies on that.
    std::vector<api::RoundReport> rounds = {Report(1, 0, 20, 20), Report(2, 1, 40, 150),
                                            Report(4, 2, 90, 400), Report(3, 1, 50, 100)};
    for (const api::RoundReport& r : rounds) {
        int64_t tickets = Account(p.Id()).wallet.ticket;
        Reply done = Play(p, r, t.tournamentId);
        ASSERT_TRUE(done.Ok()) << done.text;
        ASSERT_TRUE(api::ApplyRoundReport(done.answer, data).ok);
        ASSERT_TRUE(data.tournamentSummary.has_value());
        const TournamentSummaryModel& sum = *data.tournamentSummary;
        EXPECT_EQ(sum.coinScore, r.earnCoin * Plan().perCoin);
        EXPECT_EQ(sum.daubScore, r.daubCount * Plan().perDaub);
        EXPECT_EQ(sum.bingoScore, r.bingoCount * Plan().perBingo);
        EXPECT_EQ(sum.totalScore, ScoreOf(r));
        // The price is per card: the round with 4 cards costs four times cardPrice, less any
        // tickets the report earned.
        EXPECT_EQ(Account(p.Id()).wallet.ticket,
                  tickets - r.cardCount * TRoom().cardPrice + r.earnTicket);

        // The client repeats a report until it hears OK: nothing more is credited.
        AccountRow before = Account(p.Id());
        // Sent without a new start, so it can only refer to the round just finished. It is
        // answered OK, and the whole account row must stay as it was.
        Reply again = Send(api::FinishTournament(p.ctx, r, t.tournamentId), p);
        ASSERT_TRUE(again.Ok()) << again.text;
        EXPECT_EQ(Account(p.Id()), before);
    }
    t = Data(p, data);
    ASSERT_EQ(t.record.size(), 4u);
    // `record` keeps the order of play, while `bestRecord`, checked later, is sorted by score.
    EXPECT_EQ(t.record[0].score, ScoreOf(rounds[0]));  // in the order played
    EXPECT_EQ(t.record[2].card, 4);
    int64_t total = 0;
    for (const auto& r : rounds) total += ScoreOf(r);
    // With four rounds played all of them count, so the best score is their plain sum.
    EXPECT_EQ(t.bestScore, total);
    EXPECT_EQ(t.rank, 1);
    ASSERT_EQ(t.topRank.size(), 1u);
    EXPECT_EQ(t.topRank[0].bestScore, total);

    // The refusal before the purchase shows that the round played later comes from the receipt.
    EXPECT_EQ(Send(api::StartTournament(p.ctx, Plan().roomId, 1), p).Status(),
              static_cast<int>(Code::LimitReached));

    // One more round, bought in the store.
    OrderedJson receipt = SignedReceipt(storeKey, {"GPA.7000-1", ShopRules::kTournamentProduct});
    Reply bought = Send(
        api::TournamentCashPurchase(p.ctx, ShopRules::kTournamentProduct, t.tournamentId, receipt),
        p);
    ASSERT_TRUE(bought.Ok()) << bought.text;
    // The same receipt again is answered OK, as a repeat by the client should be, but grants
    // nothing more. That shows only later, when a second extra round is refused.
    ASSERT_TRUE(Send(api::TournamentCashPurchase(p.ctx, ShopRules::kTournamentProduct,
                                                 t.tournamentId, receipt),
                     p)
                    .Ok());
    t = Data(p, data);
    // Four rounds were played, yet the list carries three.
    EXPECT_EQ(t.record.size(), 3u) << "a box is left open for the bought round";

    // Higher than each earlier round in coins, daubs and bingos, so it must come first in the
    // sorted list.
    api::RoundReport best = Report(4, 3, 96, 600);
    ASSERT_TRUE(Play(p, best, t.tournamentId).Ok());
    EXPECT_EQ(Send(api::StartTournament(p.ctx, Plan().roomId, 1), p).Status(),
              static_cast<int>(Code::LimitReached))
        << "the repeated receipt bought nothing";
    t = Data(p, data);
    ASSERT_EQ(t.bestRecord.size(), 4u);
    EXPECT_EQ(t.bestRecord[0].score, ScoreOf(best));
    // The four earlier rounds, minus the first, plus the new one.
    EXPECT_EQ(t.bestScore, total - ScoreOf(rounds[0]) + ScoreOf(best))
        << "the weakest round dropped out";
    for (size_t i = 1; i < t.bestRecord.size(); ++i)
        EXPECT_GE(t.bestRecord[i - 1].score, t.bestRecord[i].score);
}

// The first group is sent with no round open and must leave the account untouched. The second has
// a started round, so those reports are refused for what they say.
TEST_P(TournamentTest, RoundsOutsideTheirTournamentOrRoomAreRefused) {
    Player p = Ready("stray");
    AccountRow before = Account(p.Id());
    api::RoundReport r = Report(1, 0, 10, 10);
    struct Case {
        const char* what;
        api::ApiRequest request;
        Code code;
    } cases[] = {
        {"classic room as a tournament", api::StartTournament(p.ctx, 10010, 1), Code::NotFound},
        {"tournament room as a classic round", api::StartGame(p.ctx, Plan().roomId, 1, 0),
         Code::NotFound},
        {"too many cards", api::StartTournament(p.ctx, Plan().roomId, TRoom().cardCountMax + 1),
         Code::BadRequest},
        {"report without a started round", api::FinishTournament(p.ctx, r, Plan().firstId),
         Code::Conflict},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(c.request, p).Status(), static_cast<int>(c.code)) << c.what;
    EXPECT_EQ(Account(p.Id()), before);

    ASSERT_TRUE(Send(api::StartTournament(p.ctx, Plan().roomId, 1), p).Ok());
    // The round is open, but the report names the following tournament.
    EXPECT_EQ(Send(api::FinishTournament(p.ctx, r, Plan().firstId + 1), p).Status(),
              static_cast<int>(Code::Conflict));
    EXPECT_EQ(Send(api::FinishGame(p.ctx, r), p).Status(), static_cast<int>(Code::NotFound));
    // Names the right room and tournament and the right number of cards; what remains to refuse is
    // 100000 coins from one card without a bingo.
    api::RoundReport greedy = Report(1, 0, 10, 100000);
    EXPECT_EQ(Send(api::FinishTournament(p.ctx, greedy, Plan().firstId), p).Status(),
              static_cast<int>(Code::BadRequest));
}

// Follows one tournament from play to payment by moving the clock: first running, then ended but
// not settled, then settled with the next one open.
TEST_P(TournamentTest, RankingsPageByFiftyAndRewardsArePaidOnceAfterTheTournament) {
    const int id = Plan().firstId;
    Seed(id, 120, 10);  // best scores 10 … 1200
    Player champion = Ready("champion");
    api::RoundReport win = Report(4, 1, 60, 200);
    // The champion has to beat the best seeded score, 1200, for the checks on rank 1 to hold. This
    // stops the test if the plan's weights no longer allow it.
    ASSERT_GT(ScoreOf(win), 1200);
    ASSERT_TRUE(Play(champion, win, id).Ok());
    Player idle = Ready("idle");
    // Has an entry but no score, so it must be left out of the ranking and get no reward.
    ASSERT_TRUE(
        Send(api::StartTournament(idle.ctx, Plan().roomId, 1), idle).Ok());  // never reported

    std::vector<TournamentUserModel> rows;
    // 120 seeded players and the champion make 121 rows: pages of 50, 50 and 21. No session token
    // is sent, so the world ranking must answer without a login.
    for (int begin : {0, 50, 100}) {
        Reply r = Send(api::GetWorldRank(api::RequestContext{}, id, begin), "");
        ASSERT_TRUE(r.Ok()) << r.text;
        auto page = api::ReadWorldRank(r.answer);
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->rankMax, 121);
        EXPECT_EQ(page->rankUsers.size(), begin < 100 ? 50u : 21u) << begin;
        rows.insert(rows.end(), page->rankUsers.begin(), page->rankUsers.end());
    }
    ASSERT_EQ(rows.size(), 121u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Ranks start at 1 and run on across pages: the first row of the second page has rank 51.
        EXPECT_EQ(rows[i].rank, int(i) + 1);
        if (i > 0) {
            // Strictly greater, since no two scores here are equal.
            EXPECT_GT(rows[i - 1].bestScore, rows[i].bestScore);
        }
    }
    EXPECT_EQ(rows[0].bestScore, ScoreOf(win));
    EXPECT_EQ(rows[1].bestScore, 1200);
    // A start beyond the last row gives an empty page, not an error; a tournament that has not
    // begun is NotFound.
    auto beyond =
        api::ReadWorldRank(Send(api::GetWorldRank(api::RequestContext{}, id, 150), "").answer);
    ASSERT_TRUE(beyond.has_value());
    EXPECT_TRUE(beyond->rankUsers.empty());
    EXPECT_EQ(Send(api::GetWorldRank(api::RequestContext{}, id + 1, 0), "").Status(),
              static_cast<int>(Code::NotFound));

    GameData data;
    // Ended, being calculated: no rounds, no rewards yet.
    clock.Set(Plan().EndOf(id));
    // The clock stands exactly at the end, so the end itself no longer belongs to the playing
    // time.
    EXPECT_EQ(Send(api::StartTournament(champion.ctx, Plan().roomId, 1), champion).Status(),
              static_cast<int>(Code::Conflict));
    // While the result is being calculated the ended tournament is still the current one.
    EXPECT_EQ(Data(champion, data).tournamentId, id);
    EXPECT_FALSE(data.tournamentUserReward.has_value());
    // An extra round cannot be played now: refused, so the store keeps it pending.
    OrderedJson late = SignedReceipt(storeKey, {"GPA.7100-1", ShopRules::kTournamentProduct});
    EXPECT_EQ(
        Send(api::TournamentCashPurchase(champion.ctx, ShopRules::kTournamentProduct, id, late),
             champion)
            .Status(),
        static_cast<int>(Code::Conflict));
    // No ledger row for the order means the refusal did not use the receipt up.
    EXPECT_FALSE(LedgerHas("cash:GPA.7100-1"));

    clock.Set(Plan().SettledAt(id));
    TournamentModel next = Data(champion, data);
    // From the moment of settling, the same request shows the next tournament, with no rounds,
    // together with the reward for the last one.
    EXPECT_EQ(next.tournamentId, id + 1);
    EXPECT_TRUE(next.record.empty());
    ASSERT_TRUE(data.tournamentUserReward.has_value());
    // A copy, because the later calls to Data overwrite the reward in `data`.
    const TournamentRewardModel reward = *data.tournamentUserReward;
    const TournamentReward* expected = Plan().RewardFor(1);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(reward.rank, 1);
    EXPECT_EQ(reward.ticket, expected->ticket);
    EXPECT_EQ(reward.coin, expected->coin);
    EXPECT_EQ(reward.chest > 0, expected->HasChest());
    // Asking again shows the same reward, not a second one.
    Data(champion, data);
    ASSERT_TRUE(data.tournamentUserReward.has_value());
    // The same id shows that the reward was stored once and not made anew for each request.
    EXPECT_EQ(data.tournamentUserReward->id, reward.id);

    Player other = Ready("other");
    // Another player's reward is answered like one that does not exist, unlike the Conflict its
    // owner gets for collecting twice.
    EXPECT_EQ(Send(api::CollectTournamentReward(other.ctx, reward.id), other).Status(),
              static_cast<int>(Code::NotFound));
    AccountRow before = Account(champion.Id());
    Reply paid = Send(api::CollectTournamentReward(champion.ctx, reward.id), champion);
    ASSERT_TRUE(paid.Ok()) << paid.text;
    api::TournamentRewardOutcome outcome = api::ApplyTournamentReward(paid.answer, data);
    ASSERT_TRUE(outcome.userReplaced);
    AccountRow after = Account(champion.Id());
    EXPECT_EQ(after.wallet.ticket - before.wallet.ticket, expected->ticket);
    EXPECT_EQ(after.wallet.coin - before.wallet.coin, expected->coin);
    // The client gets a chest item exactly when the plan's reward for this rank has a chest.
    ASSERT_EQ(outcome.chestItem.has_value(), expected->HasChest());
    // Compares each power item, so one credited to the wrong slot shows up too.
    for (int i = 0; i < kPowerItemCount; ++i)
        EXPECT_EQ(after.wallet.items[i] - before.wallet.items[i], expected->chest[i])
            << kPowerItemFields[i];
    if (outcome.chestItem) {
        EXPECT_EQ(outcome.chestItem->itemBomb, expected->chest[int(PowerItem::Bomb)]);
    }

    // The second attempt is refused, the account row stays equal as a whole, and the reward is no
    // longer offered.
    EXPECT_EQ(Send(api::CollectTournamentReward(champion.ctx, reward.id), champion).Status(),
              static_cast<int>(Code::Conflict));
    EXPECT_EQ(Account(champion.Id()), after);
    Data(champion, data);
    EXPECT_FALSE(data.tournamentUserReward.has_value());
    Data(idle, data);
    EXPECT_FALSE(data.tournamentUserReward.has_value()) << "an unscored entry is not ranked";

    // The previous tournament's ranking stays readable.
    auto previous =
        api::ReadWorldRank(Send(api::GetWorldRank(api::RequestContext{}, id, 0), "").answer);
    ASSERT_TRUE(previous.has_value());
    // Still 121: settling and paying removed no row.
    EXPECT_EQ(previous->rankMax, 121);
}

// Guests and Facebook players score in the same tournament; only the latter may appear among
// friends.
TEST_P(TournamentTest, TheFriendsRankingHoldsOnlySocialAccounts) {
    const int id = Plan().firstId;
    Seed(id, 3, 10);  // guests
    std::vector<Player> social;
    // Ready logs in by device alone, so these players are raised by hand. Tickets are left as the
    // login gave them, which has to cover one card.
    for (int i = 0; i < 2; ++i) {
        Reply login = LoginFacebook("phone-" + std::to_string(i), "fb-" + std::to_string(i));
        ASSERT_TRUE(login.Ok()) << login.text;
        Player p;
        p.userId = login.User().userId;
        p.token = login.answer.Read<std::string>("sessionToken").value_or("");
        p.ctx = Device("phone-" + std::to_string(i));
        p.ctx.userId = p.userId;
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(p.Id());
            if (!a.ok()) return a.status();
            (*a)->exp = app->Content().ExpMin(TRoom().openLevel);
            (*a)->level = TRoom().openLevel;
            return tx.SaveAccount(**a);
        });
        ASSERT_TRUE(s.ok());
        // The daubs are the only difference: 10 for fb-0 and 11 for fb-1, which puts fb-1 first in
        // the ranking.
        ASSERT_TRUE(Play(p, Report(1, 0, 10 + i, 0), id).Ok());
        social.push_back(p);
    }
    auto page =
        api::ReadFriendsRank(Send(api::GetFriendsRank(social[0].ctx, id, 0), social[0]).answer);
    ASSERT_TRUE(page.has_value());
    // Five accounts have scores, three of them seeded guests that must be left out.
    ASSERT_EQ(page->rankUsers.size(), 2u);
    EXPECT_EQ(page->rankUsers[0].facebookId, "fb-1");
    EXPECT_EQ(page->rankUsers[1].facebookId, "fb-0");

    Player guest = Ready("guest");
    auto none = api::ReadFriendsRank(Send(api::GetFriendsRank(guest.ctx, id, 0), guest).answer);
    ASSERT_TRUE(none.has_value());
    // A guest gets a valid page without rows, not a refusal.
    EXPECT_TRUE(none->rankUsers.empty());
}

// The development command that ends a tournament on a running server.
TEST_P(TournamentTest, TheDevelopmentCommandEndsTheTournamentSettlesItAndStartsTheNext) {
    const int id = Plan().firstId;
    // An hour after the start, so the tournament is ended by the command and not by its schedule.
    clock.Set(Plan().StartOf(id) + 3600);
    Player p = Ready("hurried");
    ASSERT_TRUE(Play(p, Report(2, 1, 40, 150), id).Ok());
    Player late = Ready("late");
    // Leaves a round open across the end, to be reported too late further down.
    ASSERT_TRUE(Send(api::StartTournament(late.ctx, Plan().roomId, 1), late).Ok());
    // With `pause` the command only ends the playing time; without it the tournament is also
    // settled and the next one begins. It can be sent with or without a pause before it.
    auto end = [&](bool pause) {
        api::ApiRequest r{"/Dev/endTournament"};
        if (pause) r.body["pause"] = 1;
        return Send(r, "");
    };

    // First only the calculating pause: no new rounds, started ones may report.
    Reply paused = end(true);
    ASSERT_TRUE(paused.Ok()) << paused.text;
    EXPECT_EQ(paused.body["endedTournamentId"], id);
    // Both ids are the same, because the next tournament has not begun.
    EXPECT_EQ(paused.body["tournamentId"], id);
    GameData data;
    TournamentModel t = Data(p, data);
    EXPECT_EQ(t.tournamentId, id);
    EXPECT_LE(t.endTime.time_since_epoch() / std::chrono::seconds(1), clock.Now())
        << "the client's timer shows it ended";
    EXPECT_EQ(Send(api::StartTournament(p.ctx, Plan().roomId, 1), p).Status(),
              static_cast<int>(Code::Conflict));
    EXPECT_EQ(end(true).Status(), static_cast<int>(Code::Conflict)) << "already in the pause";

    // Sent during the pause, it finishes the tournament already ended instead of ending another
    // one: the ended id is still the first.
    Reply next = end(false);
    ASSERT_TRUE(next.Ok()) << next.text;
    EXPECT_EQ(next.body["endedTournamentId"], id);
    EXPECT_EQ(next.body["tournamentId"], id + 1);
    // The round started before the end and reported after the pause is refused
    // and credits nothing.
    AccountRow before = Account(late.Id());
    EXPECT_EQ(Send(api::FinishTournament(late.ctx, Report(1, 0, 10, 10), id), late).Status(),
              static_cast<int>(Code::Conflict));
    EXPECT_EQ(Account(late.Id()), before);

    t = Data(p, data);
    EXPECT_EQ(t.tournamentId, id + 1);
    EXPECT_TRUE(t.record.empty());
    // The new tournament begins at the moment of the command and runs its full length from there,
    // not from the date the old schedule had for it.
    EXPECT_EQ(t.startTime.time_since_epoch() / std::chrono::seconds(1), clock.Now());
    EXPECT_EQ(t.endTime.time_since_epoch() / std::chrono::seconds(1),
              clock.Now() + Plan().lengthSeconds);
    ASSERT_TRUE(data.tournamentUserReward.has_value());
    // Rank 1, as the other player's round was not scored.
    EXPECT_EQ(data.tournamentUserReward->rank, 1);
    ASSERT_TRUE(Send(api::StartTournament(p.ctx, Plan().roomId, 1), p).Ok())
        << "the next tournament is open";

    // The schedule goes on from the new start: the next end comes a length later.
    clock.Advance(Plan().lengthSeconds);
    // Exactly one length after the new start, so again the first moment at which playing is
    // closed.
    EXPECT_EQ(Send(api::StartTournament(late.ctx, Plan().roomId, 1), late).Status(),
              static_cast<int>(Code::Conflict));
}

// The same fixture with the development switch off. The base version of Adjust has to run first,
// since it makes and installs the store key.
class TournamentProductionTest : public TournamentTest {
  protected:
    void Adjust(ServerOptions& o) override {
        TournamentTest::Adjust(o);
        o.dev = false;
    }
};

TEST_P(TournamentProductionTest, OnlyADevelopmentServerEndsATournament) {
    Reply r = Send(api::ApiRequest{"/Dev/endTournament"}, "");
    EXPECT_FALSE(r.Ok()) << r.text;
    Player p = Ready("steady");
    // The command was refused and also had no effect: the tournament still takes rounds.
    EXPECT_TRUE(Send(api::StartTournament(p.ctx, Plan().roomId, 1), p).Ok());
}

QUILL_ON_BOTH_BACKENDS(TournamentTest);
// Needs its own line although it derives from TournamentTest: googletest does not hand a base
// fixture's tests down, so only the test written for this class runs here.
QUILL_ON_BOTH_BACKENDS(TournamentProductionTest);

}  // namespace
}  // namespace quill::server::test
