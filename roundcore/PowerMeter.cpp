/*
 * Counts good daubs up to FULL, then offers one item picked from what the player owns minus what
 * the round has used. Spending the offer counts it in the caller's UsedProperty, empties the
 * charge and blocks charging until EndCoolTime is called; the meter has no clock of its own.
 */
#include "roundcore/PowerMeter.h"

#include <vector>

#include "common/records/RoundProperties.h"
#include "common/records/UserModel.h"
#include "roundcore/RuleRandom.h"

namespace quill {

PowerMeter::Charge PowerMeter::ChargePower(const UserModel& user, const UsedProperty& used) {
    Charge c;
    // A daub in the cool time is dropped, not saved up: the charge stays at 0.
    if (_isCoolTime) return c;
    _power += 1;
    // Past full it keeps counting, to no effect, until the item is spent.
    if (_power > FULL) return c;
    c.moved = true;
    if (_power == FULL && _item == ItemType::None) {
        SetPowerItem(user, used);
        c.filled = true;
    }
    return c;
}

ItemType PowerMeter::SetPowerItem(const UserModel& user, const UsedProperty& used) {
    std::vector<ItemType> candidates;
    // Owned 2 and used 2 leaves 0, so the type drops out; owning more of a type adds no weight.
    // The order of these lines is part of the result: the shuffle works on positions, so
    // reordering them changes the pick for a given seed.
    if (user.itemCoin - used.ItemCoin() > 0) candidates.push_back(ItemType::Coin);
    if (user.itemChest - used.ItemChest() > 0) candidates.push_back(ItemType::Chest);
    if (user.itemSingleDaub - used.ItemDaubSingle() > 0) candidates.push_back(ItemType::DaubSingle);
    if (user.itemDoubleDaub - used.ItemDaubDouble() > 0) candidates.push_back(ItemType::DaubDouble);
    if (user.itemInstantBingo - used.ItemInstant() > 0) candidates.push_back(ItemType::Instant);
    if (user.itemBomb - used.ItemBomb() > 0) candidates.push_back(ItemType::Bomb);
    if (candidates.empty()) {
        _item = ItemType::Shop;
    } else {
        rules::Shuffle(candidates);
        _item = candidates[0];
    }
    return _item;
}

ItemType PowerMeter::Spend(UsedProperty& used) {
    const ItemType item = _item;
    switch (item) {
        case ItemType::None:
        case ItemType::Shop:
            // Leaving here keeps the charge, so a later repick can still put a real item on the
            // full meter.
            return ItemType::None;
        case ItemType::Coin:
            used.SetItemCoin(used.ItemCoin() + 1);
            break;
        case ItemType::Chest:
            used.SetItemChest(used.ItemChest() + 1);
            break;
        case ItemType::DaubSingle:
            used.SetItemDaubSingle(used.ItemDaubSingle() + 1);
            break;
        case ItemType::DaubDouble:
            used.SetItemDaubDouble(used.ItemDaubDouble() + 1);
            break;
        case ItemType::Bomb:
            used.SetItemBomb(used.ItemBomb() + 1);
            break;
        case ItemType::Instant:
            used.SetItemInstant(used.ItemInstant() + 1);
            break;
    }
    _item = ItemType::None;
    _power = 0;
    _isCoolTime = true;
    return item;
}

int PowerMeter::ItemsLeft(const UserModel& user, const UsedProperty& used) {
    return user.ItemCount() - used.UsedItemCount();
}

}  // namespace quill
