#pragma once
// Development store receipts in Google Play's form, as the server's
// development receipt verifier reads them:
//   {"Store":"GooglePlay","TransactionID":<orderId>,
//    "Payload":<text of {"json":<purchase data text>,"signature":<base64>}>}
// The purchase data is compact JSON with its members in Google's order, and
// the signature is RSA-SHA1 over exactly that text.
#include <cstdint>
#include <string>

#include "common/util/Result.h"

namespace quill {

struct PurchaseData {
    std::string orderId;
    std::string packageName;
    std::string productId;
    std::int64_t purchaseTime = 0;  // unix milliseconds
    std::string purchaseToken;
};

class DevReceipt {
  public:
    // {"orderId":…,"packageName":…,"productId":…,"purchaseTime":…,
    //  "purchaseState":0,"purchaseToken":…,"quantity":1}
    static std::string PurchaseDataText(const PurchaseData& data);
    // The whole receipt text, signed with the PEM private key.
    static Result<std::string> Make(const PurchaseData& data, const std::string& privateKeyPem);
    // A fresh order id and purchase token, unlike any earlier run's.
    static PurchaseData NewPurchase(const std::string& packageName, const std::string& productId,
                                    std::int64_t purchaseTimeMillis);
};

}  // namespace quill
