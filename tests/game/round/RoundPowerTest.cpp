#include <gtest/gtest.h>

#include "RoundTestKit.h"
#include "engine/ui/Text.h"
#include "game/round/Card.h"
#include "game/round/Player.h"

namespace quill {
namespace {

using roundtest::RoundFixture;

class RoundPowerTest : public ::testing::Test, protected RoundFixture {
  protected:
    // Gives the first card n good daubs by calling its numbers into the round.
    void GoodDaubs(GameScene& s, int n) {
        Card& card = *s.Cards()[0];
        int done = 0;
        for (int i = 0; i < card.CellCount() && done < n; ++i) {
            if (i == 12 || card.Board().Cell(i).isDaub ||
                card.Board().Cell(i).item == CellItem::Daub)
                continue;
            GameData::Instance().calledNumbers.push_back(card.Board().Cell(i).number);
            card.Board().OnClick(i);
            ++done;
        }
    }
};

TEST_F(RoundPowerTest, ThreeGoodDaubsFillTheMeterAndSpendingItCoversEveryCard) {
    GameData& data = GameData::Instance();
    data.cardCount = 3;
    data.user.itemDoubleDaub = 1;
    GameScene& s = Open();
    engine::Node* count = s.GetNode().CreateChild("count");
    s.txtPowerCount = count;
    count->AddComponent<engine::Text>();
    RunUntil(Now() + 1);
    GoodDaubs(s, 2);
    EXPECT_EQ(s.Meter().Item(), ItemType::None);
    GoodDaubs(s, 1);
    EXPECT_EQ(s.Meter().Item(), ItemType::DaubDouble);
    EXPECT_EQ(host.Count("effect ItemFilled"), 1);

    const int daubsBefore = data.daubCount;
    s.OnClickPower();
    // One item spent, two free daubs on each of the three cards.
    EXPECT_EQ(data.usedProperty.ItemDaubDouble(), 1);
    EXPECT_EQ(data.daubCount, daubsBefore + 6);
    for (Card* c : s.Cards()) {
        int free = 0;
        for (int i = 0; i < c->CellCount(); ++i) free += c->Board().Cell(i).item == CellItem::Daub;
        EXPECT_EQ(free, 2);
    }
    EXPECT_EQ(count->GetComponent<engine::Text>()->GetText(), "x0");
    EXPECT_TRUE(s.Meter().IsCoolTime());
    EXPECT_EQ(host.Count("effect Item"), 1);
}

TEST_F(RoundPowerTest, TheCoolTimeLastsTwentySecondsAndSwallowsDaubs) {
    GameData& data = GameData::Instance();
    data.user.itemBomb = 5;
    GameScene& s = Open();
    RunUntil(Now() + 1);
    GoodDaubs(s, 3);
    ASSERT_EQ(s.Meter().Item(), ItemType::Bomb);
    s.OnClickPower();
    const double spent = Now();
    GoodDaubs(s, 2);
    EXPECT_EQ(s.Meter().Power(), 0);
    RunUntil(spent + 19.9);
    EXPECT_TRUE(s.Meter().IsCoolTime());
    RunUntil(spent + 20.1);
    EXPECT_FALSE(s.Meter().IsCoolTime());
    GoodDaubs(s, 1);
    EXPECT_EQ(s.Meter().Power(), 1);
}

TEST_F(RoundPowerTest, WithoutItemsTheMeterOpensTheMiniShopWhichHidesByItself) {
    GameScene& s = Open();
    engine::Node* shop = s.GetNode().CreateChild("miniShop");
    shop->SetActive(false);
    s.miniShop = shop;
    RunUntil(Now() + 1);
    GoodDaubs(s, 3);
    ASSERT_EQ(s.Meter().Item(), ItemType::Shop);
    s.OnClickPower();
    EXPECT_TRUE(s.IsMiniShopShown());
    EXPECT_EQ(s.Meter().Item(), ItemType::Shop);
    RunUntil(Now() + 3.5);
    EXPECT_FALSE(s.IsMiniShopShown());

    s.OnClickPower();
    EXPECT_TRUE(s.IsMiniShopShown());
    s.OnTouchStart();
    EXPECT_FALSE(s.IsMiniShopShown());

    // Bought with coins: the still-full meter offers the new item at once.
    GameData::Instance().user.itemChest = 1;
    s.OnMiniShopPurchased();
    EXPECT_EQ(s.Meter().Item(), ItemType::Chest);
}

TEST_F(RoundPowerTest, AnOpponentsPowerCoolsDownForTwentySeconds) {
    Room().playerPower = 0;    // fires at every call
    Room().playerFree = 1000;  // always a free daub
    GameScene& s = Open();
    RunUntil(Now() + 6 + 5.1);
    for (Player* p : s.Players()) EXPECT_TRUE(p->IsCoolTime());
    // Each call refires it; 20 s after the last call's power it is over.
    Room().playerPower = 1000;
    RunUntil(Now() + 25.5);
    int cooling = 0;
    for (Player* p : s.Players()) cooling += p->IsCoolTime();
    EXPECT_EQ(cooling, 0);
}

TEST_F(RoundPowerTest, AnOpponentClaimsOnlyOnceEvenWithTwoBingosInOneReaction) {
    Room().playerPower = 0;
    Room().playerFree = 0;
    Room().playerInstant = 1000;  // the power gives an instant bingo
    Room().winPatterns = {{12}};
    Room().playerMiss = -1;  // and the pattern claim comes in the same reaction
    Room().playerMin = Room().playerMax = 30;
    GameScene& s = Open();
    RunUntil(Now() + 6 + 0.5);
    Player& first = *s.Players()[0];
    first.Bingo();
    EXPECT_EQ(s.RemainCount(), 11);
    first.Bingo();
    EXPECT_EQ(s.RemainCount(), 11);
    RunUntil(Now() + 5.1);
    // Twelve places for thirty opponents, each taking at most one.
    EXPECT_TRUE(s.IsGameFinish());
    EXPECT_EQ(host.Count("effect Hit") + host.Count("voice FewMoreBingos"), 11);
    for (Player* p : s.Players()) EXPECT_TRUE(p->IsBingo());
}

}  // namespace
}  // namespace quill
