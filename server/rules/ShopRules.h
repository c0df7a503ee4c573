#pragma once
// Purchases: coin-paid products, and cash purchases proved by a store receipt
// (shop packs, the super spin, the extra tournament round). A receipt credits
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
    using Delivery = std::function<Status(StoreTx& tx, AccountRow& account, const std::string& ledgerKey,
                                          int64_t now, Answer& extra)>;

    Result<Answer> CoinPurchase(const Call& call);
    Result<Answer> CashPurchase(const Call& call);
    Result<Answer> Credit(const Call& call, const StorePurchase& purchase, const Delivery& deliver);
    Delivery Goods(const Wallet& goods) const;

    RulesContext _ctx;
};

}  // namespace quill::server
