/*
 * Makes RSA keys for tests and turns purchase facts into receipts signed with them. The facts
 * become a JSON text, the text is signed, and text and signature are wrapped in the store's
 * receipt, which is then converted to the form the client sends. The signature covers the exact
 * bytes of the text, so the same string must be signed and embedded. A server accepts such
 * receipts only if the public key was put in its secrets file before it read it.
 */
#include "tests/server/StoreKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <fstream>

#include "common/util/Crypto.h"
#include "common/wire/PurchaseReceipt.h"

namespace quill::server::test {

// Copies of a StoreKey share the one key, which is freed with the last of them.
StoreKey StoreKey::Make() {
    return {std::shared_ptr<EVP_PKEY>(EVP_RSA_gen(2048), EVP_PKEY_free)};
}

std::string StoreKey::PublicPem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), key.get());
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    // `data` points into the BIO's own memory, so it is copied before the BIO is freed.
    return std::string(data, static_cast<size_t>(n));
}

std::string StoreKey::PublicDerBase64() const {
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer, which is why it is freed below.
    int n = i2d_PUBKEY(key.get(), &der);
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n > 0 ? n : 0));
    OPENSSL_free(der);
    return Base64Encode(out);
}

std::string StoreKey::Sign(const std::string& text) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    EXPECT_EQ(EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()), 1);
    // The first call only asks for the largest signature size, 256 bytes for a 2048-bit key; the
    // second one signs.
    EXPECT_EQ(EVP_DigestSign(ctx.get(), nullptr, &length,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size()),
              1);
    std::string sig(length, '\0');
    EXPECT_EQ(EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &length,
                             reinterpret_cast<const unsigned char*>(text.data()), text.size()),
              1);
    sig.resize(length);
    return Base64Encode(sig);
}

void TrustStoreKey(const std::string& secretsPath, const StoreKey& key) {
    std::ifstream in(secretsPath);
    nlohmann::json secrets = nlohmann::json::parse(in);
    secrets["rsaPublicKeyPem"] = key.PublicPem();
    // The old private key does not belong to the new public key. Other entries are kept.
    secrets.erase("rsaPrivateKeyPem");
    std::ofstream(secretsPath, std::ios::trunc) << secrets.dump();
}

std::string PurchaseDataText(const PurchaseFacts& f) {
    OrderedJson doc;
    doc["orderId"] = f.orderId;
    doc["packageName"] = f.packageName;
    doc["productId"] = f.productId;
    doc["purchaseTime"] = f.purchaseTime;
    doc["purchaseState"] = f.purchaseState;
    // Order "A-1" gets "token-A-1", so different orders have different tokens by default.
    doc["purchaseToken"] = f.purchaseToken.empty() ? "token-" + f.orderId : f.purchaseToken;
    doc["quantity"] = 1;
    return doc.dump();
}

std::string StoreReceiptText(const std::string& orderId, const std::string& dataText,
                             const std::string& signature) {
    OrderedJson payload;
    payload["json"] = dataText;
    payload["signature"] = signature;
    OrderedJson receipt;
    receipt["Store"] = "GooglePlay";
    receipt["TransactionID"] = orderId;
    // The payload goes in as a string, not an object, so the signed text inside it survives
    // parsing byte for byte.
    receipt["Payload"] = payload.dump();
    return receipt.dump();
}

OrderedJson ClientReceipt(const std::string& storeText) {
    auto receipt = api::ReceiptFromStoreText(storeText);
    EXPECT_TRUE(receipt.IsOk());
    return receipt.IsOk() ? receipt.Value() : OrderedJson::object();
}

OrderedJson SignedReceipt(const StoreKey& key, const PurchaseFacts& facts) {
    std::string data = PurchaseDataText(facts);
    return ClientReceipt(StoreReceiptText(facts.orderId, data, key.Sign(data)));
}

}  // namespace quill::server::test
