#pragma once
// Promotions and their offers (member `promotions`).
#include <string>
#include <vector>

#include "common/records/Enums.h"
#include "common/util/DateTime.h"

namespace quill {

struct PromotionOfferModel {
    int id = 0;
    int promotionId = 0;
    std::string offerId;    // sent back as `offerId` when buying
    std::string productId;  // the product to buy
    int own = 0;            // times bought
    int available = 0;      // sold out when own >= available
    PaymentMethod paymentMethod = PaymentMethod::Cash;
    float price = 0;  // coins for Coin, dollars for Cash
    int bonusRate = 0;
    int coin = 0;
    int ticket = 0;
    int key = 0;
    int itemRandom = 0;
    int itemCoin = 0;
    int itemChest = 0;
    int itemSingleDaub = 0;
    int itemDoubleDaub = 0;
    int itemBomb = 0;
    int itemInstantBingo = 0;
    float buttonX = 0;  // buy button on the promotion picture
    float buttonY = 0;
    float buttonW = 0;
    float buttonH = 0;
    int buttonHue = 0;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("id", s.id);
        v("promotionId", s.promotionId);
        v("offerId", s.offerId);
        v("productId", s.productId);
        v("own", s.own);
        v("available", s.available);
        v("paymentMethod", s.paymentMethod);
        v("price", s.price);
        v("bonusRate", s.bonusRate);
        v("coin", s.coin);
        v("ticket", s.ticket);
        v("key", s.key);
        v("itemRandom", s.itemRandom);
        v("itemCoin", s.itemCoin);
        v("itemChest", s.itemChest);
        v("itemSingleDaub", s.itemSingleDaub);
        v("itemDoubleDaub", s.itemDoubleDaub);
        v("itemBomb", s.itemBomb);
        v("itemInstantBingo", s.itemInstantBingo);
        v("buttonX", s.buttonX);
        v("buttonY", s.buttonY);
        v("buttonW", s.buttonW);
        v("buttonH", s.buttonH);
        v("buttonHue", s.buttonHue);
    }
};

struct PromotionModel {
    int promotionId = 0;
    PromotionType type = PromotionType::Bundle;
    std::string imageUrl;   // bundle popup picture
    std::string iconUrl;    // lobby icon
    std::string bannerUrl;  // combo popup and shop banner
    std::vector<PromotionOfferModel> offers;
    DateTime endTime = MinDateTime();

    // Seconds until the promotion ends.
    double TimeLeft() const { return TimeLeft(UtcNow()); }
    double TimeLeft(DateTime now) const { return SecondsUntil(endTime, now); }

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("promotionId", s.promotionId);
        v("type", s.type);
        v("imageUrl", s.imageUrl);
        v("iconUrl", s.iconUrl);
        v("bannerUrl", s.bannerUrl);
        v("offers", s.offers);
        v("endTime", s.endTime);
    }
};

}  // namespace quill
