// Daily level bonus, wheel, calendar and rewarded video: paid once per period
// on the server's clock.
#include <thread>

#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Adds direct edits of stored accounts and the test clock's time in the form the game's timers
// take.
class BonusTest : public ServerTest {
  protected:
    // Loads, changes and saves the row in one transaction, so the callback can also write other
    // records through tx. The row is saved after the callback returns. A failed assertion leaves
    // only this helper, not the test that called it.
    void Edit(int64_t id, const std::function<void(StoreTx&, AccountRow&)>& change) {
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(id);
            if (!a.ok()) return a.status();
            change(tx, **a);
            return tx.SaveAccount(**a);
        });
        ASSERT_TRUE(s.ok()) << s.message();
    }
    DateTime Now() const { return DateTime{std::chrono::seconds(clock.Now())}; }
};

// Walks up to the due moment: refused at once, refused again at period - 1, and paid one second
// later.
TEST_P(BonusTest, DailyLevelBonusPaysOncePerPeriod) {
    Player p = Login("level");
    AccountRow before = Account(p.Id());
    const GameContent& c = app->Content();
    Reply r = Send(api::CollectDailyLevelBonus(p.ctx), p);
    ASSERT_TRUE(r.Ok()) << r.text;
    GameData data;
    ASSERT_TRUE(api::ApplyUserAnswer(r.answer, data).userReplaced);
    // A new account is level 1 with no collections, so the level part is 1 / 10 = 0 and the
    // default is all it gets.
    EXPECT_EQ(data.user.ticket, before.wallet.ticket + c.config.dailyBonusDefault);
    EXPECT_DOUBLE_EQ(data.bonusTime.LevelBonusTimeLeft(Now()), double(c.levelBonusPeriod));

    // Taken after the payment, so that comparing it with the row after both early tries shows they
    // changed nothing.
    AccountRow paid = Account(p.Id());
    Reply early = Send(api::CollectDailyLevelBonus(p.ctx), p);
    EXPECT_EQ(early.Status(), static_cast<int>(Code::NotDue));
    clock.Advance(c.levelBonusPeriod - 1);
    EXPECT_EQ(Send(api::CollectDailyLevelBonus(p.ctx), p).Status(), static_cast<int>(Code::NotDue));
    EXPECT_EQ(Account(p.Id()), paid);
    clock.Advance(1);
    EXPECT_TRUE(Send(api::CollectDailyLevelBonus(p.ctx), p).Ok()) << "due exactly at its moment";
}

// Both requests may find the bonus due; the server has to let one of them through and refuse the
// other.
TEST_P(BonusTest, TwoCollectsAtOncePayOnce) {
    Player p = Login("eager");
    int64_t before = Account(p.Id()).wallet.ticket;
    Reply a, b;
    // Each thread writes its own reply, and the replies are read only after both joins.
    std::thread t1([&] { a = Send(api::CollectDailyLevelBonus(p.ctx), p); });
    std::thread t2([&] { b = Send(api::CollectDailyLevelBonus(p.ctx), p); });
    t1.join();
    t2.join();
    // Differing results mean exactly one succeeded; the ticket balance then confirms a single
    // payment.
    EXPECT_NE(a.Ok(), b.Ok()) << a.text << " / " << b.text;
    EXPECT_EQ(Account(p.Id()).wallet.ticket, before + app->Content().config.dailyBonusDefault);
}

// The bonus is the default, plus one ticket per ten full levels, plus a fixed amount per complete
// collection. Here that is 23 / 10 = 2 for the level and three times the multiplier for rooms
// 10010 to 10030.
TEST_P(BonusTest, DailyLevelBonusGrowsWithLevelAndCompleteCollections) {
    Player p = Login("veteran");
    const GameContent& c = app->Content();
    Edit(p.Id(), [&](StoreTx& tx, AccountRow& a) {
        // Experience and level are set together so that the stored row stays consistent.
        a.exp = c.ExpMin(23);
        a.level = 23;
        for (int room : {10010, 10020, 10030})
            for (int piece = 0; piece < 16; ++piece)
                ASSERT_TRUE(tx.SetCollectionPiece(a.id, room, piece).ok());
        // An incomplete collection does not count.
        ASSERT_TRUE(tx.SetCollectionPiece(a.id, 10040, 0).ok());
    });
    int64_t before = Account(p.Id()).wallet.ticket;
    ASSERT_TRUE(Send(api::CollectDailyLevelBonus(p.ctx), p).Ok());
    EXPECT_EQ(Account(p.Id()).wallet.ticket, before + c.config.dailyBonusDefault + 23 / 10 +
                                                 3 * c.config.collectionBonusMultiplier);
}

TEST_P(BonusTest, WheelCreditsTheDrawnSliceOncePerPeriod) {
    Player p = Login("wheel");
    const GameContent& c = app->Content();
    AccountRow before = Account(p.Id());
    // The wheel has slices 0 to 7, so 8 is the first number out of range. It must not use up the
    // period, or the loop's first collect would fail.
    Reply bad = Send(api::CollectWheelBonus(p.ctx, 8), p);
    EXPECT_FALSE(bad.Ok()) << "slice 8 does not exist";
    EXPECT_EQ(Account(p.Id()), before);

    // Takes every slice in turn. The clock moves on a whole period at the end of each pass, which
    // makes the next collect due.
    for (int win = 0; win < 8; ++win) {
        AccountRow a = Account(p.Id());
        Reply r = Send(api::CollectWheelBonus(p.ctx, win), p);
        ASSERT_TRUE(r.Ok()) << win << ": " << r.text;
        AccountRow b = Account(p.Id());
        const Prize& slice = c.wheel[win];
        switch (slice.type) {
            case GoodsType::Coin:
                EXPECT_EQ(b.wallet.coin, a.wallet.coin + slice.value);
                break;
            case GoodsType::Ticket:
                EXPECT_EQ(b.wallet.ticket, a.wallet.ticket + slice.value);
                break;
            case GoodsType::Key:
                EXPECT_EQ(b.wallet.key, a.wallet.key + slice.value);
                break;
            case GoodsType::Power: {
                // The item's enum value is its index in the wallet's item array.
                int i = static_cast<int>(*slice.item);
                EXPECT_EQ(b.wallet.items[i], a.wallet.items[i] + slice.value);
                break;
            }
            default:
                ADD_FAILURE() << "slice " << win << " gives nothing";
        }
        // The clock has not moved since the payment, so the same slice is refused as not due.
        EXPECT_EQ(Send(api::CollectWheelBonus(p.ctx, win), p).Status(),
                  static_cast<int>(Code::NotDue));
        EXPECT_EQ(Account(p.Id()), b);
        clock.Advance(c.wheelPeriod);
    }
}

TEST_P(BonusTest, CalendarPaysTheCurrentDayAndTheMilestoneChests) {
    Player p = Login("calendar");
    const GameContent& c = app->Content();
    AccountRow start = Account(p.Id());
    // A new account stands at day 0. Its calendar is due, so asking for day 1 is a Conflict over
    // the day and not a matter of time.
    EXPECT_EQ(Send(api::CollectCalendarBonus(p.ctx, 1), p).Status(),
              static_cast<int>(Code::Conflict))
        << "only the account's current day";
    EXPECT_EQ(Account(p.Id()), start);

    // Works out a day's pay from the content alone, independently of the server. Days count from 0
    // and repeat weekly by day % 7, while chests are keyed from 1: day 7 takes weekly entry 0 and
    // chest 8, day 29 takes entry 1 and chest 30.
    auto expected = [&](int day) {
        Wallet w;
        auto add = [&](const Prize& prize) {
            if (prize.type == GoodsType::Coin) w.coin += prize.value;
            if (prize.type == GoodsType::Ticket) w.ticket += prize.value;
            if (prize.type == GoodsType::Key) w.key += prize.value;
            if (prize.type == GoodsType::Power)
                w.items[static_cast<int>(*prize.item)] += prize.value;
        };
        for (const Prize& prize : c.calendarWeekly[day % 7]) add(prize);
        auto chest = c.calendarMonthly.find(day % 30 + 1);
        if (chest != c.calendarMonthly.end())
            for (const Prize& prize : chest->second) add(prize);
        return w;
    };

    for (int day = 0; day < 30; ++day) {
        AccountRow a = Account(p.Id());
        Reply r = Send(api::CollectCalendarBonus(p.ctx, day), p);
        ASSERT_TRUE(r.Ok()) << "day " << day << ": " << r.text;
        AccountRow b = Account(p.Id());
        Wallet w = expected(day);
        EXPECT_EQ(b.wallet.coin - a.wallet.coin, w.coin) << "day " << day;
        EXPECT_EQ(b.wallet.ticket - a.wallet.ticket, w.ticket) << "day " << day;
        // Builds the expected item counts in place by adding the day's items to those held before
        // the collect.
        EXPECT_EQ(b.wallet.items,
                  [&] {
                      auto items = a.wallet.items;
                      for (int i = 0; i < 6; ++i) items[i] += w.items[i];
                      return items;
                  }())
            << "day " << day;
        EXPECT_EQ(b.calendarDay, day + 1);
        GameData data;
        api::ApplyUserAnswer(r.answer, data);
        EXPECT_EQ(data.bonusTime.calendarBonusDay, day + 1);
        EXPECT_TRUE(r.answer.Has("calendarBonus"));
        // Asks for the right next day, so the refusal can only be about time: NotDue, not
        // Conflict.
        EXPECT_EQ(Send(api::CollectCalendarBonus(p.ctx, day + 1), p).Status(),
                  static_cast<int>(Code::NotDue));
        clock.Advance(c.calendarPeriod);
    }
    // The milestone chests of days 8, 15, 22 and 30 were in there.
    EXPECT_EQ(expected(7).coin, c.calendarWeekly[0][0].value + c.calendarMonthly.at(8)[0].value);
}

TEST_P(BonusTest, ARefusedCollectCarriesTheTimersSoTheOtherDeviceCatchesUp) {
    // Two logins from one device give two sessions of one account, which stand in for two devices
    // with separate copies of the timers.
    Player first = Login("twin");
    Player second = Login("twin");
    ASSERT_EQ(first.userId, second.userId);
    const GameContent& c = app->Content();

    ASSERT_TRUE(Send(api::CollectDailyLevelBonus(first.ctx), first).Ok());
    ASSERT_TRUE(Send(api::CollectCalendarBonus(first.ctx, 0), first).Ok());
    AccountRow paid = Account(first.Id());

    struct Case {
        const char* what;
        Reply reply;
        int status;
    };
    // The requests are sent while this array is filled, in the order written and after the first
    // session has collected. The account is then at day 1, so asking for day 0 conflicts and day 1
    // is not due yet.
    const Case cases[] = {
        {"level bonus", Send(api::CollectDailyLevelBonus(second.ctx), second), int(Code::NotDue)},
        {"calendar day already taken", Send(api::CollectCalendarBonus(second.ctx, 0), second),
         int(Code::Conflict)},
        {"calendar not due", Send(api::CollectCalendarBonus(second.ctx, 1), second),
         int(Code::NotDue)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.reply.Status(), k.status) << k.what << ": " << k.reply.text;
        EXPECT_FALSE(k.reply.body.contains("user")) << k.what;
        GameData data;
        ASSERT_TRUE(api::ApplyBonusRefusal(k.reply.answer, data)) << k.what;
        // The clock has stood still since the payments, so a full period remains on both timers.
        EXPECT_DOUBLE_EQ(data.bonusTime.LevelBonusTimeLeft(Now()), double(c.levelBonusPeriod))
            << k.what;
        EXPECT_DOUBLE_EQ(data.bonusTime.CalendarBonusTimeLeft(Now()), double(c.calendarPeriod))
            << k.what;
        EXPECT_EQ(data.bonusTime.calendarBonusDay, 1) << k.what;
    }
    EXPECT_EQ(Account(first.Id()), paid) << "a refusal changes nothing";
    ASSERT_TRUE(cases[1].reply.body.contains("calendarBonus"));
    // The weekly list starts at the account's current day, so its first entry is day 1's prize and
    // not the one already taken.
    EXPECT_EQ(cases[1].reply.body["calendarBonus"]["weekly"][0]["value"],
              c.calendarWeekly[1][0].value);

    // Bad input is no refusal of a due bonus: nothing to catch up with.
    Reply bad = Send(api::CollectWheelBonus(second.ctx, 8), second);
    EXPECT_FALSE(bad.body.contains("bonusTime")) << bad.text;
}

// Each video up to the cap adds the same amount, so the balance after video i is the start plus (i
// + 1) times the ticket count.
TEST_P(BonusTest, RewardedVideoPaysUpToTheDailyCap) {
    Player p = Login("videos");
    const GameContent& c = app->Content();
    int64_t tickets = Account(p.Id()).wallet.ticket;
    for (int i = 0; i < c.rewardedVideoDailyCap; ++i) {
        Reply r = Send(api::RewardAdsComplete(p.ctx), p);
        ASSERT_TRUE(r.Ok()) << i;
        EXPECT_EQ(r.User().ticket, tickets + (i + 1) * c.config.videoAdsTicketCount);
    }
    AccountRow capped = Account(p.Id());
    EXPECT_EQ(Send(api::RewardAdsComplete(p.ctx), p).Status(),
              static_cast<int>(Code::LimitReached));
    EXPECT_EQ(Account(p.Id()), capped);
    // 86400 seconds is one full day, so the date changes whatever hour the test clock started at.
    clock.Advance(86400);
    EXPECT_TRUE(Send(api::RewardAdsComplete(p.ctx), p).Ok()) << "a new day, a new allowance";
}

QUILL_ON_BOTH_BACKENDS(BonusTest);

}  // namespace
}  // namespace quill::server::test
