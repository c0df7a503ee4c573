/*
 * Checks the daily calendar, in which the number of days collected decides the week day, the month
 * day, the progress bar and which chests are left. Open writes that number into the shared data
 * and then creates the popup. A collect sends it to the server, and the next frame delivers the
 * queued answer or fails the request. An accepted collect with a player plays a timed sequence
 * that ends in closing, with the chest popup in between on a chest day, so those tests step the
 * clock in order. A refusal closes at once, and a failed request gives the player another try.
 */
#include <gtest/gtest.h>

#include "LobbyTestKit.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "game/lobby/DailyCalendarItemPopup.h"
#include "game/lobby/DailyCalendarPopup.h"
#include "game/net/Indicator.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using lobbytest::LobbyFixture;

// The weekly prizes are fixed at 500 coins and a key; the argument sets how many monthly ones
// there are. Their values run 10, 20, 30, 40. At most four may be asked for, as kinds has four
// entries.
DailyCalendarModel Prizes(int monthly) {
    DailyCalendarModel m;
    m.weekly = {{0, 0, 500, ShopProductType::Coin}, {1, 0, 1, ShopProductType::Key}};
    const ShopProductType kinds[] = {ShopProductType::Ticket, ShopProductType::Power,
                                     ShopProductType::Coin, ShopProductType::Coin};
    for (int i = 0; i < monthly; ++i) m.monthly.push_back({i, 0, 10 * (i + 1), kinds[i]});
    return m;
}

class DailyCalendarPopupTest : public ::testing::Test, protected LobbyFixture {
  protected:
    DailyCalendarPopupTest() {
        RegisterUserDisplayTemplate(world.GetTemplates());
        world.GetTemplates().Instantiate(PrefabPool::USER_DISPLAY, world.SceneLayer());
        Data().dailyCalendarData = Prizes(2);
    }
    // The day is the count already collected, not today's number, and it is set before the popup
    // is created because the opening state is built from it.
    DailyCalendarPopup& Open(int calendarBonusDay) {
        Data().bonusTime.calendarBonusDay = calendarBonusDay;
        popup = TarnPopup::Create<DailyCalendarPopup>(PrefabPool::POPUP_DAILY_CALENDAR,
                                                      world.SceneLayer());
        popup->onClose = [this] { ++closed; };
        Frame();
        return *popup;
    }
    float Fill() { return popup->imgProgress->GetComponent<engine::Image>()->FillAmount(); }
    float HeadX() { return popup->rtProgressHead->Position().x; }
    // The members follow the result object directly, so they must be empty or begin with a comma.
    void AnswerCollect(const std::string& members) {
        Answer("/User/collectCalendarBonus", R"({"result":{"status":0})" + members + "}");
    }
    engine::Node* Effect(const char* name) { return world.SceneLayer().Find(name); }

    DailyCalendarPopup* popup = nullptr;
    int closed = 0;
};

TEST(DailyCalendarDays, TheWeekAndMonthDaysComeFromTheCollectedCount) {
    struct Case {
        int collected, week, month, chest;
    };
    // The week day is the count modulo 7 plus 1, and the month day the count modulo 30 plus 1.
    // After 29 days that is week day 2 and month day 30; after 30 the month starts again at 1
    // while the week goes on to 3. Month days 8, 15, 22 and 30 carry chests 0 to 3, and -1 means
    // no chest.
    const Case cases[] = {{0, 1, 1, -1},  {7, 1, 8, 0},   {14, 1, 15, 1},
                          {21, 1, 22, 2}, {29, 2, 30, 3}, {30, 3, 1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(DailyCalendarPopup::WeeklyDay(c.collected), c.week);
        EXPECT_EQ(DailyCalendarPopup::MonthlyDay(c.collected), c.month);
        EXPECT_EQ(DailyCalendarPopup::ChestIndex(c.month), c.chest);
    }
    // The head starts at -249 and moves about 16.87 to the right for each day collected.
    EXPECT_FLOAT_EQ(DailyCalendarPopup::HeadX(0), -249);
    EXPECT_NEAR(DailyCalendarPopup::HeadX(1), -232.13, 0.01);
}

TEST_F(DailyCalendarPopupTest, OpeningShowsTheBarUpToTodayAndOnlyTheChestsStillToCome) {
    struct Case {
        int collected;
        std::array<bool, 4> chests;
    };
    // A chest stays visible on its own day and goes once that day is collected. With 7 collected
    // today is day 8 and all four show; with 8 the first is gone. At 30 the month wraps and all
    // four are back.
    const Case cases[] = {{0, {true, true, true, true}},     {7, {true, true, true, true}},
                          {8, {false, true, true, true}},    {16, {false, false, true, true}},
                          {29, {false, false, false, true}}, {30, {true, true, true, true}}};
    for (const Case& c : cases) {
        Open(c.collected);
        const int month = DailyCalendarPopup::MonthlyDay(c.collected);
        // The bar shows the days collected, one less than today's month day: 16 collected makes
        // today day 17 and fills 16/30.
        EXPECT_NEAR(Fill(), (month - 1) / 30.0f, 1e-5);
        EXPECT_NEAR(HeadX(), DailyCalendarPopup::HeadX(month - 1), 1e-3);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(popup->giftBoxes[i]->ActiveSelf(), c.chests[i]) << c.collected << " " << i;
        EXPECT_EQ(
            popup->anim->CurrentState(0),
            "Reward Daily Open " + std::to_string(DailyCalendarPopup::WeeklyDay(c.collected)));
        RunFor(0.4);
        EXPECT_NEAR(popup->imgBlack->Alpha(), 0.72f, 1e-3);
        // Closed and given a frame before the next pass opens another calendar with a different
        // day.
        popup->Close();
        Frame();
    }
}

TEST_F(DailyCalendarPopupTest, CollectingAnOrdinaryDayFillsTheBarAnimatesThePrizesAndCloses) {
    Open(0);
    AnswerCollect(
        R"(,"user":{"userId":"42","coin":1500},"bonusTime":{"calendarBonusDay":1},"calendarBonus":{"weekly":[],"monthly":[]})");
    popup->OnClickCollect();
    // The request carries the count from before the collect, so a first collect sends day 0.
    EXPECT_NE(Sent("/User/collectCalendarBonus").find(R"("day":0)"), std::string::npos);
    EXPECT_TRUE(Indicator::Instance(world).IsActive());
    Frame();
    EXPECT_FALSE(Indicator::Instance(world).IsActive());
    EXPECT_EQ(Data().user.coin, 1500);
    EXPECT_EQ(Data().bonusTime.calendarBonusDay, 1);
    // The answer empties the shared prize list at once. The popup must therefore keep its own
    // prizes in bonusData, or the animation would have nothing left to show.
    EXPECT_TRUE(Data().dailyCalendarData->weekly.empty());
    // The popup goes on showing the prizes just collected.
    EXPECT_EQ(popup->bonusData->weekly.size(), 2u);
    EXPECT_EQ(popup->anim->CurrentState(0), "Reward Daily 1");
    // The steps follow one another: the first effect by 0.52 seconds, the closing state by 1.02,
    // the bar on its new day by 1.47. The popup is still open then and closes after the prizes
    // have flown.
    RunFor(0.52);
    EXPECT_EQ(host.Count("effect ChestKey +500ms"), 1);
    RunFor(0.5);
    EXPECT_EQ(host.Count("effect ChestCollection"), 1);
    EXPECT_EQ(popup->anim->CurrentState(0), "Reward Daily Close 1");
    RunFor(0.45);
    EXPECT_NEAR(Fill(), 1 / 30.0f, 1e-5);
    EXPECT_NEAR(HeadX(), -232.13, 0.01);
    EXPECT_EQ(closed, 0);
    // The weekly coin flies in and animates; the key gives no animation.
    EXPECT_EQ(RunUntilEarnAnimation(), "EarnCoin");
    EXPECT_EQ(UserDisplay::Instance(world).anim->CurrentState(0), "EarnCoin");
    EXPECT_EQ(UserDisplay::Instance(world).anim->CurrentState(3), "");
    RunFor(2.0);
    EXPECT_EQ(closed, 1);
}

TEST_F(DailyCalendarPopupTest, OneRequestAtATimeAndAFailureLetsThePlayerTryAgain) {
    Open(3);
    popup->OnClickCollect();
    // Sent before any frame has run, so the first request is still pending and this click must not
    // send a second.
    popup->OnClickCollect();
    EXPECT_EQ(SentCount("/User/collectCalendarBonus"), 1);
    Frame();  // no answer: the request failed
    EXPECT_FALSE(popup->isCollected);
    EXPECT_FALSE(Indicator::Instance(world).IsActive());
    // An OK answer without a player: timers apply, no animation, try again.
    AnswerCollect(R"(,"bonusTime":{"calendarBonusDay":4})");
    popup->OnClickCollect();
    Frame();
    EXPECT_FALSE(popup->isCollected);
    EXPECT_EQ(Data().bonusTime.calendarBonusDay, 4);
    // Still the opening state for week day 4, from the 3 days collected when it opened, though the
    // stored day has moved on to 4.
    EXPECT_EQ(popup->anim->CurrentState(0), "Reward Daily Open 4");
    popup->OnClickCollect();
    // One request from the first pair of clicks, one answered without a player, and this last one.
    EXPECT_EQ(SentCount("/User/collectCalendarBonus"), 3);
}

TEST_F(DailyCalendarPopupTest,
       OnAChestDayTheChestOpensThenItsPrizesShowAndClosingThemEndsTheCalendar) {
    // Seven days collected make today month day 8, the first chest day, so giftBoxes[0] is the
    // chest that opens.
    Open(7);
    AnswerCollect(R"(,"user":{"userId":"42"})");
    popup->OnClickCollect();
    Frame();
    RunFor(1.02);
    EXPECT_FALSE(popup->giftBoxes[0]->ActiveSelf());
    EXPECT_EQ(popup->anim->CurrentState(0), "Reward Daily Close 1 Gift");
    engine::Node* effect = Effect(PrefabPool::DAILY_CALENDAR_DAY_8);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetComponent<engine::Animator>()->CurrentState(0), "Day8 Open");
    EXPECT_EQ(host.Count("effect ItemDrop"), 1);
    // The drop is heard by 1.02 seconds and the chest popup follows about 3.22 later. This wait
    // ends just short of that moment, and the next 0.15 carries the clock past it.
    RunFor(3.1);
    EXPECT_EQ(Top<DailyCalendarItemPopup>(), nullptr);
    RunFor(0.15);
    auto* chest = Top<DailyCalendarItemPopup>();
    ASSERT_NE(chest, nullptr);
    EXPECT_NEAR(host.FirstAt("effect OpenChest") - host.FirstAt("effect ItemDrop"), 3.2166667,
                0.02);
    RunFor(2.0);
    EXPECT_EQ(Effect(PrefabPool::DAILY_CALENDAR_DAY_8), nullptr);
    // The back key cannot dismiss the chest popup either.
    TarnPopup::BackButtonPressed();
    EXPECT_EQ(Top<DailyCalendarItemPopup>(), chest);
    chest->OnClickCollect();
    EXPECT_EQ(chest->anim->CurrentState(0), "Gifts Disappear");
    // The chest popup's disappearing animation runs first. The calendar is still open after 0.45
    // seconds and has closed by 0.85.
    RunFor(0.45);
    EXPECT_EQ(closed, 0);
    RunFor(0.4);
    EXPECT_EQ(closed, 1);
}

TEST_F(DailyCalendarPopupTest, TheChestPopupCentresTwoPrizesAndStartsOneOrThreeAtTheLeft) {
    struct Case {
        int prizes;
        std::array<bool, 3> shown;
        std::array<const char*, 3> texts;
    };
    // There are three slots. Two prizes use the second and third and leave the first hidden, while
    // one or three fill from the first. Hidden slots also have empty texts.
    const Case cases[] = {{1, {true, false, false}, {"10", "", ""}},
                          {2, {false, true, true}, {"", "10", "20"}},
                          {3, {true, true, true}, {"10", "20", "30"}},
                          {0, {false, false, false}, {"", "", ""}},
                          // A fourth prize has no slot; the three shown are not disturbed.
                          {4, {true, true, true}, {"10", "20", "30"}}};
    for (const Case& c : cases) {
        auto* chest = TarnPopup::Create<DailyCalendarItemPopup>(
            PrefabPool::POPUP_DAILY_CALENDAR_ITEM, world.SceneLayer());
        chest->SetData(Prizes(c.prizes));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chest->gifts[i]->ActiveSelf(), c.shown[i]) << c.prizes << " " << i;
            EXPECT_EQ(parts::GetText(chest->txtValues[i]), c.texts[i]);
        }
        chest->Close();
        Frame();
    }
    auto* empty = TarnPopup::Create<DailyCalendarItemPopup>(PrefabPool::POPUP_DAILY_CALENDAR_ITEM,
                                                            world.SceneLayer());
    // Having no calendar data at all is treated like an empty prize list: every slot is hidden.
    empty->SetData(std::nullopt);
    for (auto* g : empty->gifts) EXPECT_FALSE(g->ActiveSelf());
}

TEST_F(DailyCalendarPopupTest, ARefusalClosesTheCalendarWithTheServersTimersAndPrizes) {
    Open(2);
    Answer("/User/collectCalendarBonus",
           R"({"result":{"status":5},"bonusTime":{"calendarBonusTime":"2999-01-01T00:00:00Z",)"
           R"("calendarBonusDay":3},"calendarBonus":{"weekly":[{"value":7,"type":2}]}})");
    // A refusal has no animation to wait for, so a single frame both delivers the answer and
    // closes the calendar. The day and prizes sent with it still replace the stored ones.
    popup->OnClickCollect();
    Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Data().bonusTime.calendarBonusDay, 3);
    EXPECT_GT(Data().bonusTime.CalendarBonusTimeLeft(), 0);
    ASSERT_TRUE(Data().dailyCalendarData);
    EXPECT_EQ(Data().dailyCalendarData->weekly.at(0).value, 7);
}

TEST_F(DailyCalendarPopupTest, TheBackKeyClosesTheCalendarOnlyWhileNothingIsCollected) {
    Open(2);
    popup->OnClickCollect();
    TarnPopup::BackButtonPressed();
    EXPECT_EQ(closed, 0) << "a collect is on its way";
    Frame();  // it failed
    TarnPopup::BackButtonPressed();
    EXPECT_EQ(closed, 1);

    // The second half needs a fresh calendar and count. Here the collect has been accepted and its
    // frame has run, so the back key is held off by the finished collect and not by a pending
    // request.
    closed = 0;
    Open(2);
    AnswerCollect(R"(,"user":{"userId":"42","coin":900})");
    popup->OnClickCollect();
    Frame();
    TarnPopup::BackButtonPressed();
    EXPECT_EQ(closed, 0) << "collected: its animation closes it";
    EXPECT_EQ(Top<DailyCalendarPopup>(), popup);
}

TEST_F(DailyCalendarPopupTest, TheWeekStripShowsTodaysAmountsFromTheData) {
    struct Case {
        std::vector<DailyWheelDataModel> weekly;
        std::string text;
    };
    const Case cases[] = {
        {{{0, 0, 1250, ShopProductType::Coin}}, "1,250"},
        {{{0, 0, 20, ShopProductType::Ticket}, {1, 0, 1, ShopProductType::Power}}, "20 + 1"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        DailyCalendarModel m;
        m.weekly = c.weekly;
        Data().dailyCalendarData = m;
        // Nine days collected give 9 modulo 7 plus 1, week day 3, so the label at index 2 is the
        // one expected to show.
        Open(9);  // week day 3
        for (int d = 1; d <= 7; ++d) {
            engine::Node* label = popup->txtWeeklyValues[d - 1];
            ASSERT_NE(label, nullptr);
            // Several prizes for the day are joined with a plus sign. With an empty list even
            // today's label is hidden.
            const bool today = d == 3 && !c.text.empty();
            EXPECT_EQ(label->ActiveSelf(), today) << "day " << d << " " << c.text;
            if (today) {
                EXPECT_EQ(parts::GetText(label), c.text);
            }
        }
        popup->Close();
    }
}

}  // namespace
}  // namespace quill
