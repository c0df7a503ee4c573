/*
 * Carries a real-money purchase from the request through the store's answer to delivery and
 * confirmation. PerformIAP keeps its handler in onFinish, sets the store up first when needed and
 * starts the purchase; the store answers through ProcessPurchase or OnPurchaseFailed. A completed
 * product with a receipt goes into pendings and reaches the handler through Deliver once
 * isActivate is set. ConsumeProduct then drops the entry, confirms it at the store and reports the
 * revenue. CheckPending delivers what is left and puts its own handler into onFinish, so whichever
 * call set onFinish last hears the next result.
 */
#include "game/shop/StoreManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/wire/PurchaseReceipt.h"
#include "engine/log/Log.h"
#include "engine/node/World.h"
#include "game/net/Indicator.h"

namespace quill {

namespace {

// True for empty text as well. The unsigned char parameter matters: isspace is undefined for the
// negative values a plain char can hold.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

std::vector<platform::ProductDefinition> Definitions(const StoreManager::IdList& ids,
                                                     platform::ProductType type) {
    std::vector<platform::ProductDefinition> out;
    if (ids)
        for (const std::string& id : *ids) out.push_back({id, type});
    return out;
}

// The shortest text that reads back as the same amount ("1.99", not "1.990000").
std::string Revenue(double amount) {
    // %g drops trailing zeros, so 5.0 gives "5", and stopping at 15 digits keeps 0.1 from printing
    // as 0.10000000000000001.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", amount);
    return text;
}

}  // namespace

void StoreManager::SetupIap(const IdList& consumable, const IdList& nonConsumable,
                            const IdList& subscription, std::function<void(bool)> onInit) {
    if (isInit) return;
    std::vector<platform::ProductDefinition> products;
    for (auto [ids, type, kept] :
         {std::tuple{&consumable, platform::ProductType::Consumable, &_consumable},
          std::tuple{&nonConsumable, platform::ProductType::NonConsumable, &_nonConsumable},
          std::tuple{&subscription, platform::ProductType::Subscription, &_subscription}}) {
        // An absent list is skipped and leaves the one remembered earlier in place for a retry
        // from PerformIAP.
        if (!*ids) continue;
        *kept = *ids;
        auto defs = Definitions(*ids, type);
        products.insert(products.end(), defs.begin(), defs.end());
    }
    // Stored before the service is touched, because the failure path below calls it immediately.
    onInitCallback = std::move(onInit);
    if (!service) {
        OnInitializeFailed("no purchase service in this build");
        return;
    }
    service->Initialize(*this, std::move(products));
}

void StoreManager::OnInitialized() {
    isInit = true;
    if (auto cb = onInitCallback) cb(true);
}

void StoreManager::OnInitializeFailed(const std::string& reason) {
    engine::LogWarning("IAP initialisation failed: ", reason);
    if (auto cb = onInitCallback) cb(false);
}

void StoreManager::PerformIAP(const std::string& productId, Handler callback) {
    if (_buying) {
        // One purchase at a time: the one in flight keeps its handler.
        engine::LogWarning("IAP refused: another purchase is still in progress (", productId, ")");
        if (refused) refused(productId);
        if (callback) callback(false, nullptr);
        return;
    }
    onFinish = std::move(callback);
    ShowBusy(true);
    if (service && isInit) {
        std::optional<platform::StoreProduct> product = service->Product(productId);
        if (product && product->availableToPurchase) {
            // Set before the store is called, so an answer arriving inside InitiatePurchase can
            // clear it and is not overwritten afterwards.
            _buying = true;
            service->InitiatePurchase(productId);
            return;
        }
        if (auto cb = onFinish) cb(false, nullptr);
        return;
    }
    ShowBusy(false);
    engine::LogWarning("IAP not initialized");
    Handler handler = onFinish;
    SetupIap(_consumable, _nonConsumable, _subscription, [this, productId, handler](bool ok) {
        // OnInitialized and OnInitializeFailed run a copy of this lambda, so clearing the member
        // does not destroy the captures while they are in use.
        onInitCallback = nullptr;
        if (ok) {
            // isInit is already true here, so this second pass goes to the store instead of
            // setting it up again.
            PerformIAP(productId, handler);
        } else if (auto cb = onFinish) {
            cb(false, nullptr);
        }
    });
}

platform::ProcessingResult StoreManager::ProcessPurchase(const platform::StoreProduct& product) {
    _buying = false;
    if (!product.hasReceipt) return platform::ProcessingResult::Complete;
    // Before the lobby is active the product only waits here; Pending keeps it unconfirmed at the
    // store until ConsumeProduct.
    pendings.push_back(product);
    if (isActivate) Deliver(product);
    return platform::ProcessingResult::Pending;
}

void StoreManager::Deliver(const platform::StoreProduct& product) {
    // The product is captured by value, since the handler may erase its entry from pendings
    // through ConsumeProduct. The pointer it receives is good only during the call.
    Later(0.001, [this, product] {
        if (product.hasReceipt && !Blank(product.receipt)) {
            if (auto cb = onFinish) cb(true, &product);
        } else {
            engine::LogError("IAP delivery of ", product.id, " without a receipt");
            if (auto cb = onFinish) cb(false, nullptr);
        }
        isCheckPending = false;
    });
}

void StoreManager::CheckPending(Handler callback) {
    engine::LogInfo("CheckPending() ", pendings.size());
    // With nothing pending, or a check already under way, the callback is neither kept nor called
    // and onFinish stays as it was.
    if (pendings.empty() || isCheckPending) return;
    onFinish = std::move(callback);
    isCheckPending = true;
    // Newest first: ProcessPurchase appends, so with A then B pending, B is scheduled before A.
    for (auto it = pendings.rbegin(); it != pendings.rend(); ++it) {
        engine::LogInfo("CheckPending() -> ", it->id);
        Deliver(*it);
    }
}

void StoreManager::ConsumeProduct(const platform::StoreProduct& consumed) {
    // A copy: the caller's product may be the very entry erased here.
    const platform::StoreProduct product = consumed;
    // Matched by receipt, not by id, because the same product can be pending from two purchases.
    auto it = std::find_if(pendings.begin(), pendings.end(), [&](const platform::StoreProduct& p) {
        return p.receipt == product.receipt;
    });
    if (it != pendings.end()) pendings.erase(it);
    if (service) service->ConfirmPendingPurchase(product);
    // Revenue: the desktop store stands in for Google Play, so it is always reported.
    if (attribution)
        attribution->TrackEvent("af_purchase", {{"af_content_id", product.id},
                                                {"af_currency", product.isoCurrencyCode},
                                                {"af_quantity", "1"},
                                                {"af_revenue", Revenue(product.localizedPrice)}});
    // Only the part after the last dot names the event: "game.pack.coin1" and plain "coin1" both
    // give "IAP_coin1".
    const std::size_t dot = product.id.rfind('.');
    const std::string event =
        "IAP_" + (dot == std::string::npos ? product.id : product.id.substr(dot + 1));
    if (analytics) analytics->LogEvent(event);
}

void StoreManager::OnPurchaseFailed(const platform::StoreProduct* /*product*/,
                                    platform::PurchaseFailureReason reason) {
    // Cleared before any handler runs, so a handler that starts another purchase is not refused.
    _buying = false;
    engine::LogInfo("IAP failed : ", platform::ToString(reason));
    if (reason == platform::PurchaseFailureReason::ExistingPurchasePending && isActivate) {
        CheckPending(pendingHandler);
    }
    if (auto cb = onFinish) cb(false, nullptr);
}

std::string StoreManager::GetLocalizedPrice(const std::string& productId) const {
    if (!service || !isInit) return "";
    auto product = service->Product(productId);
    return product ? product->localizedPriceString : "";
}

void StoreManager::LobbyActive() {
    // From now on ProcessPurchase delivers at once; the check below hands out what gathered
    // earlier.
    isActivate = true;
    CheckPending(pendingHandler);
}

void StoreManager::OnApplicationFocus(bool focused) {
    if (!focused) return;
    Later(1.0, [this] {
        // Tested when the timer fires, so a lobby that became active during that second counts.
        if (isActivate) CheckPending(pendingHandler);
    });
}

Result<OrderedJson> StoreManager::ReceiptOf(const platform::StoreProduct& product) {
    return api::ReceiptFromStoreText(product.receipt);
}

// Runs on real time. Without a world the work is dropped, not run at once.
void StoreManager::Later(double seconds, std::function<void()> fn) {
    engine::World* world = GetNode().GetWorld();
    if (!world) return;
    world->GetScheduler().CallLater(engine::TimeKind::Real, seconds, std::move(fn), _alive, true);
}

void StoreManager::ShowBusy(bool show) {
    engine::World* world = GetNode().GetWorld();
    if (!world) return;
    if (show) {
        Indicator::Instance(*world).Show(true);
    } else {
        Indicator::Instance(*world).Hide();
    }
}

}  // namespace quill
