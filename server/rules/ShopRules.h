#pragma once
// Purchases: coin-paid products, and cash purchases proved by a store receipt
// (shop packs, promotion offers, the super spin, the extra tournament
// round). Combo and free offers also come through the coin path. A receipt credits
// its account once; the same receipt again answers OK and credits nothing.

#include <functional>

#include "server/rules/RulesContext.h"
#include "server/rules/StoreReceipt.h"

namespace quill::server {

class ShopRules {
  public:
    static constexpr const char* kSuperWheelProduct = "com.lumenfold.bingo.iap.superwheel";
    static constexpr const char* kTournamentProduct = "com.lumenfold.bingo.iap.tournament";

    explicit ShopRules(RulesContext ctx) : _ctx(ctx) {}

    Result<Answer> ProcessPurchase(const Call& call);

  private:
    // What a cash purchase delivers, run in the crediting transaction after
    // the purchase is recorded; fills the answer's members beside `user`.
    using Delivery =
        std::function<Status(StoreTx& tx, AccountRow& account, const std::string& ledgerKey,
                             int64_t now, Answer& extra)>;

    Result<Answer> CoinPurchase(const Call& call);
    Result<Answer> CashPurchase(const Call& call);
    Result<Answer> Credit(const Call& call, const StorePurchase& purchase, const Delivery& deliver);
    Delivery Goods(const Wallet& goods) const;

    struct OfferRef {
        const Promotion* promotion = nullptr;
        const PromotionOffer* offer = nullptr;
        size_t index = 0;
    };
    // The running offer `offerId`, sold as `productId`.
    Result<OfferRef> FindOffer(const std::string& offerId, const std::string& productId,
                               int64_t now) const;
    // Buys one of the offer inside the caller's transaction: checks it is on
    // sale to the account, counts it, credits its goods (less `price` coins).
    Status BuyOffer(StoreTx& tx, AccountRow& account, const OfferRef& ref,
                    const std::string& ledgerKey, LedgerReason reason, int64_t price, int64_t now,
                    Answer& extra) const;
    Result<Answer> OfferCoinPurchase(const Call& call);

    RulesContext _ctx;
};

}  // namespace quill::server
