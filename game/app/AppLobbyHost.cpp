/*
 * Links the lobby and the round to the shop popup and to StoreManager, and leaves other popups to
 * LobbyHost. A purchase has two steps: PerformIAP buys, keeps the product in _delivered and passes
 * on its receipt, then ConsumeProduct confirms that product with the store and forgets it.
 */
#include "game/app/AppLobbyHost.h"

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/ui/Image.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shop/ShopPopup.h"
#include "game/shop/StoreManager.h"

namespace quill {

bool AppLobbyHost::OpenPopup(const std::string& popupName, engine::Node& parent,
                             std::function<void()> done, int arg) {
    if (popupName == "ShopPopup") {
        // arg is the number of the tab to open. If the popup cannot open, done is dropped uncalled
        // and the caller has only the false result to go by.
        ShopPopup* shop = ShopPopup::Open(parent, static_cast<ShopPopup::Tab>(arg));
        if (shop) shop->onClose = std::move(done);
        return shop != nullptr;
    }
    return LobbyHost::OpenPopup(popupName, parent, std::move(done), arg);
}

void AppLobbyHost::LobbyActive(std::function<void()> onAdLoaded) {
    LobbyHost::LobbyActive(std::move(onAdLoaded));
    if (engine::App::Current()) StoreManager::Instance().LobbyActive();
}

void AppLobbyHost::LoadPicture(engine::Node& target, const std::string& url) {
    if (url.empty()) return;
    TarnPicture::Fetch(url, [node = target.Handle()](std::shared_ptr<engine::Picture> picture) {
        // The lobby may have gone meanwhile.
        engine::Node* alive = node.Get();
        if (!picture || !alive) return;
        if (auto* image = alive->GetComponent<engine::Image>()) image->SetPicture(picture);
    });
}

std::string AppLobbyHost::LocalizedPrice(const std::string& productId) const {
    StoreManager* store = StoreManager::Existing();
    return store ? store->GetLocalizedPrice(productId) : "";
}

void AppLobbyHost::PerformIAP(const std::string& productId, PurchaseHandler handler) {
    if (!engine::App::Current()) return LobbyHost::PerformIAP(productId, std::move(handler));
    // The callback captures this, so the host must outlive a purchase still under way.
    StoreManager::Instance().PerformIAP(
        productId, [this, handler](bool success, const platform::StoreProduct* product) {
            if (!success || !product) {
                if (handler) handler(false, OrderedJson::object());
                return;
            }
            auto receipt = StoreManager::ReceiptOf(*product);
            if (!receipt) {
                engine::LogError("purchase receipt of ", product->id, ": ", receipt.Error());
                if (handler) handler(false, OrderedJson::object());
                return;
            }
            // Stored before the handler runs, because the handler may call ConsumeProduct at once
            // and would find nothing to confirm.
            _delivered[product->id] = *product;
            if (handler) handler(true, receipt.Value());
        });
}

void AppLobbyHost::ConsumeProduct(const std::string& productId) {
    auto it = _delivered.find(productId);
    StoreManager* store = StoreManager::Existing();
    // Without a store the entry stays in _delivered, so a later call can still confirm it.
    if (it == _delivered.end() || !store) return;
    store->ConsumeProduct(it->second);
    _delivered.erase(it);
}

void AppRoundHost::OpenShop(int tab, engine::Node& parent, std::function<void()> onClose) {
    ShopPopup* shop = ShopPopup::Open(parent, static_cast<ShopPopup::Tab>(tab));
    if (shop) shop->onClose = std::move(onClose);
}

}  // namespace quill
