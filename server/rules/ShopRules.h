#pragma once
// Purchases paid with coins. Cash purchases (store receipts), combo offers
// and the super spin come with the store verification and are refused here.

#include "server/rules/RulesContext.h"

namespace quill::server {

class ShopRules {
public:
    explicit ShopRules(RulesContext ctx) : _ctx(ctx) {}

    Result<Answer> ProcessPurchase(const Call& call);

private:
    RulesContext _ctx;
};

}  // namespace quill::server
