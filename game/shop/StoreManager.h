#pragma once
// Every purchase paid with real money passes through here: the shop's packs,
// the promotions, the extra tournament round and the super wheel spin. A
// purchase the store has completed stays pending (here and unconfirmed at the
// store) until the game server has credited it and its handler calls
// ConsumeProduct; until then each pending check hands it out again.
//
//   StoreManager::Instance().PerformIAP(Define::IAP_Tournament,
//       [](bool ok, const platform::StoreProduct* product) { ... report, then
//        StoreManager::Instance().ConsumeProduct(*product) once credited ... });
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/records/JsonRecord.h"
#include "common/util/Result.h"
#include "game/ui/TarnSingleton.h"
#include "platform/config/Analytics.h"
#include "platform/store/Store.h"

namespace quill {

class StoreManager : public TarnSingleton<StoreManager>, public platform::StoreListener {
  public:
    // `product` is null on failure.
    using Handler = std::function<void(bool success, const platform::StoreProduct* product)>;
    using IdList = std::optional<std::vector<std::string>>;

    // The purchase service and the revenue sinks, set by the app's wiring;
    // without a service every purchase fails as an uninitialised one would.
    static inline platform::Store* service = nullptr;
    static inline platform::Attribution* attribution = nullptr;
    static inline platform::Analytics* analytics = nullptr;
    // The shop's handler for every pending purchase handed out again.
    static inline Handler pendingHandler;
    // Tells the player a purchase was refused because another is in flight.
    static inline std::function<void(const std::string& productId)> refused;

    // False until the lobby first becomes active: purchases completed before
    // that only wait in the pending list.
    bool isActivate = false;

    void SetupIap(const IdList& consumable, const IdList& nonConsumable, const IdList& subscription,
                  std::function<void(bool)> onInit);
    void PerformIAP(const std::string& productId, Handler callback);
    void CheckPending(Handler callback);
    void ConsumeProduct(const platform::StoreProduct& product);
    // "" before initialisation or for a product the store does not know.
    std::string GetLocalizedPrice(const std::string& productId) const;
    // The lobby became active (every time): activates and checks pending.
    void LobbyActive();
    // The app regained focus: a pending check one real second later.
    void OnApplicationFocus(bool focused);

    bool IsInit() const { return isInit; }
    const std::vector<platform::StoreProduct>& Pendings() const { return pendings; }
    bool IsBuying() const { return _buying; }

    // The receipt member of a purchase report, from the store's receipt text.
    static Result<OrderedJson> ReceiptOf(const platform::StoreProduct& product);

    // Listener role.
    void OnInitialized() override;
    void OnInitializeFailed(const std::string& reason) override;
    platform::ProcessingResult ProcessPurchase(const platform::StoreProduct& product) override;
    void OnPurchaseFailed(const platform::StoreProduct* product,
                          platform::PurchaseFailureReason reason) override;

  private:
    void Deliver(const platform::StoreProduct& product);
    void Later(double seconds, std::function<void()> fn);
    void ShowBusy(bool show);

    bool isInit = false;
    Handler onFinish;
    std::function<void(bool)> onInitCallback;
    IdList _consumable, _nonConsumable, _subscription;
    std::vector<platform::StoreProduct> pendings;
    bool isCheckPending = false;
    // A purchase started and not yet completed or failed at the store.
    bool _buying = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill
