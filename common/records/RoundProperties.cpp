/*
 * Resets and totals the counters of one round through their setters and getters.
 */
#include "common/records/RoundProperties.h"

namespace quill {

void EarnProperty::Clear() {
    SetCoin(0);
    SetTicket(0);
    SetExp(0);
    SetChest(0);
    SetKey(0);
    // Index 0 is a real piece, so -1 has to mark none.
    SetCollection(-1);
}

void UsedProperty::Clear() {
    SetTicket(0);
    SetKey(0);
    SetItemCoin(0);
    SetItemChest(0);
    SetItemDaubSingle(0);
    SetItemDaubDouble(0);
    SetItemInstant(0);
    SetItemBomb(0);
}

int UsedProperty::UsedItemCount() const {
    return ItemCoin() + ItemChest() + ItemDaubSingle() + ItemDaubDouble() + ItemBomb() +
           ItemInstant();
}

}  // namespace quill
