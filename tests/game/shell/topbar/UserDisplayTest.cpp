/*
 * Checks the bar that shows name, level, experience, avatar and counters, from its first frame
 * through counting figures, earn animations and changes of scene. The bar reads the account in
 * GameData and remembers the last value shown for each figure; a refresh or a spending call starts
 * a count from there, and the text follows over time. The tests change the account, call the bar,
 * and let time run to catch the text halfway and at rest. The avatar hooks are static, and the
 * instance is looked up per scene.
 */
#include "game/shell/topbar/UserDisplay.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/SpritePool.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

class UserDisplayTest : public servicetest::ServiceApp {
  protected:
    // The base class sets up first and the account is filled in after it. Two figures are derived:
    // experience 150 in 100..300 fills 50 / 200 = 0.25 of the bar, and the power shown is 2 + 5 =
    // 7 from the two items.
    void SetUp() override {
        ServiceApp::SetUp();
        UserModel& user = GameData::Instance().user;
        user.name = "Maple";
        user.avatar = 3;
        user.level = 12;
        user.exp = 150;
        user.expMin = 100;
        user.expMax = 300;
        user.coin = 12450;
        user.ticket = 40;
        user.key = 3;
        user.itemCoin = 2;
        user.itemBomb = 5;
    }
    // A scene carrying the bar, then a popup layer above it.
    UserDisplay& Bar() {
        engine::Node& scene = Scene();
        UserDisplay* bar = BuildUserDisplay(*scene.CreateChild("topBar"));
        // Created after the bar, so it has the higher sibling index; the tests on drawing order
        // depend on that.
        popupLayer = scene.CreateChild("uiPopup");
        Frames(1);
        return *bar;
    }
    static std::string TextOf(engine::Node* n) {
        return n->GetComponent<engine::Text>()->GetText();
    }
    static float Fill(const UserDisplay& bar) {
        return bar.imgExpBar->GetComponent<engine::Image>()->FillAmount();
    }

    engine::Node* popupLayer = nullptr;
};

TEST_F(UserDisplayTest, StartShowsNameLevelExperienceAndGroupedFigures) {
    UserDisplay& bar = Bar();
    EXPECT_EQ(TextOf(bar.txtName), "Maple");
    EXPECT_EQ(TextOf(bar.txtLevel), "12");
    EXPECT_FLOAT_EQ(Fill(bar), 0.25f);
    EXPECT_EQ(TextOf(bar.txtCoin), "12,450");
    EXPECT_EQ(TextOf(bar.txtTicket), "40");
    EXPECT_EQ(TextOf(bar.txtPower), "7");
    EXPECT_EQ(TextOf(bar.txtKey), "3");
    EXPECT_EQ(bar.lastCoin, 12450);
    EXPECT_EQ(bar.lastPower, 7);
}

TEST_F(UserDisplayTest, AnEmptyNameShowsGuest) {
    // Changed before Bar(), because the name is written when the bar starts.
    GameData::Instance().user.name = "";
    EXPECT_EQ(TextOf(Bar().txtName), "GUEST");
}

TEST_F(UserDisplayTest, ExperienceFillIsTheShareOfTheLevelRangeAndEmptyWithoutARange) {
    // The fill is (exp - min) / (max - min), for example (150 - 100) / (300 - 100) = 0.25. The
    // last two rows have a range of no width, where that would divide by zero, and expect 0.
    const struct {
        int exp, min, max;
        float fill;
    } table[] = {{150, 100, 300, 0.25f},
                 {100, 100, 300, 0},
                 {300, 100, 300, 1},
                 {0, 0, 0, 0},
                 {50, 50, 50, 0}};
    for (const auto& row : table)
        EXPECT_FLOAT_EQ(UserDisplay::ExpFill(row.exp, row.min, row.max), row.fill)
            << row.exp << " in " << row.min << ".." << row.max;
}

TEST_F(UserDisplayTest, AnimatedRefreshCountsFromTheLastShownValues) {
    UserDisplay& bar = Bar();
    UserModel& user = GameData::Instance().user;
    user.coin = 13000;
    user.key = 1;
    user.level = 13;
    bar.RefreshText(true);
    EXPECT_EQ(TextOf(bar.txtLevel), "13");
    // The remembered value jumps to the target at once while the text is still on its way; the
    // next count therefore begins from 13000.
    EXPECT_EQ(bar.lastCoin, 13000);
    App().RunFor(0.5);
    // stoi stops at a comma and would read "12,700" as 12, so this check relies on a running count
    // being written without grouping.
    const int halfway = std::stoi(TextOf(bar.txtCoin));
    EXPECT_GT(halfway, 12450);
    EXPECT_LT(halfway, 13000);
    App().RunFor(2);
    // A counted figure ends as a refreshed one is written: "13,000" beside a
    // later "13,000", never "13000".
    const std::string counted = TextOf(bar.txtCoin);
    EXPECT_EQ(counted, "13,000");
    EXPECT_EQ(TextOf(bar.txtKey), "1");
    EXPECT_EQ(TextOf(bar.txtTicket), "40");  // unchanged figures are left alone
    bar.RefreshText(false);
    EXPECT_EQ(TextOf(bar.txtCoin), counted);
}

TEST_F(UserDisplayTest, ACardPurchaseCountsTicketsDownBeforeTheServerAnswers) {
    UserDisplay& bar = Bar();
    // Spending 15 of 40 leaves 25, which becomes the last shown value at once.
    bar.RunTicketUseAnimation(3 * 5);
    EXPECT_EQ(bar.lastTicket, 25);
    EXPECT_EQ(bar.anim->CurrentState(1), "EarnTicketReverse");
    App().RunFor(0.5);
    const int halfway = std::stoi(TextOf(bar.txtTicket));
    EXPECT_LT(halfway, 40);
    EXPECT_GT(halfway, 25);
    App().RunFor(1);
    EXPECT_EQ(TextOf(bar.txtTicket), "25");
    // Only the display has moved; the account keeps its 40 until the server's answer changes it.
    EXPECT_EQ(GameData::Instance().user.ticket, 40);

    // 12450 - 450 = 12000, grouped again once the count has ended.
    bar.RunCoinUseAnimation(450);
    App().RunFor(2.5);
    EXPECT_EQ(TextOf(bar.txtCoin), "12,000");
    EXPECT_EQ(bar.anim->CurrentState(0), "EarnCoinReverse");
}

TEST_F(UserDisplayTest, TheFiguresEndOnTheAccountWhateverCountWasRunning) {
    UserDisplay& bar = Bar();
    UserModel& user = GameData::Instance().user;
    // The server confirmed the payment: the spending count goes on to its end.
    bar.RunTicketUseAnimation(15);
    App().RunFor(0.3);
    user.ticket = 25;
    // The account now equals the 25 the count is heading for, so the refresh must neither restart
    // the count nor cut it short; the text is still above 25 right after it.
    bar.RefreshText(true);
    const int counting = std::stoi(TextOf(bar.txtTicket));
    EXPECT_GT(counting, 25);
    App().RunFor(2.5);
    EXPECT_EQ(TextOf(bar.txtTicket), "25");

    // A payment shown, then the account written back without counting: the
    // spending count must not pull the figure away from it afterwards.
    bar.RunTicketUseAnimation(10);
    App().RunFor(0.3);
    // The running count heads for 25 - 10 = 15. A plain refresh writes 25 and has to stop that
    // count too, or the text would slide to 15 later.
    bar.RefreshText(false);
    App().RunFor(2.5);
    EXPECT_EQ(TextOf(bar.txtTicket), "25");

    // The figure last written already matches, but a count elsewhere-bound runs.
    bar.RunTicketUseAnimation(10);
    App().RunFor(0.3);
    // Forces the awkward state: the remembered value equals the account while a count to 15 is
    // still running. Comparing the two values alone would find nothing to do and let the figure
    // end on 15.
    bar.lastTicket = 25;
    bar.RefreshText(true);
    App().RunFor(2.5);
    EXPECT_EQ(TextOf(bar.txtTicket), "25");
}

TEST_F(UserDisplayTest, EachAnimationPlaysItsStateOnItsLayer) {
    UserDisplay& bar = Bar();
    const struct {
        void (UserDisplay::*run)();
        const char* state;
        int layer;
    } table[] = {
        {&UserDisplay::RunCoinAnimation, "EarnCoin", 0},
        {&UserDisplay::RunCoinAnimationReverse, "EarnCoinReverse", 0},
        {&UserDisplay::RunTicketAnimation, "EarnTicket", 1},
        {&UserDisplay::RunTicketAnimationReverse, "EarnTicketReverse", 1},
        {&UserDisplay::RunPowerAnimation, "EarnPower", 2},
        {&UserDisplay::RunKeyAnimation, "EarnKey", 3},
        {&UserDisplay::RunKeyAnimationReverse, "EarnKeyReverse", 3},
    };
    for (const auto& row : table) {
        (bar.*row.run)();
        EXPECT_EQ(bar.anim->CurrentState(row.layer), row.state);
        EXPECT_TRUE(bar.isAnimationRunning);
        // Each run sets the remaining time back to a full second, whatever was left from the run
        // before.
        EXPECT_FLOAT_EQ(bar.animTime, 1);
    }
}

TEST_F(UserDisplayTest,
       TwoAnimationsHalfASecondApartKeepTheBarAbovePopupsUntilASecondAfterTheLater) {
    UserDisplay& bar = Bar();
    engine::Node& scene = *bar.canvas->Parent();
    EXPECT_LT(bar.canvas->SiblingIndex(), popupLayer->SiblingIndex());
    bar.RunCoinAnimation();
    EXPECT_EQ(bar.DrawingLayer(), "Popup");
    // Being the last child lifts the bar over the popup layer while the animation lasts.
    EXPECT_EQ(scene.Child(scene.ChildCount() - 1), bar.canvas);
    App().RunFor(0.5);
    bar.RunKeyAnimation();
    // Now 1.45 seconds after the first animation and 0.95 after the second. A bar lowered by the
    // first one's own timer would be down already.
    App().RunFor(0.95);
    EXPECT_EQ(bar.DrawingLayer(), "Popup");
    EXPECT_TRUE(bar.isAnimationRunning);
    // 1.05 seconds after the second animation the bar goes back to its layer and to its place
    // below the popups.
    App().RunFor(0.1);
    EXPECT_EQ(bar.DrawingLayer(), "UI");
    EXPECT_FALSE(bar.isAnimationRunning);
    EXPECT_EQ(bar.animTime, 0);
    EXPECT_LT(bar.canvas->SiblingIndex(), popupLayer->SiblingIndex());
}

TEST_F(UserDisplayTest, AvatarIsTheBuiltInPictureUnlessAFacebookPlayerHasAToken) {
    std::string socialId;
    std::string shownFor;
    // Both hooks are static and capture locals of this test, so they are reset at its end.
    UserDisplay::socialUserId = [&] { return socialId; };
    UserDisplay::showSocialPicture = [&](engine::Node&, const std::string& id) { shownFor = id; };
    UserDisplay& bar = Bar();
    auto* image = bar.picture->GetComponent<engine::Image>();
    const auto& avatars = SpritePool::Instance().spAvatars;
    EXPECT_EQ(image->GetPicture(), avatars[3].Get());

    GameData& data = GameData::Instance();
    data.user.avatar = 0;
    data.loginProvider = LoginProvider::Facebook;
    bar.SetUserAvatar();  // no access token: the built-in picture 0
    EXPECT_EQ(image->GetPicture(), avatars[0].Get());
    EXPECT_EQ(shownFor, "");

    socialId = "1234567";
    data.user.avatar = 5;
    bar.SetUserAvatar();  // a chosen avatar wins over the profile picture
    EXPECT_EQ(image->GetPicture(), avatars[5].Get());
    data.user.avatar = 0;
    bar.SetUserAvatar();
    // The hook here only notes the id and leaves the image alone, which is why avatar 5 is still
    // expected further down.
    EXPECT_EQ(shownFor, "1234567");

    data.user.avatar = 99;
    bar.SetUserAvatar();  // past the built-in pictures: left as it is
    EXPECT_EQ(image->GetPicture(), avatars[5].Get());
    UserDisplay::socialUserId = nullptr;
    UserDisplay::showSocialPicture = nullptr;
}

TEST_F(UserDisplayTest, InstanceFindsTheScenesBarAndMakesABareOneWhereThereIsNone) {
    UserDisplay& bar = Bar();
    EXPECT_EQ(&UserDisplay::Instance(), &bar);
    EXPECT_EQ(bar.canvas->Name(), "topBar");

    // Loads a scene without a bar, so Instance has to make one under the current root. It has no
    // canvas, and the calls below must get by without it.
    Scene("Scene_Bare");
    UserDisplay& bare = UserDisplay::Instance();
    EXPECT_EQ(bare.GetNode().Name(), "UserDisplay");
    EXPECT_EQ(bare.canvas, nullptr);
    EXPECT_EQ(bare.GetNode().Parent(), App().Scenes().CurrentRoot());
    // An empty bar takes every call.
    Frames(1);
    bare.RefreshText(true);
    bare.RunCoinUseAnimation(10);
    bare.SetUserAvatar();
    // Time for the animation begun by the coin call to run out, so the timer is shown to work
    // without a canvas as well.
    Frames(70);
    EXPECT_FALSE(bare.isAnimationRunning);
    EXPECT_EQ(bare.DrawingLayer(), "UI");

    // After another change of scene the instance must belong to the new root; one remembered from
    // the scene before would be stale.
    Scene("Scene_Again");
    EXPECT_EQ(UserDisplay::Instance().GetNode().Parent(), App().Scenes().CurrentRoot());
}

}  // namespace
}  // namespace quill
