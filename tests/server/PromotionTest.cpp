// Promotions: only running ones are shown, each offer sells up to its count
// per account, a combo's offers unlock in order, cash offers need a receipt.
#include <chrono>
#include <set>
#include <stdexcept>

#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/ServerApp.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"
#include "tests/server/StoreKeys.h"

namespace quill::server::test {
namespace {

// Buys promotion offers through the server's shop requests and checks wallet, counts and refusals.
// Cash purchases carry a receipt signed with a key made for the test, which Adjust registers
// before the server starts. The tests take offers and prices from the loaded content, read
// accounts back from the store, and run the answers through the game's own code to see what a
// player would see.
class PromotionTest : public ServerTest {
  protected:
    void Adjust(ServerOptions& o) override {
        storeKey = StoreKey::Make();
        TrustStoreKey(o.secrets, storeKey);
    }
    void SetCoins(int64_t id, int64_t coins) {
        // Load, change and save happen in one store transaction. The account has to exist, as a
        // missing one is not checked for.
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(id);
            if (!a.ok()) return a.status();
            (*a)->wallet.coin = coins;
            return tx.SaveAccount(**a);
        });
        ASSERT_TRUE(s.ok());
    }
    // The reference points into the running app's content, so it is good only while the app lives.
    // An unknown id throws, which fails the test at a mistyped name.
    const PromotionOffer& Offer(const std::string& offerId) {
        for (const Promotion& p : app->Content().promotions)
            for (const PromotionOffer& o : p.offers)
                if (o.offerId == offerId) return o;
        throw std::runtime_error("no offer " + offerId);
    }
    // The order id is what tells one purchase from another: the same id again is the store's
    // resend, a new one is a new purchase.
    api::ApiRequest Cash(const Player& p, const std::string& offerId, const std::string& orderId) {
        const PromotionOffer& o = Offer(offerId);
        return api::OfferCashPurchase(p.ctx, o.productId, offerId,
                                      SignedReceipt(storeKey, {orderId, o.productId}));
    }
    api::ApiRequest Coins(const Player& p, const std::string& offerId) {
        return api::ComboCoinPurchase(p.ctx, Offer(offerId).productId, offerId);
    }
    // The items are drawn at random, so the tests can only compare the total over all kinds.
    static int64_t Items(const AccountRow& a) {
        int64_t n = 0;
        for (int64_t i : a.wallet.items) n += i;
        return n;
    }
    DateTime Now() const { return DateTime{std::chrono::seconds(clock.Now())}; }
    StoreKey storeKey;
};

TEST_P(PromotionTest, LoginListsOnlyRunningPromotionsWithTheAccountsCounts) {
    Player p = Login("browser");
    // Bought before the login below, so that the list has a count other than zero to show.
    ASSERT_TRUE(Send(Coins(p, "combo-free"), p).Ok());
    Reply r = Send(api::Login(Device("browser"), LoginProvider::Guest, ""), "");
    ASSERT_TRUE(r.Ok()) << r.text;
    GameData data;
    api::ApplyLogin(r.answer, data, LoginProvider::Guest, Device("browser").appVersion);
    std::set<int> shown;
    ASSERT_TRUE(data.promotions.has_value());
    for (const PromotionModel& m : *data.promotions) shown.insert(m.promotionId);
    std::set<int> running;
    for (const Promotion& pr : app->Content().promotions)
        if (pr.RunningAt(clock.Now())) running.insert(pr.promotionId);
    EXPECT_EQ(shown, running);
    // Without a promotion that is not running, the comparison above would hold even if the server
    // listed them all.
    EXPECT_LT(running.size(), app->Content().promotions.size())
        << "the content holds an ended promotion";
    ASSERT_TRUE(data.ComboPromotion(Now()).has_value());
    EXPECT_EQ(data.ComboPromotion(Now())->offers[0].own, 1);
    EXPECT_EQ(data.ComboPromotion(Now())->offers[1].own, 0);

    // The clock goes to exactly the latest end time, and the list has to be empty then: a
    // promotion no longer runs in the second it ends.
    int64_t last = 0;
    for (const Promotion& pr : app->Content().promotions) last = std::max(last, pr.endTime);
    clock.Set(last);
    Reply later = Send(api::Login(Device("browser"), LoginProvider::Guest, ""), "");
    ASSERT_TRUE(later.Ok());
    EXPECT_TRUE(later.body["promotions"].empty());
}

TEST_P(PromotionTest, AComboSellsItsOffersInOrderEachUpToItsCount) {
    Player p = Login("comber");
    // With no coins, the refusals below show which rule is checked first: an offer out of order is
    // a Conflict, not a NotEnough.
    SetCoins(p.Id(), 0);
    const PromotionOffer& free = Offer("combo-free");
    const PromotionOffer& coins = Offer("combo-coins");
    const PromotionOffer& cash = Offer("combo-cash");
    AccountRow start = Account(p.Id());
    EXPECT_EQ(Send(Coins(p, "combo-coins"), p).Status(), static_cast<int>(Code::Conflict))
        << "offer 1 first";
    EXPECT_EQ(Send(Cash(p, "combo-cash", "GPA.8000-0"), p).Status(),
              static_cast<int>(Code::Conflict));
    // Taken after the coins were set, so any change here would come from the two refused
    // purchases.
    EXPECT_EQ(Account(p.Id()), start);

    Reply r = Send(Coins(p, "combo-free"), p);
    ASSERT_TRUE(r.Ok()) << r.text;
    GameData data;
    api::PurchaseOutcome outcome = api::ApplyPurchase(r.answer, data);
    EXPECT_TRUE(outcome.promotionsReplaced);
    ASSERT_TRUE(data.ComboPromotion(Now()).has_value());
    EXPECT_EQ(data.ComboPromotion(Now())->offers[0].own, 1);
    EXPECT_EQ(Account(p.Id()).wallet.ticket, start.wallet.ticket + free.ticket);
    EXPECT_EQ(Send(Coins(p, "combo-free"), p).Status(), static_cast<int>(Code::Conflict))
        << "sold out";

    // The same request was a Conflict before the free offer was bought. Now it fails only for lack
    // of coins, so the offer is unlocked.
    EXPECT_EQ(Send(Coins(p, "combo-coins"), p).Status(), static_cast<int>(Code::NotEnough));
    // Exactly enough for all of them: a price of 100 and a count of 2 would need 200. The price is
    // widened first so that the product cannot overflow a smaller type.
    SetCoins(p.Id(), int64_t(coins.price) * coins.available);
    for (int n = 0; n < coins.available; ++n) {
        AccountRow before = Account(p.Id());
        Reply bought = Send(Coins(p, "combo-coins"), p);
        ASSERT_TRUE(bought.Ok()) << bought.text;
        AccountRow after = Account(p.Id());
        EXPECT_EQ(after.wallet.coin, before.wallet.coin - int64_t(coins.price));
        EXPECT_EQ(after.wallet.ticket, before.wallet.ticket + coins.ticket);
        EXPECT_EQ(Items(after) - Items(before), coins.itemRandom);
        api::PurchaseOutcome o = api::ApplyPurchase(bought.answer, data);
        ASSERT_TRUE(o.shopResult.has_value());
        EXPECT_EQ(o.shopResult->ItemTotalCount(), coins.itemRandom);
    }
    // The wallet is empty again by now, so Conflict and not NotEnough shows that the count is
    // checked before the coins.
    EXPECT_EQ(Send(Coins(p, "combo-coins"), p).Status(), static_cast<int>(Code::Conflict));
    EXPECT_EQ(Send(Coins(p, "combo-cash"), p).Status(), static_cast<int>(Code::BadRequest))
        << "a cash offer";

    // Kept in a variable because the very same request, with the same order id, is sent again
    // below.
    api::ApiRequest last = Cash(p, "combo-cash", "GPA.8000-1");
    AccountRow before = Account(p.Id());
    Reply paid = Send(last, p);
    ASSERT_TRUE(paid.Ok()) << paid.text;
    EXPECT_EQ(Account(p.Id()).wallet.coin, before.wallet.coin + cash.coin);
    api::ApplyPurchase(paid.answer, data);
    EXPECT_EQ(data.ComboPromotion(Now())->offers[2].own, 1);
    AccountRow after = Account(p.Id());
    // The resend is answered as a success but must not pay out twice, which the comparison after
    // it checks.
    ASSERT_TRUE(Send(last, p).Ok()) << "the store's resend";
    EXPECT_EQ(Account(p.Id()), after);
}

TEST_P(PromotionTest, BundleOffersSellForCashUpToTheirCountAndOnlyWhileRunning) {
    Player p = Login("bundler");
    const PromotionOffer& small = Offer("winter-small");
    int64_t coins = Account(p.Id()).wallet.coin;
    for (int n = 0; n < small.available; ++n) {
        // Each round has its own order id, GPA.9000-0, GPA.9000-1 and so on, or the later ones
        // would count as resends.
        Reply r = Send(Cash(p, "winter-small", "GPA.9000-" + std::to_string(n)), p);
        ASSERT_TRUE(r.Ok()) << r.text;
        EXPECT_FALSE(r.answer.Has("promotions")) << "only combo purchases carry promotions";
    }
    EXPECT_EQ(Account(p.Id()).wallet.coin, coins + int64_t(small.coin) * small.available);

    AccountRow before = Account(p.Id());
    // The offer winter-small is sold out by the loop above, which the first case relies on. The
    // third case pairs a receipt for one product with an offer of another.
    struct Case {
        const char* what;
        api::ApiRequest request;
        Code code;
    } cases[] = {
        {"sold out", Cash(p, "winter-small", "GPA.9000-9"), Code::Conflict},
        {"ended promotion", Cash(p, "autumn-pack", "GPA.9001-1"), Code::Conflict},
        {"offer of another product",
         api::OfferCashPurchase(
             p.ctx, "com.lumenfold.bingo.iap.coin1", "winter-big",
             SignedReceipt(storeKey, {"GPA.9001-2", "com.lumenfold.bingo.iap.coin1"})),
         Code::BadRequest},
        {"bundle offer for coins", Coins(p, "winter-big"), Code::BadRequest},
        {"unknown offer", api::ComboCoinPurchase(p.ctx, "quill.combo.free", "no-such-offer"),
         Code::NotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Send(c.request, p).Status(), static_cast<int>(c.code)) << c.what;
    // Compared once after all the cases, so none of them may have changed the account.
    EXPECT_EQ(Account(p.Id()), before);
    EXPECT_FALSE(LedgerHas("cash:GPA.9000-9"))
        << "a refused purchase is not recorded, so the store may resend it";
}

QUILL_ON_BOTH_BACKENDS(PromotionTest);

}  // namespace
}  // namespace quill::server::test
