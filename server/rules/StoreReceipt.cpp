/*
 * Checks a purchase receipt sent by the client and extracts the purchase from it. Verify parses
 * the request text again, rebuilds the signed text from the purchase object and tests the
 * signature, and only then looks at the fields. Crediting and guarding against reuse are left to
 * the caller.
 */
#include "server/rules/StoreReceipt.h"

#include <nlohmann/json.hpp>

#include "common/util/Crypto.h"

namespace quill::server {
namespace {

// Google's ids are short; the bound keeps them fit for ledger keys.
bool ShortText(const nlohmann::ordered_json& doc, const char* name, size_t max) {
    // A missing, non-string, empty or overlong member fails alike; the length is counted in bytes.
    auto it = doc.find(name);
    return it != doc.end() && it->is_string() && !it->get_ref<const std::string&>().empty() &&
           it->get_ref<const std::string&>().size() <= max;
}

}  // namespace

Result<StorePurchase> StoreReceipt::Verify(std::string_view paramsText,
                                           const std::string& publicKey) {
    // Parsing without exceptions yields a discarded value on bad JSON, which fails the is_object
    // test below.
    auto params = nlohmann::ordered_json::parse(paramsText, nullptr, false);
    if (!params.is_object() || !params.contains("receipt"))
        return Status(Code::BadRequest, "no receipt");
    const auto& receipt = params["receipt"];
    if (!receipt.is_object()) return Status(Code::BadRequest, "receipt must be an object");
    auto json = receipt.find("json");
    auto signature = receipt.find("signature");
    if (json == receipt.end() || !json->is_object() || signature == receipt.end() ||
        !signature->is_string())
        return Status(Code::BadRequest, "receipt needs the purchase data object and its signature");
    auto sig = Base64Decode(signature->get_ref<const std::string&>());
    if (!sig) return Status(Code::Unauthorized, "receipt signature is not base64");
    // The signature covers exact bytes, so spacing and member order matter: {"b": 1, "a": 2}
    // becomes {"b":1,"a":2}. The replace handler keeps invalid UTF-8 from throwing.
    std::string signedText =
        json->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (publicKey.empty() || !RsaSha1Verify(publicKey, signedText, *sig))
        return Status(Code::Unauthorized, "receipt signature does not verify");

    const auto& data = *json;
    if (!ShortText(data, "orderId", 200) || !ShortText(data, "purchaseToken", 1000) ||
        !ShortText(data, "productId", 200))
        return Status(Code::BadRequest, "purchase data lacks its order id, token or product");
    // Only the integer 0 passes; a missing state or the string "0" is refused.
    auto state = data.find("purchaseState");
    if (state == data.end() || !state->is_number_integer() || state->get<int64_t>() != 0)
        return Status(Code::Conflict, "purchase is not in the purchased state");
    StorePurchase p;
    p.orderId = data["orderId"].get<std::string>();
    p.purchaseToken = data["purchaseToken"].get<std::string>();
    p.productId = data["productId"].get<std::string>();
    // Optional: left empty when absent, so a caller that cares must check it.
    if (auto pkg = data.find("packageName"); pkg != data.end() && pkg->is_string())
        p.packageName = *pkg;
    return p;
}

}  // namespace quill::server
