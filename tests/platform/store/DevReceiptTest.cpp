/*
 * Checks the receipts made for simulated purchases: their exact text, their nesting and their RSA
 * signature. The signature covers the purchase data as text, so member order and spacing matter as
 * much as the values. The tests therefore follow that text from PurchaseDataText through Make and
 * the client's rewrite to the verification.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/devformats/DevReceipt.h"
#include "common/wire/PurchaseReceipt.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

// Fixed values let the whole text be compared. State and quantity are not set here and come out as
// 0 and 1.
PurchaseData Sample() {
    PurchaseData data;
    data.orderId = "GPA.1234-5678-9012-34567";
    data.packageName = "com.lumenfold.bingo";
    data.productId = "com.lumenfold.bingo.iap.coin1";
    data.purchaseTime = 1767225600123;
    data.purchaseToken = "abc123";
    return data;
}

TEST(DevReceipt, PurchaseDataIsCompactInGooglesMemberOrder) {
    EXPECT_EQ(DevReceipt::PurchaseDataText(Sample()),
              R"({"orderId":"GPA.1234-5678-9012-34567","packageName":"com.lumenfold.bingo",)"
              R"("productId":"com.lumenfold.bingo.iap.coin1","purchaseTime":1767225600123,)"
              R"("purchaseState":0,"purchaseToken":"abc123","quantity":1})");
}

TEST(DevReceipt, HasTheUnifiedReceiptShape) {
    auto receipt = DevReceipt::Make(Sample(), testing::Keys().privatePem);
    ASSERT_TRUE(receipt) << receipt.Error();
    // An ordered parse is needed for the check of the first member: plain nlohmann::json sorts its
    // keys and would put Payload before Store.
    auto outer = nlohmann::ordered_json::parse(receipt.Value());
    ASSERT_EQ(outer.size(), 3u);
    EXPECT_EQ(outer.begin().key(), "Store");
    EXPECT_EQ(outer["Store"], "GooglePlay");
    EXPECT_EQ(outer["TransactionID"], "GPA.1234-5678-9012-34567");
    // The payload is JSON text inside a JSON string, so it needs a parse of its own.
    auto payload = nlohmann::ordered_json::parse(outer["Payload"].get<std::string>());
    EXPECT_EQ(payload["json"], DevReceipt::PurchaseDataText(Sample()));
    EXPECT_TRUE(
        testing::VerifyRsaSha1(testing::Keys().publicPem, payload["json"], payload["signature"]));
}

// The road the server sees: the client's receipt rewrite turns the texts
// into objects; the server signs off the compact text of "json".
TEST(DevReceipt, SignatureVerifiesAfterTheClientsRewriteAndFailsWhenAltered) {
    auto receipt = DevReceipt::Make(Sample(), testing::Keys().privatePem);
    ASSERT_TRUE(receipt);
    auto payload = api::ReceiptFromStoreText(receipt.Value());
    ASSERT_TRUE(payload) << payload.Error();
    const OrderedJson& json = payload.Value()["json"];
    const std::string signature = payload.Value()["signature"];
    ASSERT_TRUE(json.is_object());
    // The object must dump to the very bytes that were signed, which works because OrderedJson
    // keeps the member order and dump() adds no spaces.
    EXPECT_TRUE(testing::VerifyRsaSha1(testing::Keys().publicPem, json.dump(), signature));

    struct Change {
        const char* member;
        OrderedJson value;
    } changes[] = {{"productId", "com.lumenfold.bingo.iap.coin4"},
                   {"quantity", 2},
                   {"orderId", "GPA.0000-0000-0000-00000"}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.member);
        // Each round starts from a fresh copy and replaces an existing member in place, so the
        // changed value alone breaks the signature.
        OrderedJson altered = json;
        altered[c.member] = c.value;
        EXPECT_FALSE(testing::VerifyRsaSha1(testing::Keys().publicPem, altered.dump(), signature));
    }
}

TEST(DevReceipt, RefusesAKeyThatIsNotAPrivateKey) {
    for (const std::string& pem : {std::string(), testing::Keys().publicPem, std::string("junk")}) {
        auto receipt = DevReceipt::Make(Sample(), pem);
        EXPECT_FALSE(receipt);
        // PEM text opens with a BEGIN line, so finding that word would mean the key had been
        // quoted.
        EXPECT_EQ(receipt.Error().find("BEGIN"), std::string::npos) << "no key text in errors";
    }
}

TEST(DevReceipt, EveryPurchaseGetsItsOwnOrderAndToken) {
    // Both calls get the same arguments, so any difference comes from the generated parts.
    PurchaseData a = DevReceipt::NewPurchase("pkg", "p", 1),
                 b = DevReceipt::NewPurchase("pkg", "p", 1);
    EXPECT_NE(a.orderId, b.orderId);
    EXPECT_NE(a.purchaseToken, b.purchaseToken);
    EXPECT_EQ(a.orderId.size(), std::string("GPA.1234-5678-9012-34567").size());
    EXPECT_EQ(a.orderId.substr(0, 4), "GPA.");
}

}  // namespace
}  // namespace quill::platform
