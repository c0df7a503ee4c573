#pragma once
// RSA keys made by a test, and store receipts signed with them in the form
// the desktop store writes (the client then rewrites it, as the game does).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <openssl/evp.h>

#include "common/records/JsonRecord.h"

namespace quill::server::test {

struct StoreKey {
    std::shared_ptr<EVP_PKEY> key;
    static StoreKey Make();
    std::string PublicPem() const;
    std::string PublicDerBase64() const;  // as the Play Console shows a key
    // Base64 RSA-SHA1 signature of `text`.
    std::string Sign(const std::string& text) const;
};

struct PurchaseFacts {
    PurchaseFacts(std::string order, std::string product, std::string token = "")
        : orderId(std::move(order)),
          productId(std::move(product)),
          purchaseToken(std::move(token)) {}
    std::string orderId;
    std::string productId;
    std::string purchaseToken;
    int purchaseState = 0;
    std::string packageName = "com.lumenfold.bingo";
    int64_t purchaseTime = 1767225600000;
};

// Makes `secretsPath` (a development secrets file) trust `key` for receipts.
void TrustStoreKey(const std::string& secretsPath, const StoreKey& key);

// The purchase data text as the store writes it (member order of Google's).
std::string PurchaseDataText(const PurchaseFacts& facts);
// The store's receipt text around purchase data and its signature.
std::string StoreReceiptText(const std::string& orderId, const std::string& dataText,
                             const std::string& signature);
// The `receipt` member the client sends for that receipt text.
OrderedJson ClientReceipt(const std::string& storeText);
// Signs `facts` with `key` and makes the client's receipt of it.
OrderedJson SignedReceipt(const StoreKey& key, const PurchaseFacts& facts);

}  // namespace quill::server::test
