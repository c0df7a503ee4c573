#pragma once
// A store purchase as the client forwards it: `receipt.json` (the purchase
// data, an object) and `receipt.signature` (base64 RSA-SHA1 over the compact
// text of that object, members in the order the store wrote them). Nothing in
// it is believed before the signature checks out.

#include <string>
#include <string_view>

#include "server/core/Status.h"

namespace quill::server {

struct StorePurchase {
    std::string orderId;
    std::string purchaseToken;
    std::string productId;
    std::string packageName;
};

class StoreReceipt {
  public:
    // `paramsText` is the request's JSON text: the receipt is read from it
    // again with member order kept, which the parsed form loses.
    static Result<StorePurchase> Verify(std::string_view paramsText, const std::string& publicKey);
};

}  // namespace quill::server
