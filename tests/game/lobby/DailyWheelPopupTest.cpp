/*
 * Checks the daily wheel popup from the roll that picks a prize to the closing of the popup,
 * against a fake host and canned server answers. Plain tests cover the static helpers that turn a
 * roll into a slice, a slice into a board angle and a prize into its text; the fixture tests drive
 * a live popup. A credited spin there runs in a fixed order: click, request carrying the chosen
 * slice, answer delivered by a later frame, new balance, turning board. The super spin has one
 * step more, since the test itself fires the host's purchase callback before the request goes out.
 */
#include <gtest/gtest.h>

#include "LobbyTestKit.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "game/lobby/DailyWheelPopup.h"
#include "game/net/Indicator.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/PopupParts.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

using lobbytest::In;
using lobbytest::LobbyFixture;

// The p values are running upper bounds out of 1000, not separate chances: slice 1 covers the
// rolls 300 to 549, a share of 250, and slice 7 only the last 20. They have to rise and end at
// 1000, or some rolls would find no slice. The order of the types also fixes the earn animations
// expected further down.
std::vector<DailyWheelDataModel> Wheel() {
    const int p[] = {300, 550, 700, 800, 880, 940, 980, 1000};
    const int value[] = {500, 5, 1, 2, 1000, 10, 3, 250};
    const ShopProductType type[] = {ShopProductType::Coin, ShopProductType::Ticket,
                                    ShopProductType::Key,  ShopProductType::Power,
                                    ShopProductType::Coin, ShopProductType::Ticket,
                                    ShopProductType::Key,  ShopProductType::Coin};
    std::vector<DailyWheelDataModel> wheel;
    for (int i = 0; i < 8; ++i) wheel.push_back({i, p[i], value[i], type[i]});
    return wheel;
}

// Bounds are exclusive: 299 is below 300 and wins slice 0, while 300 itself moves on to slice 1.
// The rolls 979 and 999 are the last ones of slices 6 and 7.
TEST(DailyWheelRoll, TheFirstSliceWhoseBoundExceedsTheRollWins) {
    const auto wheel = Wheel();
    const std::pair<int, int> cases[] = {{0, 0}, {299, 0}, {300, 1}, {549, 1}, {979, 6}, {999, 7}};
    for (auto [roll, slice] : cases)
        EXPECT_EQ(DailyWheelPopup::WinOfRoll(roll, wheel), slice) << roll;
    // With the last bound lowered to 990, a roll of 995 lies below none of the eight bounds, so
    // the answer is NO_WIN and not the nearest slice.
    auto short_ = wheel;
    short_.back().p = 990;
    EXPECT_EQ(DailyWheelPopup::WinOfRoll(995, short_), DailyWheelPopup::NO_WIN);
    // Four full turns make 1440 degrees and each of the eight slices takes 45, so the angle is
    // -1440 + 45 * slice: slice 7 gives -1440 + 315 = -1125. The index is not clamped to the
    // wheel, as 8 gives -1080.
    EXPECT_EQ(DailyWheelPopup::TurnDegrees(0), -1440);
    EXPECT_EQ(DailyWheelPopup::TurnDegrees(7), -1125);
    EXPECT_EQ(DailyWheelPopup::TurnDegrees(8), -1080);
}

// The user display stands in the scene before a popup opens, because the spin tests read its
// counters and animations. A test that leaves wheelBonusTime alone gets the super face; one that
// wants the free spin sets it to In(0) before Open().
class DailyWheelPopupTest : public ::testing::Test, protected LobbyFixture {
  protected:
    DailyWheelPopupTest() {
        RegisterUserDisplayTemplate(world.GetTemplates());
        world.GetTemplates().Instantiate(PrefabPool::USER_DISPLAY, world.SceneLayer());
        Data().dailyWheelData = Wheel();
    }
    // Each call replaces `popup`, while `closed` keeps adding up, so a test that opens several
    // popups resets the counter itself. The close callback is attached before the first frame
    // runs.
    DailyWheelPopup& Open() {
        popup =
            TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, world.SceneLayer());
        popup->onClose = [this] { ++closed; };
        Frame();
        return *popup;
    }
    bool Enabled(engine::Node* n) { return n->GetComponent<engine::Button>()->Interactable(); }
    // Parsing runs with exceptions off, so an empty or broken body yields a discarded value that
    // is no object. That case and a body without "win" both give -1, which no slice index can
    // equal.
    int SentWin(const std::string& path) {
        auto j = OrderedJson::parse(Sent(path), nullptr, false);
        return j.is_object() && j.contains("win") ? j["win"].get<int>() : -1;
    }
    std::string EarnState() {
        auto* anim = UserDisplay::Instance(world).anim;
        for (int layer = 0; layer < 4; ++layer) {
            if (!anim->CurrentState(layer).empty()) return anim->CurrentState(layer);
        }
        return "";
    }
    // A bare member without outer braces, meant to be spliced into an answer behind its result
    // object. The 777 coins make the server's balance easy to tell from one a test has set.
    static constexpr const char* USER = R"("user":{"userId":"42","level":10,"coin":777})";

    DailyWheelPopup* popup = nullptr;
    int closed = 0;
};

TEST_F(DailyWheelPopupTest, AReadyFreeSpinShowsTheFreeFaceWithItsValues) {
    Data().bonusTime.wheelBonusTime = In(0);
    Open();
    EXPECT_FALSE(popup->isSuper);
    EXPECT_TRUE(popup->normalSpin->ActiveSelf());
    EXPECT_FALSE(popup->superSpin->ActiveSelf());
    // Both faces are filled while the free spin is ready. Super values are ten times the slice, so
    // slice 4 reads 1000 and 10000, and slice 1 turns 5 into 50.
    EXPECT_EQ(parts::GetText(popup->txtNormalValues[4]), "1000");
    EXPECT_EQ(parts::GetText(popup->txtSuperValues[4]), "10000");
    EXPECT_EQ(parts::GetText(popup->txtSuperValues[1]), "50");
}

TEST_F(DailyWheelPopupTest, WhileTheFreeSpinWaitsThePopupOpensOnTheSuperFaceWithTheStoresPrice) {
    host.price = "1,29 €";
    Open();
    EXPECT_TRUE(popup->isSuper);
    EXPECT_FALSE(popup->normalSpin->ActiveSelf());
    EXPECT_TRUE(popup->superSpin->ActiveSelf());
    // Only the super face gets its values here; the labels of the free face stay empty.
    EXPECT_EQ(parts::GetText(popup->txtNormalValues[0]), "");
    EXPECT_EQ(parts::GetText(popup->txtSuperValues[0]), "5000");
    EXPECT_EQ(parts::GetText(popup->txtPriceSuper), "1,29 €");
    EXPECT_EQ(popup->anim->CurrentState(2), "SwitchToSuperImmediate");
    // The super face scales in, so its size is checked only after the animation has had 1.1
    // seconds to settle.
    RunFor(1.1);
    EXPECT_NEAR(popup->superSpin->Scale().x, 1, 1e-4);
}

TEST_F(DailyWheelPopupTest,
       AFreeSpinTheServerCreditsTurnsOntoTheRolledSliceWithTicksThenShowsTheSuperFace) {
    Data().bonusTime.wheelBonusTime = In(0);
    Answer("/User/collectWheelBonus",
           std::string(R"({"result":{"status":0},)") + USER +
               R"(,"bonusTime":{"wheelBonusTime":"2999-01-01T00:00:00Z"}})");
    Open();
    popup->OnClickSpinNormal();
    // The slice is drawn at random on the click, before the server answers. The test therefore
    // takes it from the popup and derives the expected request, angle and animation from it.
    const int win = popup->win;
    EXPECT_EQ(SentWin("/User/collectWheelBonus"), win);
    EXPECT_TRUE(Indicator::Instance(world).IsActive());
    // The answer arrives with this frame: the busy overlay goes, the coins and the timer take the
    // server's values, and the board starts to turn.
    Frame();
    EXPECT_FALSE(Indicator::Instance(world).IsActive());
    EXPECT_EQ(Data().user.coin, 777);
    EXPECT_GT(Data().bonusTime.WheelBonusTimeLeft(), 0);
    EXPECT_FALSE(Enabled(popup->btnSpinNormal));
    EXPECT_EQ(host.Count("loops Tick 110x50ms+0"), 1);
    EXPECT_EQ(popup->anim->CurrentState(1), "SpinNormal");
    // Measured from the frame that started the spin: the board needs 2.5 seconds, and the
    // ItemFilled sound has to fall on its stop within 0.05 seconds.
    const double start = Now();
    RunFor(2.5);
    EXPECT_NEAR(popup->rtBoard->Rotation(), DailyWheelPopup::TurnDegrees(win), 0.01);
    EXPECT_NEAR(host.FirstAt("effect ItemFilled +200ms") - start, 2.5, 0.05);
    RunFor(1.0);
    EXPECT_TRUE(popup->isSuper);
    EXPECT_FALSE(popup->normalSpin->ActiveSelf());
    EXPECT_TRUE(popup->superSpin->ActiveSelf());
    // Indexed by slice, in the order of the types in Wheel(). Slice 3 is the one power-up, so it
    // alone expects EarnPower.
    const char* earn[] = {"EarnCoin", "EarnTicket", "EarnKey", "EarnPower",
                          "EarnCoin", "EarnTicket", "EarnKey", "EarnCoin"};
    EXPECT_EQ(RunUntilEarnAnimation(), earn[win]) << "the prize flies in, then its counter pulses";
}

// Once the board stops the popup says what the spin won, the super spin's
// prize ten times the slice; nothing is said before.
TEST(DailyWheelWonText, NamesTheAmountAndKindOfThePrize) {
    // Localization is static state shared between tests, so the table loaded here is reset at the
    // end. Without the table the sentences below could not match, hence the ASSERT.
    ASSERT_TRUE(Localization::Load(servicetest::AssetsRoot() + "/i18n/en.json"));
    struct Case {
        DailyWheelDataModel prize;
        int factor;
        const char* text;
    };
    const Case cases[] = {
        {{0, 300, 500, ShopProductType::Coin}, 1, "You won 500 coins!"},
        {{0, 300, 500, ShopProductType::Coin}, 10, "You won 5,000 coins!"},
        {{2, 700, 1, ShopProductType::Key}, 1, "You won 1 key!"},
        {{1, 550, 5, ShopProductType::Ticket}, 10, "You won 50 tickets!"},
        {{3, 800, 2, ShopProductType::Power}, 1, "You won 2 power-ups!"},
    };
    // The factor is applied before formatting: 500 * 10 becomes "5,000" with its separator, and 5
    // * 10 becomes "50 tickets". An amount of 1 takes the singular.
    for (const Case& c : cases) EXPECT_EQ(DailyWheelPopup::WonText(c.prize, c.factor), c.text);
    Localization::Reset();
}

TEST_F(DailyWheelPopupTest, TheWheelSaysWhatItWonWhenTheBoardStops) {
    ASSERT_TRUE(Localization::Load(servicetest::AssetsRoot() + "/i18n/en.json"));
    Data().bonusTime.wheelBonusTime = In(0);
    Answer("/User/collectWheelBonus",
           std::string(R"({"result":{"status":0},)") + USER +
               R"(,"bonusTime":{"wheelBonusTime":"2999-01-01T00:00:00Z"}})");
    Open();
    ASSERT_NE(popup->txtWon, nullptr);
    popup->OnClickSpinNormal();
    Frame();
    // The board turns for 2.5 seconds, so 2.0 seconds is still mid-spin; the 1.5 seconds added
    // below reach 3.5, well after the stop.
    RunFor(2.0);
    EXPECT_FALSE(popup->txtWon->ActiveInHierarchy()) << "not while the board turns";
    RunFor(1.5);
    ASSERT_TRUE(popup->txtWon->ActiveInHierarchy());
    EXPECT_EQ(parts::GetText(popup->txtWon), DailyWheelPopup::WonText(Wheel()[popup->win], 1));
    // The line above compares two results of the same lookup, which would also agree if both were
    // empty; this check rules that out.
    EXPECT_FALSE(parts::GetText(popup->txtWon).empty());
    Localization::Reset();
}

TEST_F(DailyWheelPopupTest, AFailedFreeSpinLeavesTheWheelStillAndTheButtonUsable) {
    Data().bonusTime.wheelBonusTime = In(0);
    // Two ways to fail: a status other than 0, and a status of 0 without a user. Both go through
    // the same open popup, so the second click also proves that the button really works again.
    const std::string bodies[] = {
        R"({"result":{"status":2}})",
        R"({"result":{"status":0},"bonusTime":{"wheelBonusTime":"2999-01-01T00:00:00Z"}})"};
    Open();
    for (const std::string& body : bodies) {
        Answer("/User/collectWheelBonus", body);
        popup->OnClickSpinNormal();
        Frame();
        EXPECT_FALSE(Indicator::Instance(world).IsActive());
        EXPECT_TRUE(Enabled(popup->btnSpinNormal));
        // Three seconds outlast a full 2.5 second spin, so a board that had started at all would
        // show another angle than 0.
        RunFor(3.0);
        EXPECT_EQ(popup->rtBoard->Rotation(), 0);
        EXPECT_FALSE(popup->isSuper);
    }
    // The success without a player still moved the timer.
    EXPECT_GT(Data().bonusTime.WheelBonusTimeLeft(), 0);
    EXPECT_EQ(SentCount("/User/collectWheelBonus"), 2);
}

TEST_F(DailyWheelPopupTest, ACancelledPurchaseOnlyHidesTheBusyOverlay) {
    Open();
    popup->OnClickSpinSuper();
    EXPECT_EQ(host.Count("iap com.lumenfold.bingo.iap.superwheel"), 1);
    EXPECT_TRUE(Indicator::Instance(world).IsActive());
    // Firing the callback with false stands for the cancelled purchase. Nothing was bought, so no
    // request may reach the server and the player can try again.
    host.purchase(false, OrderedJson::object());
    EXPECT_FALSE(Indicator::Instance(world).IsActive());
    EXPECT_EQ(SentCount("/Shop/processPurchase"), 0);
    EXPECT_TRUE(Enabled(popup->btnSpinSuper));
}

TEST_F(DailyWheelPopupTest, ACreditedSuperSpinIsConfirmedTurnsOnceAndAllowsNoSecond) {
    Answer("/Shop/processPurchase", std::string(R"({"result":{"status":0},)") + USER + "}");
    Open();
    popup->OnClickSpinSuper();
    // The order id must come back out in the request to the server, next to the slice chosen for
    // this spin.
    OrderedJson receipt = OrderedJson::object();
    receipt["orderId"] = "GPA.1";
    host.purchase(true, receipt);
    const int win = popup->win;
    EXPECT_EQ(SentWin("/Shop/processPurchase"), win);
    EXPECT_NE(Sent("/Shop/processPurchase").find("GPA.1"), std::string::npos);
    Frame();
    // The purchase is consumed only once the server has credited the player. Closing is barred
    // from here until the spin is over.
    EXPECT_EQ(host.Count("consume com.lumenfold.bingo.iap.superwheel"), 1);
    EXPECT_FALSE(Enabled(popup->btnSpinSuper));
    EXPECT_FALSE(Enabled(popup->btnClose));
    EXPECT_EQ(popup->anim->CurrentState(1), "SpinSuper");
    // The super spin has a lead-in before the board moves. The extra 0.02 seconds step just past
    // it, and the 2.5 seconds that follow cover the turn itself.
    RunFor(DailyWheelPopup::SUPER_LEAD_IN + 0.02);
    EXPECT_EQ(host.Count("effect Item"), 1);
    RunFor(2.5);
    EXPECT_NEAR(popup->rtBoard->Rotation(), DailyWheelPopup::TurnDegrees(win), 0.01);
    EXPECT_EQ(host.Count("effect ItemFilled +500ms"), 1);
    RunFor(1.0);
    EXPECT_TRUE(Enabled(popup->btnClose));
    EXPECT_FALSE(Enabled(popup->btnSpinSuper));
}

TEST_F(DailyWheelPopupTest, ASuperSpinTheServerDidNotCreditStaysUnconfirmed) {
    // A refused purchase and an accepted one without a user count the same: no credit, so no
    // consume. Closing the popup at the end of each pass lets the next one start with a fresh
    // popup.
    for (const char* body : {R"({"result":{"status":1}})", R"({"result":{"status":0}})"}) {
        Answer("/Shop/processPurchase", body);
        Open();
        popup->OnClickSpinSuper();
        host.purchase(true, OrderedJson::object());
        Frame();
        EXPECT_FALSE(Indicator::Instance(world).IsActive());
        EXPECT_TRUE(Enabled(popup->btnClose));
        popup->Close();
        Frame();
    }
    EXPECT_EQ(host.Count("consume com.lumenfold.bingo.iap.superwheel"), 0);
}

// The balance in the data changes when the answer arrives, while the bar follows with the prize
// animation. Leaving in between must not strand the bar on the old figure, so both its text and
// its lastCoin are checked.
TEST_F(DailyWheelPopupTest, TheBackKeyMidSpinStillLeavesTheBarOnTheCreditedBalance) {
    for (bool super : {false, true}) {
        SCOPED_TRACE(super ? "super spin" : "free spin");
        // Puts data and bar on 100 coins, so that a bar which never caught up would show 100 and
        // not 777 on the second pass as well.
        Data().user.coin = 100;
        UserDisplay::Instance(world).RefreshText(false);
        Data().bonusTime.wheelBonusTime = In(super ? 3600 : 0);
        Answer("/User/collectWheelBonus", std::string(R"({"result":{"status":0},)") + USER + "}");
        Answer("/Shop/processPurchase", std::string(R"({"result":{"status":0},)") + USER + "}");
        closed = 0;
        Open();
        if (super) {
            popup->OnClickSpinSuper();
            host.purchase(true, OrderedJson::object());
        } else {
            popup->OnClickSpinNormal();
        }
        // One second is enough for the answer but too short for the turn. The ASSERT makes sure
        // the credit has arrived, as the case would prove nothing otherwise.
        RunFor(1.0);
        ASSERT_EQ(Data().user.coin, 777);
        TarnPopup::BackButtonPressed();
        RunFor(3.0);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(parts::GetText(UserDisplay::Instance(world).txtCoin), "777");
        EXPECT_EQ(UserDisplay::Instance(world).lastCoin, 777);
    }
}

TEST_F(DailyWheelPopupTest, CloseAndTheBackKeyPlayTheClosingThenCloseOnce) {
    Data().bonusTime.wheelBonusTime = In(0);
    Open();
    TarnPopup::BackButtonPressed();
    // The buttons go dead at once, while onClose waits for the closing animation. That keeps a
    // second press from starting a spin or another close in the meantime.
    EXPECT_FALSE(Enabled(popup->btnSpinNormal));
    EXPECT_FALSE(Enabled(popup->btnClose));
    EXPECT_EQ(closed, 0);
    RunFor(0.4);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
}

}  // namespace
}  // namespace quill
