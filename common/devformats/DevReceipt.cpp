#include "common/devformats/DevReceipt.h"

#include <nlohmann/json.hpp>

#include "common/util/Crypto.h"

namespace quill {
namespace {

// Digits drawn from random hex, for an order id shaped like Google's.
std::string Digits(const std::string& hex, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('0' + (hex[i] % 10));
    return out;
}

}  // namespace

std::string DevReceipt::PurchaseDataText(const PurchaseData& data) {
    nlohmann::ordered_json doc;
    doc["orderId"] = data.orderId;
    doc["packageName"] = data.packageName;
    doc["productId"] = data.productId;
    doc["purchaseTime"] = data.purchaseTime;
    doc["purchaseState"] = 0;
    doc["purchaseToken"] = data.purchaseToken;
    doc["quantity"] = 1;
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<std::string> DevReceipt::Make(const PurchaseData& data, const std::string& privateKeyPem) {
    std::string json = PurchaseDataText(data);
    auto signature = SignRsaSha1Base64(privateKeyPem, json);
    if (!signature) return Result<std::string>::Fail(signature.Error());
    nlohmann::ordered_json payload;
    payload["json"] = json;
    payload["signature"] = signature.Value();
    nlohmann::ordered_json receipt;
    receipt["Store"] = "GooglePlay";
    receipt["TransactionID"] = data.orderId;
    receipt["Payload"] = payload.dump();
    return Result<std::string>::Ok(receipt.dump());
}

PurchaseData DevReceipt::NewPurchase(const std::string& packageName, const std::string& productId,
                                     std::int64_t purchaseTimeMillis) {
    std::string hex = RandomHex(24);
    PurchaseData data;
    data.orderId = "GPA." + Digits(hex, 4) + "-" + Digits(hex.substr(4), 4) + "-" +
                   Digits(hex.substr(8), 4) + "-" + Digits(hex.substr(12), 5);
    data.packageName = packageName;
    data.productId = productId;
    data.purchaseTime = purchaseTimeMillis;
    data.purchaseToken = RandomHex(24);
    return data;
}

}  // namespace quill
