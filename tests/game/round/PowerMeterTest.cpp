/*
 * Drives the player's power meter through its cycle: three daubs fill it, filling picks an owned
 * item or the shop, spending empties it and starts a cool time, and EndCoolTime lets it charge
 * again. What the player owns stays in UserModel, while UsedProperty counts what this round has
 * spent; the meter works from the difference. The caller passes both in and ends the cool time, so
 * no scene or clock is needed.
 */
#include "game/round/PowerMeter.h"

#include <gtest/gtest.h>

#include <map>

#include "common/records/RoundProperties.h"
#include "common/records/UserModel.h"
#include "common/util/Random.h"

namespace quill {
namespace {

// Owning every type leaves the choice of item to chance, so tests using this cannot expect a
// particular one.
UserModel OwnsOneOfEach() {
    UserModel u;
    u.itemCoin = u.itemChest = u.itemSingleDaub = u.itemDoubleDaub = u.itemBomb =
        u.itemInstantBingo = 1;
    return u;
}

TEST(PowerMeterTest, TheThirdGoodDaubFillsTheMeterAndLaterOnesChangeNothing) {
    UserModel user = OwnsOneOfEach();
    UsedProperty used;
    PowerMeter m;
    EXPECT_TRUE(m.ChargePower(user, used).moved);
    EXPECT_FALSE(m.ChargePower(user, used).filled);
    EXPECT_EQ(m.Item(), ItemType::None);
    auto third = m.ChargePower(user, used);
    EXPECT_TRUE(third.moved);
    EXPECT_TRUE(third.filled);
    // Which item is offered is random here, so the test checks that it is a real item and that a
    // fourth daub does not draw again.
    const ItemType offered = m.Item();
    EXPECT_NE(offered, ItemType::None);
    EXPECT_NE(offered, ItemType::Shop);
    auto fourth = m.ChargePower(user, used);
    EXPECT_FALSE(fourth.moved);
    EXPECT_FALSE(fourth.filled);
    EXPECT_EQ(m.Item(), offered);
}

TEST(PowerMeterTest, SpendingCountsOneItemAndCoolsTheMeterDown) {
    UserModel user;
    // Owning a single type makes the random choice certain.
    user.itemDoubleDaub = 2;
    UsedProperty used;
    PowerMeter m;
    for (int i = 0; i < 3; ++i) m.ChargePower(user, used);
    ASSERT_EQ(m.Item(), ItemType::DaubDouble);
    EXPECT_EQ(m.Spend(used), ItemType::DaubDouble);
    EXPECT_EQ(used.ItemDaubDouble(), 1);
    EXPECT_EQ(used.UsedItemCount(), 1);
    // Spending raises the used count and leaves the owned count alone, so 2 owned - 1 used = 1
    // left.
    EXPECT_EQ(PowerMeter::ItemsLeft(user, used), 1);
    EXPECT_EQ(m.Item(), ItemType::None);
    EXPECT_EQ(m.Power(), 0);
    EXPECT_TRUE(m.IsCoolTime());

    // Daubs in the cool time are lost: afterwards the meter starts empty.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(m.ChargePower(user, used).moved);
    // The five lost daubs are not saved up: the next one brings the power to 1.
    m.EndCoolTime();
    m.ChargePower(user, used);
    EXPECT_EQ(m.Power(), 1);
}

TEST(PowerMeterTest, EachSpentTypeCountsInItsOwnCounter) {
    // Member pointers tie an owned count to the item it should offer and the counter that should
    // rise, so a mix-up between two types fails its row.
    struct Case {
        int UserModel::*owned;
        ItemType type;
        int (UsedProperty::*counter)() const;
    };
    const Case cases[] = {
        {&UserModel::itemCoin, ItemType::Coin, &UsedProperty::ItemCoin},
        {&UserModel::itemChest, ItemType::Chest, &UsedProperty::ItemChest},
        {&UserModel::itemSingleDaub, ItemType::DaubSingle, &UsedProperty::ItemDaubSingle},
        {&UserModel::itemDoubleDaub, ItemType::DaubDouble, &UsedProperty::ItemDaubDouble},
        {&UserModel::itemBomb, ItemType::Bomb, &UsedProperty::ItemBomb},
        {&UserModel::itemInstantBingo, ItemType::Instant, &UsedProperty::ItemInstant},
    };
    for (const Case& c : cases) {
        UserModel user;
        user.*c.owned = 1;
        UsedProperty used;
        PowerMeter m;
        // SetPowerItem picks an offer without needing a charged meter, which lets the test skip
        // the three daubs.
        EXPECT_EQ(m.SetPowerItem(user, used), c.type);
        EXPECT_EQ(m.Spend(used), c.type);
        EXPECT_EQ((used.*c.counter)(), 1);
        EXPECT_EQ(used.UsedItemCount(), 1);
        // That one spent, nothing is left to offer.
        EXPECT_EQ(m.SetPowerItem(user, used), ItemType::Shop);
    }
}

TEST(PowerMeterTest, WithoutItemsTheFullMeterOffersTheShopAndSpendsNothing) {
    UserModel user;
    UsedProperty used;
    PowerMeter m;
    for (int i = 0; i < 3; ++i) m.ChargePower(user, used);
    EXPECT_EQ(m.Item(), ItemType::Shop);
    // The shop is an offer but not an item: Spend returns None, keeps the offer and starts no cool
    // time.
    EXPECT_EQ(m.Spend(used), ItemType::None);
    EXPECT_EQ(m.Item(), ItemType::Shop);
    EXPECT_FALSE(m.IsCoolTime());
    EXPECT_EQ(used.UsedItemCount(), 0);
    // A purchase lets the still-full meter offer the new item at once.
    user.itemBomb = 3;
    EXPECT_EQ(m.SetPowerItem(user, used), ItemType::Bomb);
}

TEST(PowerMeterTest, EveryOwnedTypeIsEquallyLikelyWhateverItsCount) {
    Random::Seed(123);
    UserModel user = OwnsOneOfEach();
    // If counts were weights, coins would come up 50 times in 55 draws instead of about one in
    // six.
    user.itemCoin = 50;  // many coins do not make coins likelier
    UsedProperty used;
    std::map<ItemType, int> seen;
    // About 1000 draws are expected per type; the 0.03 tolerance accepts roughly 820 to 1180.
    const int draws = 6000;
    for (int i = 0; i < draws; ++i) {
        // A fresh meter for each draw, so no draw depends on an earlier offer.
        PowerMeter m;
        ++seen[m.SetPowerItem(user, used)];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (auto [type, n] : seen)
        EXPECT_NEAR(n / double(draws), 1.0 / 6, 0.03) << static_cast<int>(type);
}

TEST(PowerMeterTest, MeterGeometryFollowsTheCharge) {
    // The light moves from -64 to 64 in three equal steps of 42.667, so one charge puts it at
    // -21.333.
    EXPECT_FLOAT_EQ(PowerMeter::LightX(0), -64.f);
    EXPECT_FLOAT_EQ(PowerMeter::LightX(3), 64.f);
    EXPECT_NEAR(PowerMeter::LightX(1), -21.333f, 1e-3);
    EXPECT_NEAR(PowerMeter::FillAmount(2), 0.6667f, 1e-3);
}

}  // namespace
}  // namespace quill
