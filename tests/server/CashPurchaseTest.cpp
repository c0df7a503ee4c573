// Cash purchases: a store receipt is verified before anything is credited, and
// each purchase credits its account once however often it is sent.
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "server/rules/ShopRules.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/StoreKeys.h"

namespace quill::server::test {
namespace {

// Each test buys through real requests to a running server and judges the result by the account
// row read before and after, so a wrong credit shows even when the answer looks right. Adjust
// makes a signing key and puts it in the secrets file named by the server's options. Receipt later
// signs with that same key, which is what makes its receipts acceptable. Fixtures further down
// change which keys the server knows and whether it accepts sandbox purchases, and reuse the same
// before-and-after comparison.
class CashPurchaseTest : public ServerTest {
  protected:
    // The server trusts a key this test made, written into its secrets file.
    void Adjust(ServerOptions& o) override {
        // The key must exist before it is written to the secrets file, and it stays in the member
        // because Receipt signs with it later.
        storeKey = StoreKey::Make();
        TrustStoreKey(o.secrets, storeKey);
        // The flag is copied into the options here, so a derived fixture has to set it before
        // calling this method.
        o.sandbox = sandbox;
    }

    // The order id comes first in the purchase facts but second in the parameters. Both are
    // strings, so swapping them would still compile.
    OrderedJson Receipt(const std::string& productId, const std::string& orderId) const {
        return SignedReceipt(storeKey, {orderId, productId});
    }

    StoreKey storeKey;
    bool sandbox = false;
};

// Gives after minus before for each balance, so a credit is positive and a charge negative. It
// covers the wallet only; tests that need the rest of the account unchanged compare whole
// AccountRow values.
Wallet Diff(const AccountRow& before, const AccountRow& after) {
    Wallet d;
    d.coin = after.wallet.coin - before.wallet.coin;
    d.ticket = after.wallet.ticket - before.wallet.ticket;
    d.key = after.wallet.key - before.wallet.key;
    for (int i = 0; i < kPowerItemCount; ++i)
        d.items[i] = after.wallet.items[i] - before.wallet.items[i];
    return d;
}

TEST_P(CashPurchaseTest, EveryCashPackCreditsItsGoodsOnceAndARepeatOnlyAnswers) {
    Player p = Login("buyer");
    int n = 0;
    for (const ShopProduct& product : app->Content().shop) {
        // Only products with payment method 0 are bought here; the others are not paid for with a
        // receipt.
        if (product.paymentMethod != 0) continue;
        ++n;
        // Each product gets its own order id, GPA.1000-1 for the first and GPA.1000-2 for the
        // next. A shared id would make the second product look like a repeat of the first
        // purchase.
        OrderedJson receipt = Receipt(product.productId, "GPA.1000-" + std::to_string(n));
        // Read again on every pass, because the same player keeps the goods of the earlier
        // products.
        AccountRow before = Account(p.Id());
        Reply r = Send(api::CashPurchase(p.ctx, product.productId, receipt), p);
        ASSERT_TRUE(r.Ok()) << product.productId << ": " << r.text;
        GameData data;
        // The answer is applied to an empty GameData, so whatever data.user holds afterwards came
        // from this answer alone.
        api::PurchaseOutcome outcome = api::ApplyPurchase(r.answer, data);
        ASSERT_TRUE(outcome.userReplaced);
        ASSERT_TRUE(outcome.shopResult.has_value());
        AccountRow after = Account(p.Id());
        Wallet d = Diff(before, after);
        // A product of another type must add no coins, so a ticket pack that also paid coins would
        // fail here. The ticket check below mirrors this.
        EXPECT_EQ(d.coin, product.type == GoodsType::Coin ? product.value : 0) << product.productId;
        EXPECT_EQ(d.ticket, product.type == GoodsType::Ticket ? product.value : 0)
            << product.productId;
        // The sum avoids a branch on the type: for a coin pack the ticket part should be zero, and
        // the other way round.
        EXPECT_EQ(outcome.shopResult->coin + outcome.shopResult->ticket, product.value);
        // The user in the answer carries the new balance, not the amount bought.
        EXPECT_EQ(data.user.coin, after.wallet.coin);
        EXPECT_TRUE(LedgerHas("cash:GPA.1000-" + std::to_string(n)));

        // The client resends a purchase it did not hear back about.
        Reply again = Send(api::CashPurchase(p.ctx, product.productId, receipt), p);
        ASSERT_TRUE(again.Ok()) << again.text;
        // The whole row is compared, not just the coins, so a repeat may not alter any other
        // compared field either.
        EXPECT_EQ(Account(p.Id()), after) << product.productId;
        EXPECT_EQ(again.User().coin, after.wallet.coin);
    }
    // Without this the test would pass on a catalogue with no cash products, having checked
    // nothing.
    EXPECT_GT(n, 0);
}

TEST_P(CashPurchaseTest, ReceiptsThatProveNothingAreRefusedAndCreditNothing) {
    Player p = Login("forger");
    Player other = Login("bystander");
    const std::string coin1 = "com.lumenfold.bingo.iap.coin1";
    const std::string coin4 = "com.lumenfold.bingo.iap.coin4";
    // This key is never written to the secrets file, so its signatures are well formed but unknown
    // to the server.
    StoreKey foreignKey = StoreKey::Make();

    // Already credited to the other account.
    OrderedJson theirs = Receipt(coin1, "GPA.2000-0");
    // This purchase has to succeed first. Otherwise the cases that reuse its order or token would
    // not be about a purchase already credited.
    ASSERT_TRUE(Send(api::CashPurchase(other.ctx, coin1, theirs), other).Ok());

    std::string data = PurchaseDataText({"GPA.2000-1", coin1});
    std::string tampered = data;
    // The two ids differ only in their last digit, so the altered text keeps its length and form.
    // The signature is still made over the untouched copy in data.
    tampered.replace(tampered.find(coin1), coin1.size(), coin4);
    OrderedJson reordered = Receipt(coin1, "GPA.2000-2");
    {
        OrderedJson json = reordered["json"];
        OrderedJson flipped = OrderedJson::object();
        // OrderedJson keeps insertion order, so walking backwards yields the same members and
        // values in a different text. The signature covers the text, hence the expected refusal.
        for (auto it = json.rbegin(); it != json.rend(); ++it) flipped[it.key()] = it.value();
        reordered["json"] = flipped;
    }
    OrderedJson badBase64 = Receipt(coin1, "GPA.2000-3");
    badBase64["signature"] = "not base64!";
    api::ApiRequest sandboxed = api::CashPurchase(p.ctx, coin1, Receipt(coin1, "GPA.2000-4"));
    // The receipt itself is properly signed; only this flag in the request differs from a good
    // purchase.
    sandboxed.body["isSandbox"] = true;
    PurchaseFacts pending{"GPA.2000-5", coin1};
    pending.purchaseState = 1;
    // The same purchase token under a new order id.
    PurchaseFacts sameToken{"GPA.2000-6", coin1, "token-GPA.2000-0"};

    // All requests are built before any is sent. Three cases share order GPA.2000-1, so the single
    // ledger check at the end covers them together.
    struct Case {
        const char* what;
        api::ApiRequest request;
        Code code;
    } cases[] = {
        {"signed by another key",
         api::CashPurchase(p.ctx, coin1, SignedReceipt(foreignKey, {"GPA.2000-1", coin1})),
         Code::Unauthorized},
        {"data changed after signing",
         api::CashPurchase(
             p.ctx, coin4,
             ClientReceipt(StoreReceiptText("GPA.2000-1", tampered, storeKey.Sign(data)))),
         Code::Unauthorized},
        {"members reordered", api::CashPurchase(p.ctx, coin1, reordered), Code::Unauthorized},
        {"signature not base64", api::CashPurchase(p.ctx, coin1, badBase64), Code::Unauthorized},
        {"receipt for another product",
         api::CashPurchase(p.ctx, coin4, Receipt(coin1, "GPA.2000-1")), Code::Conflict},
        {"purchase not completed",
         api::CashPurchase(p.ctx, coin1, SignedReceipt(storeKey, pending)), Code::Conflict},
        {"sandbox purchase", sandboxed, Code::Unauthorized},
        {"another account's purchase", api::CashPurchase(p.ctx, coin1, theirs), Code::Unauthorized},
        {"another account's purchase token",
         api::CashPurchase(p.ctx, coin1, SignedReceipt(storeKey, sameToken)), Code::Unauthorized},
        {"coin product with a receipt",
         api::CashPurchase(p.ctx, "quill.key.5", Receipt("quill.key.5", "GPA.2000-7")),
         Code::BadRequest},
        {"unknown product",
         api::CashPurchase(p.ctx, "com.other.game", Receipt("com.other.game", "GPA.2000-8")),
         Code::NotFound},
        {"receipt without purchase data",
         api::CashPurchase(p.ctx, coin1, OrderedJson{{"signature", storeKey.Sign("{}")}}),
         Code::BadRequest},
    };
    // Taken after the bystander's purchase was credited, so that credit is not mistaken for an
    // effect of the refused requests.
    AccountRow before = Account(p.Id());
    AccountRow otherBefore = Account(other.Id());
    for (const Case& c : cases) {
        Reply r = Send(c.request, p);
        EXPECT_EQ(r.Status(), static_cast<int>(c.code)) << c.what << ": " << r.text;
    }
    EXPECT_EQ(Account(p.Id()), before);
    EXPECT_EQ(Account(other.Id()), otherBefore);
    EXPECT_FALSE(LedgerHas("cash:GPA.2000-1"));
}

TEST_P(CashPurchaseTest, OneReceiptSentFromManyConnectionsAtOnceCreditsOnce) {
    Player p = Login("impatient");
    const ShopProduct* product = app->Content().FindProduct("com.lumenfold.bingo.iap.coin2");
    ASSERT_NE(product, nullptr);
    OrderedJson receipt = Receipt(product->productId, "GPA.3000-1");
    int64_t coins = Account(p.Id()).wallet.coin;
    // Sized before the threads start and never resized, so each thread can write to its own
    // element without a lock.
    std::vector<Reply> replies(6);
    std::vector<std::thread> threads;
    for (auto& r : replies)
        threads.emplace_back(
            [&] { r = Send(api::CashPurchase(p.ctx, product->productId, receipt), p); });
    // The replies may be read only after every thread has finished writing.
    for (auto& t : threads) t.join();
    for (const Reply& r : replies) EXPECT_TRUE(r.Ok()) << r.text;
    // Two credits would give coins plus twice the value, so the exact sum catches even one extra.
    EXPECT_EQ(Account(p.Id()).wallet.coin, coins + product->value);
}

TEST_P(CashPurchaseTest, TheSuperSpinPaysTheDrawnSliceTenTimes) {
    Player p = Login("spinner");
    const auto& wheel = app->Content().wheel;
    // The number serves both as index into the wheel and as the slice the request names, so each
    // must be a valid slice.
    for (int win : {0, 3, 7}) {
        const Prize& slice = wheel[win];
        AccountRow before = Account(p.Id());
        OrderedJson receipt =
            Receipt(ShopRules::kSuperWheelProduct, "GPA.4000-" + std::to_string(win));
        Reply r = Send(
            api::SuperWheelCashPurchase(p.ctx, ShopRules::kSuperWheelProduct, win, receipt), p);
        ASSERT_TRUE(r.Ok()) << r.text;
        Wallet d = Diff(before, Account(p.Id()));
        // Slices may pay different kinds of goods, so all gains are added up and compared with the
        // slice's value times ten: a slice worth 5 must yield 50.
        int64_t got = d.coin + d.ticket + d.key;
        for (int64_t item : d.items) got += item;
        EXPECT_EQ(got, int64_t(slice.value) * 10) << "slice " << win;
        EXPECT_EQ(r.User().coin, Account(p.Id()).wallet.coin);
        // The wheel's free spin stays as it was.
        EXPECT_EQ(Account(p.Id()).wheelBonusAt, before.wheelBonusAt);
    }
    // The same product sent as an ordinary purchase names no slice and is refused. The unused
    // order id makes sure this is not answered as a repeat.
    OrderedJson receipt = Receipt(ShopRules::kSuperWheelProduct, "GPA.4000-9");
    AccountRow before = Account(p.Id());
    EXPECT_EQ(Send(api::CashPurchase(p.ctx, ShopRules::kSuperWheelProduct, receipt), p).Status(),
              static_cast<int>(Code::BadRequest));
    EXPECT_EQ(Account(p.Id()), before);
}

// GoogleTest runs TEST_P bodies only for instantiated suites, and a derived fixture is a suite of
// its own, so each one needs its own line like this.
QUILL_ON_BOTH_BACKENDS(CashPurchaseTest);

class SandboxPurchaseTest : public CashPurchaseTest {
  protected:
    void Adjust(ServerOptions& o) override {
        // Must precede the base call, which copies the flag into the options.
        sandbox = true;
        CashPurchaseTest::Adjust(o);
    }
};

TEST_P(SandboxPurchaseTest, ASandboxServerCreditsTestPurchases) {
    Player p = Login("tester");
    const std::string coin1 = "com.lumenfold.bingo.iap.coin1";
    api::ApiRequest request = api::CashPurchase(p.ctx, coin1, Receipt(coin1, "GPA.5000-1"));
    // The same flag is refused as Unauthorized by the default fixture above; here it must lead to
    // a credit.
    request.body["isSandbox"] = true;
    int64_t coins = Account(p.Id()).wallet.coin;
    ASSERT_TRUE(Send(request, p).Ok());
    EXPECT_EQ(Account(p.Id()).wallet.coin, coins + app->Content().FindProduct(coin1)->value);
}

QUILL_ON_BOTH_BACKENDS(SandboxPurchaseTest);

}  // namespace
}  // namespace quill::server::test

namespace quill::server::test {
namespace {

// Without --dev receipts must carry the store's (Google Play's) signature:
// the development key in the same secrets file is not trusted.
class ProductionPurchaseTest : public ServerTest {
  protected:
    // Puts two keys into one secrets file, the development key through the helper and the store
    // key by editing the JSON, then runs without dev mode so that the server has to choose between
    // them.
    void Adjust(ServerOptions& o) override {
        o.dev = false;
        playKey = StoreKey::Make();
        devKey = StoreKey::Make();
        TrustStoreKey(o.secrets, devKey);
        std::ifstream in(o.secrets);
        // The file is read completely before it is truncated below, so its other members survive
        // the rewrite.
        nlohmann::json secrets = nlohmann::json::parse(in);
        if (withPlayKey) secrets["googlePlayPublicKey"] = playKey.PublicDerBase64();
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before Adjust returns.
        std::ofstream(o.secrets, std::ios::trunc) << secrets.dump();
    }
    StoreKey playKey, devKey;
    bool withPlayKey = true;
};

TEST_P(ProductionPurchaseTest, OnlyTheStoresKeyIsTrusted) {
    Player p = Login("customer");
    const std::string coin1 = "com.lumenfold.bingo.iap.coin1";
    AccountRow before = Account(p.Id());
    // Signed with a key that is present in the secrets file, so the refusal shows that presence
    // alone is not enough outside dev mode.
    Reply dev =
        Send(api::CashPurchase(p.ctx, coin1, SignedReceipt(devKey, {"GPA.6000-1", coin1})), p);
    EXPECT_EQ(dev.Status(), static_cast<int>(Code::Unauthorized));
    EXPECT_EQ(Account(p.Id()), before);
    Reply play =
        Send(api::CashPurchase(p.ctx, coin1, SignedReceipt(playKey, {"GPA.6000-2", coin1})), p);
    ASSERT_TRUE(play.Ok()) << play.text;
    EXPECT_EQ(Account(p.Id()).wallet.coin,
              before.wallet.coin + app->Content().FindProduct(coin1)->value);
}

QUILL_ON_BOTH_BACKENDS(ProductionPurchaseTest);

class UnconfiguredStoreTest : public ProductionPurchaseTest {
  protected:
    void Adjust(ServerOptions& o) override {
        // Set before the base call, which reads it to decide whether to write the store key.
        withPlayKey = false;
        ProductionPurchaseTest::Adjust(o);
    }
};

TEST_P(UnconfiguredStoreTest, CashPurchasesAreNotServedWithoutTheStoresKey) {
    Player p = Login("early");
    const std::string coin1 = "com.lumenfold.bingo.iap.coin1";
    AccountRow before = Account(p.Id());
    EXPECT_EQ(Send(api::CashPurchase(p.ctx, coin1, SignedReceipt(devKey, {"GPA.6100-1", coin1})), p)
                  .Status(),
              static_cast<int>(Code::Unsupported));
    EXPECT_EQ(Account(p.Id()), before);
}

QUILL_ON_BOTH_BACKENDS(UnconfiguredStoreTest);

}  // namespace
}  // namespace quill::server::test
