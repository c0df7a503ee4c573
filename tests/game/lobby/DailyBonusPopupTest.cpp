/*
 * Checks the daily ticket bonus from its arithmetic to the popup that pays it out. The fixture
 * stocks the shared game data, and Open creates the popup over the scene layer and counts its
 * closings. A collect test queues a server answer, presses the button, and runs a frame so that
 * the answer arrives, then looks at the player, the timers, the button and the close count. An
 * answer therefore has to be queued before that frame, or the request fails. The popup closes on
 * an accepted collect or a refusal, but stays open for another try when the answer is missing or
 * unusable.
 */
#include <gtest/gtest.h>

#include "LobbyTestKit.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "game/lobby/DailyBonusPopup.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using lobbytest::In;
using lobbytest::LobbyFixture;

// The level part is the base plus one for each full ten levels, and the collection part is
// complete rooms times the multiplier. Base 5 at level 23 gives 5 + 2 = 7, three rooms at 2 give
// 6, and the total is 13. Levels 9 and 10 sit on either side of the first step.
TEST(DailyBonusAmounts, LevelPartGrowsEveryTenLevelsAndCollectionsAddTheirMultiplier) {
    struct Case {
        int base, level, complete, multiplier;
        int levelPart, collectionPart, total;
    };
    const Case cases[] = {
        {5, 9, 0, 2, 5, 0, 5},
        {5, 23, 3, 2, 7, 6, 13},
        {5, 10, 0, 2, 6, 0, 6},
        {1000, 0, 1, 10, 1000, 10, 1010},
    };
    for (const Case& c : cases) {
        const auto a = DailyBonusPopup::Compute(c.base, c.level, c.complete, c.multiplier);
        EXPECT_EQ(a.level, c.levelPart);
        EXPECT_EQ(a.collection, c.collectionPart);
        EXPECT_EQ(a.total, c.total);
    }
    EXPECT_EQ(DailyBonusPopup::AmountText(1010), "x 1,010");
}

class DailyBonusPopupTest : public ::testing::Test, protected LobbyFixture {
  protected:
    // The top bar's template must be registered before it is instantiated, and the bar has to be
    // there for the tickets to fly into. Three full rooms and one empty one make the complete
    // count 3, so with level 23 the popup shows 7, 6 and 13.
    DailyBonusPopupTest() {
        RegisterUserDisplayTemplate(world.GetTemplates());
        world.GetTemplates().Instantiate(PrefabPool::USER_DISPLAY, world.SceneLayer());
        Data().serverConfig.dailyBonusDefault = 5;
        Data().serverConfig.collectionBonusMultiplier = 2;
        Data().user.level = 23;
        for (int id : {10010, 10020, 10030})
            Data().userCollection.themes[id] = std::vector<int>(16, 1);
        Data().userCollection.themes[10040] = std::vector<int>(16, 0);
    }
    // Keeps the newest popup in the member that the tests and CollectEnabled read, so a second
    // Open replaces the pointer. The close count carries over and has to be reset by the test.
    DailyBonusPopup& Open() {
        popup =
            TarnPopup::Create<DailyBonusPopup>(PrefabPool::POPUP_DAILY_BONUS, world.SceneLayer());
        popup->onClose = [this] { ++closed; };
        Frame();
        return *popup;
    }
    bool CollectEnabled() {
        return popup->btnCollect->GetComponent<engine::Button>()->Interactable();
    }

    DailyBonusPopup* popup = nullptr;
    int closed = 0;
};

TEST_F(DailyBonusPopupTest, ShowsTheLevelCollectionAndTotalTickets) {
    Open();
    EXPECT_EQ(parts::GetText(popup->txtLevelBonus), "x 7");
    EXPECT_EQ(parts::GetText(popup->txtCollectionBonus), "x 6");
    EXPECT_EQ(parts::GetText(popup->txtTotalTicket), "x 13");
}

// The amounts are written inside the pills drawn on the panel's art, not
// above them. The pills as the art draws them, measured from the 700 x 500
// panel's middle (y up); the total's from the right of its ticket.
TEST_F(DailyBonusPopupTest, EachAmountSitsInsideItsPill) {
    Open();
    RunFor(1.0);
    struct Case {
        const char* what;
        engine::Node* label;
        engine::Rect pill;
    };
    const Case cases[] = {
        {"level", popup->txtLevelBonus, {120, -18, 176, 40}},
        {"collection", popup->txtCollectionBonus, {120, -88, 176, 40}},
        {"total", popup->txtTotalTicket, {6, -176, 190, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // LocalToParent maps into the direct parent's space, while the pills are measured from the
        // panel's middle. The comparison holds only if that parent is the panel, so this is
        // asserted first. The level pill, for example, spans x 120 to 296 and y -18 to 22.
        ASSERT_EQ(c.label->Parent(), popup->anim);
        const engine::Rect r = c.label->LocalRect();
        const engine::Vec2 lo = c.label->LocalToParent().Apply({r.x, r.y});
        const engine::Vec2 hi = c.label->LocalToParent().Apply({r.MaxX(), r.MaxY()});
        EXPECT_GE(lo.x, c.pill.x);
        EXPECT_GE(lo.y, c.pill.y);
        EXPECT_LE(hi.x, c.pill.MaxX());
        EXPECT_LE(hi.y, c.pill.MaxY());
    }
}

TEST_F(DailyBonusPopupTest, TheTotalOnTheGoldPillIsInDarkInk) {
    Open();
    const engine::Color ink = popup->txtTotalTicket->GetColor();
    // A sum below 1.5 over three channels means they average under one half.
    EXPECT_LT(ink.r + ink.g + ink.b, 1.5f);
}

TEST_F(DailyBonusPopupTest, ACollectTheServerAcceptsReplacesThePlayerAndClosesThePopup) {
    Open();
    // The next bonus is a day ahead. The check against 80000 seconds leaves room for time passing
    // during the test.
    const DateTime next = In(86400);
    Answer(
        "/User/collectDailyLevelBonus",
        R"({"result":{"status":0},"user":{"userId":"42","level":23,"ticket":63},"bonusTime":{"levelBonusTime":")" +
            FormatDateTime(next) + R"("}})");
    popup->OnClickCollect();
    // The button locks within the click, before the answer is delivered by the next frame.
    EXPECT_FALSE(CollectEnabled());
    Frame();
    EXPECT_EQ(Data().user.ticket, 63);
    EXPECT_GT(Data().bonusTime.LevelBonusTimeLeft(), 80000);
    RunFor(0.5);
    EXPECT_EQ(closed, 1);
    // The tickets fly from the popup into the bar, which then counts and pulses.
    EXPECT_EQ(RunUntilEarnAnimation(1), "EarnTicket");
    EXPECT_EQ(SentCount("/User/collectDailyLevelBonus"), 1);
}

TEST_F(DailyBonusPopupTest, AnyFailureGivesTheButtonBackAndKeepsThePopupOpen) {
    struct Case {
        std::string body;
        long status;
        bool bonusTimeMoves;
    };
    const Case cases[] = {
        {"", 0, false},  // no answer at all
        {"not json", 200, false},
        {R"({"user":{"ticket":99}})", 200, false},
        // OK without a player: the timers still move, the popup stays.
        {R"({"result":{"status":0},"bonusTime":{"levelBonusTime":"2999-01-01T00:00:00Z"}})", 200,
         true},
    };
    // One popup goes through all the cases, so each failure must leave it fit for another collect.
    Open();
    for (const Case& c : cases) {
        // Sets the timer back to now, so time left afterwards can only come from this case's
        // answer. Clearing the answers makes the status 0 case a request that gets no reply.
        Data().bonusTime.levelBonusTime = In(0);
        http.answers.clear();
        if (c.status) Answer("/User/collectDailyLevelBonus", c.body, c.status);
        popup->OnClickCollect();
        Frame();
        EXPECT_TRUE(CollectEnabled()) << c.body;
        EXPECT_NE(Data().user.ticket, 99);
        EXPECT_EQ(Data().bonusTime.LevelBonusTimeLeft() > 0, c.bonusTimeMoves) << c.body;
        RunFor(0.5);
        EXPECT_EQ(closed, 0);
    }
}

TEST_F(DailyBonusPopupTest, ARefusalClosesThePopupWithTheServersTimers) {
    struct Case {
        std::string members;
        bool timersMove;
    };
    const Case cases[] = {
        // Collected on another device: the server's moment comes along.
        {R"(,"bonusTime":{"levelBonusTime":"2999-01-01T00:00:00Z"},"user":{"ticket":99})", true},
        // A refusal without data still ends the popup.
        {"", false},
    };
    for (const Case& c : cases) {
        closed = 0;
        Data().bonusTime.levelBonusTime = In(0);
        // Opened anew in each pass because a refusal closes it. The members are spliced in after
        // the result, which is why the first case starts with a comma.
        Open();
        Answer("/User/collectDailyLevelBonus", R"({"result":{"status":7})" + c.members + "}");
        popup->OnClickCollect();
        Frame();
        EXPECT_NE(Data().user.ticket, 99) << "a refusal pays nothing";
        EXPECT_EQ(Data().bonusTime.LevelBonusTimeLeft() > 0, c.timersMove) << c.members;
        RunFor(0.5);
        EXPECT_EQ(closed, 1) << c.members;
    }
}

TEST_F(DailyBonusPopupTest, TheBackKeyClosesItUnlessACollectIsOnItsWay) {
    Open();
    // No frame runs between the click and the back key, so the request is still pending and the
    // key must be ignored.
    popup->OnClickCollect();  // no answer yet
    TarnPopup::BackButtonPressed();
    RunFor(0.5);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(Top<DailyBonusPopup>(), popup);
    Frame();  // the request failed; the player gives up
    TarnPopup::BackButtonPressed();
    RunFor(0.5);
    EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace quill
