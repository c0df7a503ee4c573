#pragma once
// A shop pack paid in cash, and the report every pending purchase is handed
// to again whatever feature bought it (the server knows what it buys from the
// product id alone).
#include <functional>

#include "common/wire/ApiRequest.h"
#include "platform/store/Store.h"

namespace quill {

class ShopElement {
  public:
    // Runs after an OK report once the answer is applied (the shop's bubbles,
    // an autoplay count); the outcome's shop result may be absent.
    static inline std::function<void(const platform::StoreProduct& product)> onCredited;

    // Posts the purchase report for a store-completed product; on an OK
    // answer confirms it at the store, then applies the new balances.
    static void OnPurchasePerformed(bool success, const platform::StoreProduct* product);
    // The same report with its own ending: `done(true)` once credited and
    // confirmed, `done(false)` when the product stays pending.
    static void Report(const platform::StoreProduct& product, std::function<void(bool)> done);
};

// The signed-in player's request context.
api::RequestContext ShopRequestContext();

}  // namespace quill
