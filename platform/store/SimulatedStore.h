#pragma once
// Desktop in-app purchases: a simulated Google Play store. Prices come from
// "store_prices.json" in the platform folder (every registered id is added
// there at $0.99 on first sight, for the operator to edit). A purchase asks
// the confirm seam, then is signed with the development RSA key and kept in
// "store_pending.json" before the listener hears of it, so it survives a
// crash; it leaves that file when confirmed. After every initialisation the
// kept purchases are handed back to the listener, as Google Play does.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/ServiceContext.h"
#include "platform/store/PendingPurchases.h"
#include "platform/store/Store.h"

namespace quill::platform {

class SimulatedStore : public Store {
  public:
    static constexpr const char* PENDING_FILE = "store_pending.json";
    static constexpr const char* PRICE_FILE = "store_prices.json";

    // The purchase dialog: answered true to pay, false to cancel. Without one
    // (tests, headless autoplay) every purchase is paid at once.
    using Confirm = std::function<void(const StoreProduct& product, std::function<void(bool)> pay)>;

    SimulatedStore(ServiceContext context, std::string secretsPath, std::string packageName);

    void SetConfirm(Confirm confirm) { _confirm = std::move(confirm); }
    // Purchases paid and not yet confirmed, oldest first.
    std::vector<KeptPurchase> Unconfirmed() const { return _pending; }

    void Initialize(StoreListener& listener, std::vector<ProductDefinition> products) override;
    bool IsInitialized() const override { return _initialized; }
    std::optional<StoreProduct> Product(const std::string& id) const override;
    void InitiatePurchase(const std::string& productId) override;
    void ConfirmPendingPurchase(const StoreProduct& product) override;

  private:
    struct Price {
        std::string text = "$0.99";
        double amount = 0.99;
        std::string currency = "USD";
    };

    void FinishInitialize(std::vector<ProductDefinition> products);
    void LoadPrices(const std::vector<ProductDefinition>& products);
    void Pay(const std::string& productId);
    void Fail(const std::string& productId, PurchaseFailureReason reason);
    // Hands a kept purchase to the listener; drops it when answered Complete.
    void Deliver(const KeptPurchase& purchase);
    void Forget(const std::string& orderId);

    ServiceContext _ctx;
    std::string _secretsPath;
    std::string _packageName;
    PendingPurchases _file;
    StoreListener* _listener = nullptr;
    std::map<std::string, Price> _catalogue;
    std::vector<KeptPurchase> _pending;
    Confirm _confirm;
    bool _initialized = false;
    bool _buying = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill::platform
