/*
 * Plays a shop locally: it signs its own receipts, and a purchase stays in _pending, mirrored to a
 * file, until the listener settles it. Initialize must come first, since it sets the listener that
 * results go to; its posted half loads prices and kept purchases and delivers the latter again. A
 * new purchase is checked, put to the confirm dialog if there is one, signed, saved and delivered.
 * It leaves the list when ProcessPurchase returns Complete or when ConfirmPendingPurchase is
 * called later.
 */
#include "platform/store/SimulatedStore.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "common/devformats/DevReceipt.h"
#include "common/devformats/DevSecrets.h"
#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "platform/common/JsonRead.h"

namespace quill::platform {

const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

SimulatedStore::SimulatedStore(ServiceContext context, std::string secretsPath,
                               std::string packageName)
    : _ctx(std::move(context)),
      _secretsPath(std::move(secretsPath)),
      _packageName(std::move(packageName)),
      _file(_ctx.PathOf(PENDING_FILE)) {}

// Keeps only the listener's address, so the listener must outlive its use here.
void SimulatedStore::Initialize(StoreListener& listener, std::vector<ProductDefinition> products) {
    _listener = &listener;
    _ctx.Post(
        0,
        [this, products = std::move(products)]() mutable { FinishInitialize(std::move(products)); },
        _alive);
}

void SimulatedStore::FinishInitialize(std::vector<ProductDefinition> products) {
    auto secrets = DevSecretsFile::Load(_secretsPath);
    if (!secrets || secrets.Value().rsaPrivateKeyPem.empty()) {
        _listener->OnInitializeFailed(secrets ? "the development secrets hold no store key"
                                              : secrets.Error());
        return;
    }
    LoadPrices(products);
    // Set before OnInitialized, with _pending filled too, so the listener can already look up
    // products and confirm purchases from inside that call.
    _initialized = true;
    _pending = _file.Load();
    _listener->OnInitialized();
    // A copy: the listener may confirm (and so erase) while we walk.
    for (const KeptPurchase& p : std::vector<KeptPurchase>(_pending)) Deliver(p);
}

void SimulatedStore::LoadPrices(const std::vector<ProductDefinition>& products) {
    std::string path = _ctx.PathOf(PRICE_FILE), bytes, error;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    if (engine::AtomicFile::Read(path, bytes, error) == engine::AtomicFile::ReadResult::Ok) {
        auto read = nlohmann::ordered_json::parse(bytes, nullptr, false);
        if (read.is_object()) {
            doc = std::move(read);
        } else {
            engine::LogError("Store prices unreadable, defaults used: ", path);
        }
    }
    bool added = false;
    _catalogue.clear();
    for (const ProductDefinition& def : products) {
        Price price;
        auto it = doc.find(def.id);
        if (it != doc.end() && it->is_object()) {
            price.text = JsonText(*it, "text", price.text);
            price.amount = JsonNumber(*it, "amount", price.amount);
            price.currency = JsonText(*it, "currency", price.currency);
        } else {
            // A product without a usable entry gets the default price, which is also added to the
            // file so that it can be edited there for the next run.
            doc[def.id] = {
                {"text", price.text}, {"amount", price.amount}, {"currency", price.currency}};
            added = true;
        }
        _catalogue[def.id] = price;
    }
    if (added && !engine::AtomicFile::Write(path, doc.dump(2) + "\n", error))
        engine::LogError("Store prices not written: ", error);
}

std::optional<StoreProduct> SimulatedStore::Product(const std::string& id) const {
    auto it = _catalogue.find(id);
    if (!_initialized || it == _catalogue.end()) return std::nullopt;
    StoreProduct p;
    p.id = id;
    p.availableToPurchase = true;
    p.localizedPriceString = it->second.text;
    p.localizedPrice = it->second.amount;
    p.isoCurrencyCode = it->second.currency;
    return p;
}

void SimulatedStore::InitiatePurchase(const std::string& productId) {
    if (!_listener) {
        engine::LogError("Purchase of ", productId, " before the store had a listener");
        return;
    }
    _ctx.Post(
        0,
        [this, productId] {
            // The checks run in the posted task, so they see the state at that time, and the first
            // that fails decides the reason.
            if (!_initialized) return Fail(productId, PurchaseFailureReason::PurchasingUnavailable);
            auto product = Product(productId);
            if (!product) return Fail(productId, PurchaseFailureReason::ProductUnavailable);
            // Google Play sells a consumable again only once the last one is consumed.
            bool owned = std::any_of(_pending.begin(), _pending.end(), [&](const KeptPurchase& p) {
                return p.productId == productId;
            });
            if (owned) return Fail(productId, PurchaseFailureReason::ExistingPurchasePending);
            // Only one dialog may be open: asking for B while A waits for its answer fails B as
            // Unknown.
            if (_buying) return Fail(productId, PurchaseFailureReason::Unknown);
            if (!_confirm) return Pay(productId);
            _buying = true;
            std::weak_ptr<int> alive = _alive;
            _confirm(*product, [this, alive, productId](bool pay) {
                // The dialog may answer after the store is gone, so this is not touched until
                // alive has been tested.
                if (alive.expired()) return;
                // Posted again, so that the listener is not called from inside the dialog's
                // answer.
                _ctx.Post(
                    0,
                    [this, productId, pay] {
                        _buying = false;
                        if (pay) {
                            Pay(productId);
                        } else {
                            Fail(productId, PurchaseFailureReason::UserCancelled);
                        }
                    },
                    _alive);
            });
        },
        _alive);
}

void SimulatedStore::Pay(const std::string& productId) {
    auto secrets = DevSecretsFile::Load(_secretsPath);
    if (!secrets) {
        engine::LogError("Purchase not signed: ", secrets.Error());
        return Fail(productId, PurchaseFailureReason::Unknown);
    }
    PurchaseData data = DevReceipt::NewPurchase(_packageName, productId, _ctx.NowUnixMillis());
    auto receipt = DevReceipt::Make(data, secrets.Value().rsaPrivateKeyPem);
    if (!receipt) {
        engine::LogError("Purchase not signed: ", receipt.Error());
        return Fail(productId, PurchaseFailureReason::Unknown);
    }
    // A separate copy, because the listener may complete the purchase inside Deliver and so erase
    // the entry in _pending.
    KeptPurchase kept{productId, data.orderId, receipt.Value()};
    _pending.push_back(kept);
    // Saved before delivery, so a quit while the listener works leaves the paid purchase to be
    // delivered at the next start.
    _file.Save(_pending);
    Deliver(kept);
}

// A kept purchase may name a product no longer in the catalogue: value_or then gives a blank one,
// and the id is filled in from the purchase. Any result but Complete leaves it pending.
void SimulatedStore::Deliver(const KeptPurchase& purchase) {
    StoreProduct product = Product(purchase.productId).value_or(StoreProduct{});
    product.id = purchase.productId;
    product.hasReceipt = true;
    product.receipt = purchase.receipt;
    product.transactionId = purchase.orderId;
    if (_listener->ProcessPurchase(product) == ProcessingResult::Complete) Forget(purchase.orderId);
}

// The listener gets a null pointer for an unknown product; otherwise it points to a local that
// ends with this call, so it must not be kept.
void SimulatedStore::Fail(const std::string& productId, PurchaseFailureReason reason) {
    auto product = Product(productId);
    _listener->OnPurchaseFailed(product ? &*product : nullptr, reason);
}

// Matches by order id, or by receipt when the product carries no order id. A product that matches
// nothing changes nothing.
void SimulatedStore::ConfirmPendingPurchase(const StoreProduct& product) {
    std::string orderId = product.transactionId;
    if (orderId.empty()) {
        auto it = std::find_if(_pending.begin(), _pending.end(),
                               [&](const KeptPurchase& p) { return p.receipt == product.receipt; });
        if (it != _pending.end()) orderId = it->orderId;
    }
    if (!orderId.empty()) Forget(orderId);
}

void SimulatedStore::Forget(const std::string& orderId) {
    auto gone =
        std::erase_if(_pending, [&](const KeptPurchase& p) { return p.orderId == orderId; });
    // Confirming the same order a second time erases nothing, so the file is not rewritten.
    if (gone > 0) _file.Save(_pending);
}

}  // namespace quill::platform
