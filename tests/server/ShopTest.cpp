// Coin purchases: the price is debited and the goods credited together.
#include <thread>

#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Checks coin purchases by sending requests to the server and comparing the stored account row
// from before with the one after. Tests that depend on a balance write it straight into the store
// with SetCoins, and do so before taking the snapshot they compare against. The successful path
// also feeds the answer through the client's ApplyPurchase, so the client's data and the server's
// row are held to the same numbers. The other tests cover a balance one coin short, four purchases
// at once, and requests that must be refused.
class ShopTest : public ServerTest {
  protected:
    // Load, change and save happen in one store transaction, and a failed load returns its status
    // instead of saving. The ASSERT leaves only this helper, so the calling test records the
    // failure but keeps running.
    void SetCoins(int64_t id, int64_t coins) {
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(id);
            if (!a.ok()) return a.status();
            (*a)->wallet.coin = coins;
            return tx.SaveAccount(**a);
        });
        ASSERT_TRUE(s.ok());
    }
};

TEST_P(ShopTest, CoinPurchasesDeliverEveryKindOfGoods) {
    Player p = Login("shopper");
    SetCoins(p.Id(), 100000);
    for (const ShopProduct& product : app->Content().shop) {
        if (product.paymentMethod != 1) continue;
        // Taken anew for each product, because the purchases add up on one account and each
        // difference must belong to a single product.
        AccountRow a = Account(p.Id());
        Reply r = Send(api::CoinPurchase(p.ctx, product.productId), p);
        ASSERT_TRUE(r.Ok()) << product.productId << ": " << r.text;
        GameData data;
        api::PurchaseOutcome outcome = api::ApplyPurchase(r.answer, data);
        ASSERT_TRUE(outcome.userReplaced);
        ASSERT_TRUE(outcome.shopResult.has_value());
        AccountRow b = Account(p.Id());
        // A product that itself pays coins is debited and credited in one purchase: at price 100
        // and value 250 the balance must rise by 150. For other goods this is 0 and only the price
        // leaves.
        int64_t gotCoin = product.type == GoodsType::Coin ? product.value : 0;
        EXPECT_EQ(b.wallet.coin, a.wallet.coin - int64_t(product.price) + gotCoin)
            << product.productId;
        const ShopResultModel& res = *outcome.shopResult;
        switch (product.type) {
            case GoodsType::Ticket:
                EXPECT_EQ(b.wallet.ticket - a.wallet.ticket, product.value);
                EXPECT_EQ(res.ticket, product.value);
                break;
            case GoodsType::Key:
                EXPECT_EQ(b.wallet.key - a.wallet.key, product.value);
                EXPECT_EQ(res.key, product.value);
                break;
            case GoodsType::Power: {
                // A Power product names which item it credits, and that item's number is the index
                // into the wallet's items.
                int i = static_cast<int>(*product.item);
                EXPECT_EQ(b.wallet.items[i] - a.wallet.items[i], product.value);
                EXPECT_EQ(res.ItemTotalCount(), product.value);
                break;
            }
            default:
                break;
        }
        EXPECT_EQ(data.user.coin, b.wallet.coin);
    }
}

TEST_P(ShopTest, APriceAboveTheCoinsChangesNothing) {
    Player p = Login("short");
    const ShopProduct* product = app->Content().FindProduct("quill.ticket.10");
    ASSERT_NE(product, nullptr);
    // One coin under the price is the largest balance that must still be refused; the exact price
    // further down is the smallest that must pass, leaving 0.
    SetCoins(p.Id(), int64_t(product->price) - 1);
    AccountRow before = Account(p.Id());
    EXPECT_EQ(Send(api::CoinPurchase(p.ctx, product->productId), p).Status(),
              static_cast<int>(Code::NotEnough));
    EXPECT_EQ(Account(p.Id()), before);
    SetCoins(p.Id(), int64_t(product->price));
    ASSERT_TRUE(Send(api::CoinPurchase(p.ctx, product->productId), p).Ok());
    EXPECT_EQ(Account(p.Id()).wallet.coin, 0);
}

TEST_P(ShopTest, CoinsForOnePurchaseBuyOnlyOneOfTwoAtOnce) {
    Player p = Login("racing");
    const ShopProduct* product = app->Content().FindProduct("quill.key.5");
    ASSERT_NE(product, nullptr);
    // One and a half prices pay for one purchase but not two. With integer division an odd price
    // works too: 101 gives 151, one purchase leaves 50, and 101 / 2 is 50.
    SetCoins(p.Id(), int64_t(product->price) * 3 / 2);
    int64_t keys = Account(p.Id()).wallet.key;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves under them.
    std::vector<Reply> replies(4);
    std::vector<std::thread> threads;
    for (auto& r : replies)
        threads.emplace_back([&] { r = Send(api::CoinPurchase(p.ctx, product->productId), p); });
    for (auto& t : threads) t.join();
    int ok = 0;
    for (const Reply& r : replies) ok += r.Ok();
    EXPECT_EQ(ok, 1);
    AccountRow after = Account(p.Id());
    EXPECT_EQ(after.wallet.coin, int64_t(product->price) / 2);
    EXPECT_EQ(after.wallet.key, keys + product->value);
}

TEST_P(ShopTest, PurchasesThisServerDoesNotSellAreRefused) {
    Player p = Login("refusals");
    AccountRow before = Account(p.Id());
    OrderedJson receipt = {{"json", "{}"}, {"signature", "c2ln"}};
    struct Case {
        const char* what;
        api::ApiRequest request;
        Code code;
    } cases[] = {
        {"unknown product", api::CoinPurchase(p.ctx, "quill.free.money"), Code::NotFound},
        {"cash product asked for coins", api::CoinPurchase(p.ctx, "com.lumenfold.bingo.iap.coin1"),
         Code::BadRequest},
        {"combo offer", api::ComboCoinPurchase(p.ctx, "quill.ticket.10", "offer-1"),
         Code::NotFound},
        {"cash purchase", api::CashPurchase(p.ctx, "com.lumenfold.bingo.iap.coin1", receipt),
         Code::BadRequest},
    };
    for (const Case& c : cases) {
        Reply r = Send(c.request, p);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_EQ(r.Status(), static_cast<int>(c.code)) << c.what << ": " << r.text;
    }
    // One snapshot spans all the cases, so a refusal that changed the row would show here even
    // though its status was right.
    EXPECT_EQ(Account(p.Id()), before);
}

QUILL_ON_BOTH_BACKENDS(ShopTest);

}  // namespace
}  // namespace quill::server::test
