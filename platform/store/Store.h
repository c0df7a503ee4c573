#pragma once
// The platform's in-app purchase service. The game registers its catalogue,
// starts purchases and confirms each one once the game server has credited
// it; a purchase left unconfirmed is handed back to the listener after the
// next initialisation (also in a later run). Every notice reaches the
// listener later on the main thread, never inside the call that caused it.
#include <optional>
#include <string>
#include <vector>

namespace quill::platform {

enum class ProductType { Consumable, NonConsumable, Subscription };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct StoreProduct {
    std::string id;  // the store-specific id
    bool availableToPurchase = false;
    bool hasReceipt = false;
    std::string receipt;               // the store's receipt text (Google Play form); empty without
    std::string localizedPriceString;  // "$0.99"
    double localizedPrice = 0;
    std::string isoCurrencyCode;  // "USD"
    std::string transactionId;    // the purchase's order id, with a receipt
};

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};

const char* ToString(PurchaseFailureReason reason);

enum class ProcessingResult {
    Complete,  // the purchase is finished at the store
    Pending,   // kept unconfirmed until ConfirmPendingPurchase
};

class StoreListener {
  public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(const std::string& reason) = 0;
    // A purchase was paid (a new one, or an unconfirmed one handed back).
    virtual ProcessingResult ProcessPurchase(const StoreProduct& product) = 0;
    // `product` is null when the store does not know the id.
    virtual void OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason reason) = 0;
};

class Store {
  public:
    virtual ~Store() = default;
    // The listener must outlive the store (or the next Initialize).
    virtual void Initialize(StoreListener& listener, std::vector<ProductDefinition> products) = 0;
    virtual bool IsInitialized() const = 0;
    // The product as the store knows it (price texts included); nullopt for
    // an id outside the catalogue or before initialisation.
    virtual std::optional<StoreProduct> Product(const std::string& id) const = 0;
    virtual void InitiatePurchase(const std::string& productId) = 0;
    // Finishes a purchase the listener answered Pending. Unknown purchases are ignored.
    virtual void ConfirmPendingPurchase(const StoreProduct& product) = 0;
};

}  // namespace quill::platform
