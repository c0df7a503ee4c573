/*
 * Plays a shop session against the simulated store: initialise it with a listener, start
 * purchases, and confirm them or leave them open. Notices reach the listener while RunFor turns
 * the loop. A purchase answered Pending stays on disk and is handed to the next store opened on
 * the same folder until it is confirmed. Prices come from a file in that folder, and a store
 * without secrets refuses to start.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/store/SimulatedStore.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {
namespace fs = std::filesystem;

const char* COIN = "com.lumenfold.bingo.iap.coin1";
const char* WHEEL = "com.lumenfold.bingo.iap.superwheel";

// Records every notice and answers purchases as told.
struct Listener : StoreListener {
    int initialized = 0;
    std::vector<std::string> initFailures;
    std::vector<StoreProduct> processed;
    std::vector<std::pair<std::string, PurchaseFailureReason>> failures;
    // Pending leaves the purchase open until ConfirmPendingPurchase is called; Complete closes it
    // at once.
    ProcessingResult answer = ProcessingResult::Pending;

    void OnInitialized() override { ++initialized; }
    void OnInitializeFailed(const std::string& reason) override { initFailures.push_back(reason); }
    ProcessingResult ProcessPurchase(const StoreProduct& product) override {
        // Stores a copy, so a test can use the receipt after the store is gone.
        processed.push_back(product);
        return answer;
    }
    void OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason reason) override {
        failures.emplace_back(product ? product->id : "<none>", reason);
    }
};

class SimulatedStoreTest : public testing::PlatformTest {
  protected:
    // Opens a store and runs the loop, so initialisation and any purchases handed back have been
    // reported on return. The store goes on notifying the listener, which must therefore outlive
    // it: tests declare the listener first. Opening again on the same folder acts as a restart.
    std::unique_ptr<SimulatedStore> Open(Listener& listener) {
        auto store =
            std::make_unique<SimulatedStore>(Context(), SecretsPath(), "com.lumenfold.bingo");
        store->Initialize(listener,
                          {{COIN, ProductType::Consumable}, {WHEEL, ProductType::Consumable}});
        RunFor(0.1);
        return store;
    }
    void Buy(SimulatedStore& store, const std::string& id) {
        store.InitiatePurchase(id);
        RunFor(0.1);
    }
};

TEST_F(SimulatedStoreTest, APurchaseArrivesWithASignedReceiptAndPrices) {
    WriteSecrets();
    Listener listener;
    auto store = Open(listener);
    ASSERT_EQ(listener.initialized, 1);
    auto coin = store->Product(COIN);
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->localizedPriceString, "$0.99");
    EXPECT_EQ(coin->isoCurrencyCode, "USD");
    // A product from the catalogue carries no receipt; the one passed to ProcessPurchase does.
    EXPECT_FALSE(coin->hasReceipt);
    EXPECT_FALSE(store->Product("com.lumenfold.bingo.iap.unknown"));

    store->InitiatePurchase(COIN);
    EXPECT_TRUE(listener.processed.empty()) << "never inside the call";
    RunFor(0.1);
    ASSERT_EQ(listener.processed.size(), 1u);
    // This refers into the listener's vector, so another purchase while it is in use could leave
    // it dangling.
    const StoreProduct& bought = listener.processed[0];
    EXPECT_EQ(bought.id, COIN);
    EXPECT_TRUE(bought.hasReceipt);
    EXPECT_EQ(bought.localizedPriceString, "$0.99");
    auto receipt = nlohmann::json::parse(bought.receipt);
    EXPECT_EQ(receipt["TransactionID"], bought.transactionId);
    auto payload = nlohmann::json::parse(receipt["Payload"].get<std::string>());
    EXPECT_TRUE(
        testing::VerifyRsaSha1(testing::Keys().publicPem, payload["json"], payload["signature"]));
    // Third level of JSON: the receipt holds the payload as text, and the payload holds the
    // purchase data as text.
    auto data = nlohmann::json::parse(payload["json"].get<std::string>());
    EXPECT_EQ(data["productId"], COIN);
    EXPECT_EQ(data["packageName"], "com.lumenfold.bingo");
    // The fixture's clock in milliseconds, 1767225600 seconds times 1000.
    EXPECT_EQ(data["purchaseTime"], 1767225600000LL);
}

TEST_F(SimulatedStoreTest, PendingPurchasesSurviveARestartUntilConfirmed) {
    WriteSecrets();
    std::string receipt;
    {
        Listener listener;
        auto store = Open(listener);
        Buy(*store, COIN);
        ASSERT_EQ(listener.processed.size(), 1u);
        receipt = listener.processed[0].receipt;
    }
    Listener second;
    auto store = Open(second);
    ASSERT_EQ(second.processed.size(), 1u) << "handed back after initialisation";
    // The same receipt must come back, not a new one for the same product, or one payment would
    // look like two.
    EXPECT_EQ(second.processed[0].receipt, receipt);
    EXPECT_EQ(second.processed[0].id, COIN);

    store->ConfirmPendingPurchase(second.processed[0]);
    EXPECT_TRUE(store->Unconfirmed().empty());
    // A third store shows that the confirmation reached the disk.
    Listener third;
    Open(third);
    EXPECT_TRUE(third.processed.empty());
}

TEST_F(SimulatedStoreTest, APurchaseAnsweredCompleteIsNotKept) {
    WriteSecrets();
    Listener listener;
    // With this answer no confirmation is needed, and the next store has nothing to hand back.
    listener.answer = ProcessingResult::Complete;
    auto store = Open(listener);
    Buy(*store, COIN);
    ASSERT_EQ(listener.processed.size(), 1u);
    EXPECT_TRUE(store->Unconfirmed().empty());
    Listener after;
    Open(after);
    EXPECT_TRUE(after.processed.empty());
}

TEST_F(SimulatedStoreTest, ConfirmingByReceiptAloneFindsThePurchase) {
    WriteSecrets();
    Listener listener;
    auto store = Open(listener);
    Buy(*store, COIN);
    Buy(*store, WHEEL);
    ASSERT_EQ(store->Unconfirmed().size(), 2u);
    // Id and transaction id stay unset, so the receipt text is all the store can match on. It
    // belongs to the second purchase, so a store that just dropped the oldest entry would fail.
    StoreProduct byReceipt;
    byReceipt.receipt = listener.processed[1].receipt;
    store->ConfirmPendingPurchase(byReceipt);
    ASSERT_EQ(store->Unconfirmed().size(), 1u);
    EXPECT_EQ(store->Unconfirmed()[0].productId, COIN);
}

TEST_F(SimulatedStoreTest, PurchasesThatCannotHappenFailWithTheirReason) {
    Listener early;
    SimulatedStore unready(Context(), SecretsPath(), "pkg");
    unready.Initialize(early, {{COIN}});
    // Asked for before the loop has run. The request still gets its own failure notice, beside the
    // one for the failed initialisation.
    unready.InitiatePurchase(COIN);
    RunFor(0.1);
    ASSERT_EQ(early.initFailures.size(), 1u) << "no secrets, no store";
    ASSERT_EQ(early.failures.size(), 1u);
    EXPECT_EQ(early.failures[0],
              std::make_pair(std::string("<none>"), PurchaseFailureReason::PurchasingUnavailable));

    WriteSecrets();
    Listener listener;
    auto store = Open(listener);
    // Three tries, one purchase: the unknown id fails without a product, the first coin goes
    // through and stays pending, and the second coin is refused because the first is still
    // unconfirmed.
    Buy(*store, "com.lumenfold.bingo.iap.unknown");
    Buy(*store, COIN);
    Buy(*store, COIN);
    using F = std::pair<std::string, PurchaseFailureReason>;
    EXPECT_EQ(listener.failures,
              (std::vector<F>{{"<none>", PurchaseFailureReason::ProductUnavailable},
                              {COIN, PurchaseFailureReason::ExistingPurchasePending}}));
    EXPECT_EQ(listener.processed.size(), 1u);
}

TEST_F(SimulatedStoreTest, TheConfirmDialogDecides) {
    WriteSecrets();
    Listener listener;
    auto store = Open(listener);
    std::vector<std::function<void(bool)>> answers;
    store->SetConfirm([&](const StoreProduct& product, std::function<void(bool)> pay) {
        EXPECT_EQ(product.localizedPriceString, "$0.99");
        // Keeps the pay function in place of a dialog. No purchase is processed until the test
        // calls it with true.
        answers.push_back(std::move(pay));
    });
    Buy(*store, COIN);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(listener.processed.empty());
    answers[0](false);
    RunFor(0.1);
    ASSERT_EQ(listener.failures.size(), 1u);
    EXPECT_EQ(listener.failures[0].second, PurchaseFailureReason::UserCancelled);
    EXPECT_TRUE(store->Unconfirmed().empty());

    // The cancelled try left nothing pending, so the same product can be tried again without
    // ExistingPurchasePending.
    Buy(*store, COIN);
    ASSERT_EQ(answers.size(), 2u);
    answers[1](true);
    RunFor(0.1);
    EXPECT_EQ(listener.processed.size(), 1u);
    EXPECT_EQ(store->Unconfirmed().size(), 1u);
}

TEST_F(SimulatedStoreTest, PricesComeFromAnEditableFile) {
    WriteSecrets();
    {
        Listener listener;
        // Opening the store once is enough to write the price file, with an entry for both
        // products.
        Open(listener);
    }
    auto prices = nlohmann::json::parse(testing::ReadText(InFolder(SimulatedStore::PRICE_FILE)));
    ASSERT_TRUE(prices.contains(COIN));
    ASSERT_TRUE(prices.contains(WHEEL));
    // The shown text and the amount are separate members: the text is passed on as it stands,
    // decimal comma included, and not derived from 2.49.
    prices[WHEEL] = {{"text", "2,49 €"}, {"amount", 2.49}, {"currency", "EUR"}};
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next store reads it.
    std::ofstream(InFolder(SimulatedStore::PRICE_FILE)) << prices.dump();

    Listener listener;
    auto store = Open(listener);
    auto wheel = store->Product(WHEEL);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->localizedPriceString, "2,49 €");
    EXPECT_DOUBLE_EQ(wheel->localizedPrice, 2.49);
    EXPECT_EQ(wheel->isoCurrencyCode, "EUR");
}

TEST_F(SimulatedStoreTest, AnUnreadablePendingFileIsKeptAsideNotLost) {
    WriteSecrets();
    std::ofstream(InFolder(SimulatedStore::PENDING_FILE)) << "{ not json";
    Listener listener;
    Open(listener);
    // Broken pending data must not stop the store from starting; it begins with no open purchases.
    EXPECT_EQ(listener.initialized, 1);
    EXPECT_TRUE(listener.processed.empty());
    // The old content has to survive unchanged under the added ".bad" ending.
    EXPECT_EQ(testing::ReadText(InFolder(std::string(SimulatedStore::PENDING_FILE) + ".bad")),
              "{ not json");
}

}  // namespace
}  // namespace quill::platform
