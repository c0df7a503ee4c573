#pragma once
// Shop catalogue entries, what a purchase delivered, and tournament chest contents.
#include <string>

#include "common/records/Enums.h"

namespace quill {

// One shop product (member `shopProduct`).
struct ShopProductModel {
    std::string productId;  // store product id, or the id of a coin-paid product
    ShopProductType type = ShopProductType::None;
    PaymentMethod paymentMethod = PaymentMethod::Cash;
    float price = 0;    // dollars for Cash, coins for Coin
    int bonusRate = 0;  // percent
    int value = 0;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("productId", s.productId);
        v("type", s.type);
        v("paymentMethod", s.paymentMethod);
        v("price", s.price);
        v("bonusRate", s.bonusRate);
        v("value", s.value);
    }
};

// What a purchase delivered (member `shopResult`).
struct ShopResultModel {
    int ticket = 0;
    int coin = 0;
    int key = 0;
    int itemCoin = 0;
    int itemChest = 0;
    int itemSingleDaub = 0;
    int itemDoubleDaub = 0;
    int itemBomb = 0;
    int itemInstantBingo = 0;

    // The six power items; coins, tickets and keys do not count.
    int ItemTotalCount() const {
        return itemCoin + itemChest + itemSingleDaub + itemDoubleDaub + itemBomb + itemInstantBingo;
    }

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("ticket", s.ticket);
        v("coin", s.coin);
        v("key", s.key);
        v("itemCoin", s.itemCoin);
        v("itemChest", s.itemChest);
        v("itemSingleDaub", s.itemSingleDaub);
        v("itemDoubleDaub", s.itemDoubleDaub);
        v("itemBomb", s.itemBomb);
        v("itemInstantBingo", s.itemInstantBingo);
    }
};

// Power items in a tournament reward chest (member `chestItem`).
struct ChestItemModel {
    int itemCoin = 0;
    int itemChest = 0;
    int itemSingleDaub = 0;
    int itemDoubleDaub = 0;
    int itemBomb = 0;
    int itemInstantBingo = 0;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("itemCoin", s.itemCoin);
        v("itemChest", s.itemChest);
        v("itemSingleDaub", s.itemSingleDaub);
        v("itemDoubleDaub", s.itemDoubleDaub);
        v("itemBomb", s.itemBomb);
        v("itemInstantBingo", s.itemInstantBingo);
    }
};

}  // namespace quill
