/*
 * Drives StoreManager against a fake store to pin down when a paid purchase is delivered, kept,
 * handed out again and confirmed. A test starts a purchase with PerformIAP, plays the store's part
 * through Paid or OnPurchaseFailed, runs frames where delivery is deferred, and looks at what
 * reached the purchase's own handler or the shop's pendingHandler. A paid purchase stays in
 * Pendings, unconfirmed at the store, until ConsumeProduct is called on it. The fakes are hooked
 * in through static members of StoreManager, so the fixture has to set and clear them around each
 * test.
 */
#include "game/shop/StoreManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

using platform::ProcessingResult;
using platform::PurchaseFailureReason;
using platform::StoreProduct;

// A store that answers at once and records what it was asked.
class FakeStore : public platform::Store {
  public:
    // Null until Initialize has been called, so Paid needs a set-up before it.
    platform::StoreListener* listener = nullptr;
    std::vector<std::string> catalogue;
    bool failInit = false;
    // Counts failed tries as well.
    int inits = 0;
    // The first holds product ids, the second receipts.
    std::vector<std::string> started, confirmed;

    void Initialize(platform::StoreListener& l,
                    std::vector<platform::ProductDefinition> products) override {
        listener = &l;
        ++inits;
        // A failed try leaves the catalogue and the initialised flag as they were.
        if (failInit) return l.OnInitializeFailed("no store today");
        catalogue.clear();
        for (const auto& p : products) catalogue.push_back(p.id);
        // Set before the listener is told, so that a manager asking for products from inside
        // OnInitialized already finds them.
        _init = true;
        l.OnInitialized();
    }
    bool IsInitialized() const override { return _init; }
    std::optional<StoreProduct> Product(const std::string& id) const override {
        // A store that is not set up and an id it does not sell look the same to the caller.
        if (!_init || std::find(catalogue.begin(), catalogue.end(), id) == catalogue.end())
            return std::nullopt;
        StoreProduct p;
        p.id = id;
        p.availableToPurchase = true;
        p.localizedPriceString = "$1.99";
        p.localizedPrice = 1.99;
        p.isoCurrencyCode = "USD";
        return p;
    }
    // Records the request and gives no answer. The purchase stays in flight until the test calls
    // Paid or reports a failure through the listener.
    void InitiatePurchase(const std::string& id) override { started.push_back(id); }
    void ConfirmPendingPurchase(const StoreProduct& p) override { confirmed.push_back(p.receipt); }

    // The store's "paid" notice for a product of the catalogue.
    ProcessingResult Paid(const std::string& id, const std::string& receipt) {
        // An id outside the catalogue still produces a notice, with its id and receipt but no
        // price. An empty receipt means hasReceipt is false. The result is the manager's own
        // verdict: Pending keeps the purchase open, Complete ends it.
        StoreProduct p = Product(id).value_or(StoreProduct{});
        p.id = id;
        p.hasReceipt = !receipt.empty();
        p.receipt = receipt;
        return listener->ProcessPurchase(p);
    }

  private:
    bool _init = false;
};

// Stands in for both services with one log, so the order between the two reports can be checked.
// TrackEvent writes the name and then " key=value" for each parameter; LogEvent writes the bare
// name.
class RecordingSink : public platform::Attribution, public platform::Analytics {
  public:
    std::vector<std::string> log;
    void TrackEvent(const std::string& name, const platform::EventParams& params) override {
        std::string line = name;
        for (const auto& [k, v] : params) line += " " + k + "=" + v;
        log.push_back(line);
    }
    void LogEvent(const std::string& name, const platform::EventParams&) override {
        log.push_back(name);
    }
    void SetUserProperty(const std::string&, const std::string&) override {}
};

class StoreManagerTest : public servicetest::ServiceApp {
  protected:
    void SetUp() override {
        ServiceApp::SetUp();
        Scene();
        StoreManager::service = &store;
        StoreManager::attribution = &sink;
        StoreManager::analytics = &sink;
        // Stands for the shop. It reads the receipt without a null check, so success must come
        // with a product. It captures the fixture, which is one reason why TearDown must clear it.
        StoreManager::pendingHandler = [this](bool ok, const StoreProduct* p) {
            shop.push_back(ok ? p->receipt : "failed");
        };
    }
    // The statics point at members of this fixture and would dangle once the test is over.
    void TearDown() override {
        StoreManager::service = nullptr;
        StoreManager::attribution = nullptr;
        StoreManager::analytics = nullptr;
        StoreManager::pendingHandler = nullptr;
        ServiceApp::TearDown();
    }
    StoreManager& Manager() { return StoreManager::Instance(); }
    // Sells just A and B; the other lists are empty and no callback is given.
    void SetUpStore() { Manager().SetupIap(std::vector<std::string>{A, B}, {}, {}, nullptr); }
    // The handler keeps a reference, so the vector must outlive the purchase. Success without a
    // product is written down as "failed".
    StoreManager::Handler Record(std::vector<std::string>& into) {
        return [&into](bool ok, const StoreProduct* p) {
            into.push_back(ok && p ? p->receipt : "failed");
        };
    }

    // The part after the last dot returns in the analytics name: coin1 is logged as IAP_coin1.
    static constexpr const char* A = "com.lumenfold.bingo.iap.coin1";
    static constexpr const char* B = "com.lumenfold.bingo.iap.tournament";
    FakeStore store;
    RecordingSink sink;
    std::vector<std::string> shop;
};

TEST_F(StoreManagerTest, APurchaseReachesItsHandlerAfterTheStorePaidAndStaysPendingUntilConsumed) {
    SetUpStore();
    Manager().LobbyActive();
    std::vector<std::string> bought;
    Manager().PerformIAP(A, Record(bought));
    ASSERT_EQ(store.started, std::vector<std::string>{A});
    EXPECT_EQ(store.Paid(A, "receipt-1"), ProcessingResult::Pending);
    EXPECT_TRUE(bought.empty()) << "delivered inside the store's notice";
    // Delivery happens in a later frame, not inside ProcessPurchase.
    Frames(2);
    EXPECT_EQ(bought, std::vector<std::string>{"receipt-1"});
    ASSERT_EQ(Manager().Pendings().size(), 1u);
    EXPECT_TRUE(store.confirmed.empty());

    // Consuming is what ends a purchase: it leaves the list, its receipt is confirmed at the
    // store, and both reports are sent. The revenue of 1.99 is the fake's localized price.
    Manager().ConsumeProduct(Manager().Pendings()[0]);
    EXPECT_TRUE(Manager().Pendings().empty());
    EXPECT_EQ(store.confirmed, std::vector<std::string>{"receipt-1"});
    EXPECT_EQ(sink.log,
              (std::vector<std::string>{"af_purchase af_content_id=com.lumenfold.bingo.iap.coin1 "
                                        "af_currency=USD af_quantity=1 af_revenue=1.99",
                                        "IAP_coin1"}));
    // The purchase had a handler of its own, so the shop hears nothing of it.
    EXPECT_TRUE(shop.empty());
}

TEST_F(StoreManagerTest, PurchasesPaidBeforeTheLobbyWaitAndAreHandedToTheShopLastFirst) {
    SetUpStore();
    EXPECT_EQ(store.Paid(A, "first"), ProcessingResult::Pending);
    EXPECT_EQ(store.Paid(B, "second"), ProcessingResult::Pending);
    // Without a receipt there is nothing to report: finished at the store, never handed out.
    EXPECT_EQ(store.Paid(A, ""), ProcessingResult::Complete);
    // Frames alone deliver nothing: the purchases are held until LobbyActive is called.
    Frames(3);
    EXPECT_TRUE(shop.empty());

    Manager().LobbyActive();
    Frames(2);
    EXPECT_EQ(shop, (std::vector<std::string>{"second", "first"}));
    // Not credited yet: the next activation hands both out again.
    Manager().LobbyActive();
    Frames(2);
    // Two from the first activation and the same two again.
    EXPECT_EQ(shop.size(), 4u);
    // A tournament round delivered again is reported by the shop too.
    Manager().ConsumeProduct(Manager().Pendings()[1]);
    EXPECT_EQ(sink.log.back(), "IAP_tournament");
    Manager().ConsumeProduct(Manager().Pendings()[0]);
    Manager().LobbyActive();
    Frames(2);
    EXPECT_EQ(shop.size(), 4u) << "a consumed purchase was handed out again";
}

TEST_F(StoreManagerTest, PurchasesThatCannotStartFailWithoutReachingTheStore) {
    std::vector<std::string> bought;
    // Not initialised: the set-up is repeated once for this purchase.
    store.failInit = true;
    // No SetUpStore came before, so PerformIAP tries to set up by itself. That fails, and the
    // handler is told within the same call, without a frame.
    Manager().PerformIAP(A, Record(bought));
    EXPECT_EQ(bought, std::vector<std::string>{"failed"});
    EXPECT_TRUE(store.started.empty());
    EXPECT_EQ(Manager().GetLocalizedPrice(A), "");

    // Outside the catalogue.
    store.failInit = false;
    SetUpStore();
    bought.clear();
    Manager().PerformIAP("com.lumenfold.bingo.iap.unknown", Record(bought));
    EXPECT_EQ(bought, std::vector<std::string>{"failed"});
    EXPECT_TRUE(store.started.empty());
    EXPECT_EQ(Manager().GetLocalizedPrice(A), "$1.99");
}

// The second set-up comes from PerformIAP, which is given only an id, so the product list has to
// be kept from the failed first try. The fake answers at once, so the purchase starts within that
// same call.
TEST_F(StoreManagerTest, AFailedSetUpIsRepeatedByThePurchaseThatNeedsIt) {
    store.failInit = true;
    SetUpStore();
    EXPECT_FALSE(Manager().IsInit());
    store.failInit = false;
    std::vector<std::string> bought;
    Manager().PerformIAP(A, Record(bought));
    EXPECT_EQ(store.inits, 2);
    EXPECT_EQ(store.started, std::vector<std::string>{A}) << "the kept catalogue was not reused";
}

TEST_F(StoreManagerTest, ASecondPurchaseWhileOneIsInFlightIsRefusedAndTheFirstKeepsItsHandler) {
    SetUpStore();
    Manager().LobbyActive();
    std::vector<std::string> first, second, refused;
    // Captures a local by reference, so it is cleared again as soon as the two purchases have been
    // asked for.
    StoreManager::refused = [&](const std::string& id) { refused.push_back(id); };
    Manager().PerformIAP(A, Record(first));
    Manager().PerformIAP(B, Record(second));
    StoreManager::refused = nullptr;
    // The refused buyer is told at once, and B does not reach the store.
    EXPECT_EQ(second, std::vector<std::string>{"failed"});
    EXPECT_EQ(refused, std::vector<std::string>{B});
    EXPECT_EQ(store.started, std::vector<std::string>{A});
    store.Paid(A, "r");
    Frames(2);
    EXPECT_EQ(first, std::vector<std::string>{"r"});

    // Once it has ended, buying works again.
    Manager().PerformIAP(B, Record(second));
    // A failure may come without a product. It still reaches the handler of the purchase in
    // flight, directly and without a frame, which makes the second "failed" in the list.
    store.listener->OnPurchaseFailed(nullptr, PurchaseFailureReason::UserCancelled);
    EXPECT_EQ(second, (std::vector<std::string>{"failed", "failed"}));
}

TEST_F(StoreManagerTest, AnEarlierPurchaseStillPendingIsHandedToTheShopWhenANewOneFails) {
    SetUpStore();
    Manager().LobbyActive();
    std::vector<std::string> bought;
    Manager().PerformIAP(A, Record(bought));
    // Delivered to its handler but not consumed, so it is still pending when A is bought again.
    store.Paid(A, "old");
    Frames(2);
    Manager().PerformIAP(A, Record(bought));
    store.listener->OnPurchaseFailed(nullptr, PurchaseFailureReason::ExistingPurchasePending);
    Frames(2);
    // The check took over the handler: the shop hears the failure and the old purchase.
    EXPECT_EQ(shop, (std::vector<std::string>{"failed", "old"}));
    // The second purchase adds nothing here: its failure went to the shop.
    EXPECT_EQ(bought, std::vector<std::string>{"old"});
}

}  // namespace
}  // namespace quill
