/*
 * Takes a shop purchase from the click to the credited goods. Coin purchases go straight to the
 * server; cash ones pass through StoreManager first, come back in OnPurchasePerformed and are sent
 * on by Report with their receipt. On both routes ApplyPurchase writes an accepted answer into
 * GameData, the shared state from which the elements also read products and coins. The full shop
 * element then lets the gains fly to the top bar, while ShopElementMini, the small in-panel
 * version for coin-priced Power products, calls back its owner. The busy indicator goes up before
 * a request and down as soon as the answer arrives.
 */
#include "game/shop/ShopElement.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/audio/SFXManager.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/topbar/FlyToTopBar.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shop/StoreManager.h"
#include "game/ui/PopupParts.h"
#include "platform/social/SocialLogin.h"

namespace quill {

namespace {

void HideBusy() {
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
}

// Open shops show what was bought: its bubbles when there are items, else
// the counters count up at once.
void RefreshOpenShops(const std::optional<ShopResultModel>& result = std::nullopt) {
    for (TarnPopup* popup : TarnPopup::listPopup) {
        auto* shop = dynamic_cast<ShopPopup*>(popup);
        // The list holds popups of other kinds, and may hold shops that are already closed;
        // neither is to be refreshed.
        if (!shop || shop->IsClosed()) continue;
        if (result) {
            shop->ShowItemBubble(*result);
        } else {
            shop->RefreshItemCount(true);
        }
    }
}

// Looks for the word anywhere in the id, and the first match in table order wins: an id with both
// "bomb" and "coin" gets the bomb. An id matching nothing gets the general store picture.
std::string MiniItemArt(const std::string& id) {
    const std::pair<const char*, const char*> items[] = {{"singledaub", "gameItemDaubSingle"},
                                                         {"doubledaub", "gameItemDaubDouble"},
                                                         {"instant", "gameItemInstant"},
                                                         {"chest", "gameItemChest"},
                                                         {"bomb", "gameItemBomb"},
                                                         {"coin", "gameItemCoin"}};
    for (auto [tail, sprite] : items)
        if (id.find(tail) != std::string::npos) return std::string("art/sprites/") + sprite;
    return "art/sprites/gameItemStore";
}

}  // namespace

// Gathers device, player and, for a player signed in through Facebook, the access token. With no
// social login or no current token the token stays empty and the context is built all the same.
api::RequestContext ShopRequestContext() {
    GameData& data = GameData::Instance();
    std::optional<std::string> token;
    if (data.IsFB()) {
        if (platform::SocialLogin* social = SocialAccount::Get()) {
            if (auto t = social->CurrentAccessToken()) token = t->tokenString;
        }
    }
    return api::ForPlayer(AppInfo::DeviceContext(), data, token);
}

// Handed to the store as a plain function with no element attached, so the shop may close while
// the store's sheet is open. A failed purchase, or one without a product, just takes the indicator
// down.
void ShopElement::OnPurchasePerformed(bool success, const platform::StoreProduct* product) {
    if (!success || !product) {
        HideBusy();
        return;
    }
    Report(*product, nullptr);
}

// Sends the receipt to the server and finishes the purchase when it is accepted. Where done is
// given, it hears false for an unreadable receipt or a refused answer, and true after everything
// else has run.
void ShopElement::Report(const platform::StoreProduct& product, std::function<void(bool)> done) {
    auto receipt = StoreManager::ReceiptOf(product);
    if (!receipt) {
        // Kept pending: a later check hands it out again.
        engine::LogError("purchase receipt of ", product.id, " unreadable: ", receipt.Error());
        HideBusy();
        if (done) done(false);
        return;
    }
    // Shown here as well, because a caller with its own done need not have come through
    // OnClickBuy.
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The product is copied into the callback, as the caller's reference may no longer be valid
    // when the answer comes.
    TarnWWW::Instance().Send(api::CashPurchase(ShopRequestContext(), product.id, receipt.Value()),
                             [bought = product, done](const std::optional<std::string>& text) {
                                 HideBusy();
                                 const api::ServerAnswer answer = api::ServerAnswer::Check(text);
                                 if (!answer.IsOk()) {
                                     engine::LogWarning("purchase of ", bought.id,
                                                        " not credited; it stays pending");
                                     if (done) done(false);
                                     return;
                                 }
                                 // Consumed after the server has accepted, not before: a product
                                 // consumed first would be paid for but lost if the credit then
                                 // failed.
                                 if (StoreManager* store = StoreManager::Existing())
                                     store->ConsumeProduct(bought);
                                 // A copy of the user from before the purchase, for FlyGains to
                                 // measure against; taken any later, it would already hold the new
                                 // counts.
                                 const UserModel before = GameData::Instance().user;
                                 api::ApplyPurchase(answer, GameData::Instance());
                                 if (engine::App* app = engine::App::Current())
                                     FlyGains(app->GetWorld(), nullptr, before);
                                 // Comes after ApplyPurchase, so whoever listens already finds the
                                 // new state in GameData.
                                 if (onCredited) onCredited(bought);
                                 if (done) done(true);
                             });
}

void ShopElement::Start() {
    const auto& products = GameData::Instance().shopProducts;
    auto it = std::find_if(products.begin(), products.end(),
                           [&](const ShopProductModel& p) { return p.productId == productID; });
    StoreManager* store = StoreManager::Existing();
    const std::string storePrice = store ? store->GetLocalizedPrice(productID) : "";
    // A product the server did not list may still show the store's price, but product stays empty
    // and OnClickBuy then does nothing.
    if (it == products.end()) {
        if (!storePrice.empty()) parts::SetText(txtPrice, storePrice);
        return;
    }
    product = *it;
    parts::SetText(txtValue, TarnMisc::ToNumberString(product->value));
    parts::SetText(txtPrice, PriceText(*product, storePrice));
}

// Coin prices lose any fraction and carry no currency. For cash the store's own text comes first,
// being what the player will be charged; the server's price in dollars is the fallback.
std::string ShopElement::PriceText(const ShopProductModel& product, const std::string& storePrice) {
    if (product.paymentMethod == PaymentMethod::Coin)
        return TarnMisc::ToNumberString(static_cast<long long>(product.price));
    if (!storePrice.empty()) return storePrice;
    char text[32];
    // A float price: seven digits are all it holds ("19.99", not "19.9899997").
    std::snprintf(text, sizeof text, "$%.7g", static_cast<double>(product.price));
    return text;
}

void ShopElement::OnClickBuy() {
    if (!product) return;
    // The indicator stays up while the store is at work; OnPurchasePerformed or Report takes it
    // down again.
    if (product->paymentMethod == PaymentMethod::Cash) {
        if (Indicator* busy = Indicator::Instance()) busy->Show(true);
        StoreManager::Instance().PerformIAP(productID, OnPurchasePerformed);
        return;
    }
    // Having exactly the price is enough: 500 coins buy a 500-coin product. This local check
    // merely spares a hopeless request, since the server's answer still decides.
    if (product->price <= static_cast<float>(GameData::Instance().user.coin)) {
        CoinPurchase();
        return;
    }
    if (ShopPopup* shop = GetNode().GetComponentInParent<ShopPopup>()) shop->ShowNoCoinPopup();
}

// Lays out the coin-priced Power products as buttons, at most six, in two rows of three. The
// collected pointers lead into GameData's list and are not used after this method returns; the
// elements keep the product id and look it up again in Start.
void ShopElementMini::Fill(engine::Node& panel, engine::Node& popupParent,
                           std::function<void()> onPurchased) {
    std::vector<const ShopProductModel*> items;
    for (const ShopProductModel& p : GameData::Instance().shopProducts)
        if (p.type == ShopProductType::Power && p.paymentMethod == PaymentMethod::Coin)
            items.push_back(&p);
    const std::size_t n = std::min<std::size_t>(items.size(), 6);
    for (std::size_t i = 0; i < n; ++i) {
        // Columns lie at -96, 0 and 96. Item 4, for example, has 4 % 3 = 1, so it stands in the
        // middle column, and not being below 3 it goes to the lower row at -75.
        const float x = -96.0f + 96.0f * static_cast<float>(i % 3);
        // Two rows a little smaller than the plate's art, so both fit under the coins.
        const float y = i < 3 ? 30.0f : -75.0f;
        engine::Button* b = parts::PictureButton(panel, "mini_" + items[i]->productId,
                                                 "art/round/mini_shop_element", {x, y}, nullptr);
        b->GetNode().SetScale(0.92f);
        auto* element = b->GetNode().AddComponent<ShopElementMini>();
        // Must be set before Start runs, which finds the product by this id.
        element->productID = items[i]->productId;
        element->uiPopup = &popupParent;
        element->onPurchased = onPurchased;
        // The button was made without a handler because the element it calls did not exist yet.
        b->AddListener([element] { element->OnClickBuy(); });
        parts::Still(
            parts::Picture(b->GetNode(), "imgItem", MiniItemArt(items[i]->productId), {0, 14}))
            ->SetSize({64, 64});
        element->txtPrice =
            parts::Label(b->GetNode(), "txtPrice",
                         TarnMisc::ToNumberString(static_cast<long long>(items[i]->price)),
                         {10, -38}, 16, engine::Color::White(), {64, 24});
    }
}

// Looks the product up for OnClickBuy, which ignores clicks without one. The price text was
// already written by Fill, so just its colour is decided here.
void ShopElementMini::Start() {
    const auto& products = GameData::Instance().shopProducts;
    auto it = std::find_if(products.begin(), products.end(),
                           [&](const ShopProductModel& p) { return p.productId == productID; });
    if (it == products.end()) return;
    product = *it;
    // Too dear for the coins the player has: the price turns red.
    if (txtPrice && product->price > static_cast<float>(GameData::Instance().user.coin)) {
        txtPrice->SetColor(engine::Color(1, 0, 0, 1));
        // A light rim keeps the red figures readable on the plate's plum.
        if (!txtPrice->GetComponent<engine::Outline>())
            txtPrice->AddComponent<engine::Outline>()->effectColor = engine::Color(1, 1, 1, 0.9f);
    }
}

void ShopElementMini::OnClickBuy() {
    if (!product) return;
    if (product->price > static_cast<float>(GameData::Instance().user.coin)) {
        // Too few coins leads to the shop's coin tab, opened under the parent given to Fill.
        if (uiPopup) ShopPopup::Open(*uiPopup, ShopPopup::Tab::Coin);
        return;
    }
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The panel may be gone before the server answers. The purchase is then still applied to
    // GameData, and just the onPurchased call is left out.
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(
        api::CoinPurchase(ShopRequestContext(), productID),
        [self](const std::optional<std::string>& text) {
            HideBusy();
            const api::ServerAnswer answer = api::ServerAnswer::Check(text);
            if (!answer.IsOk()) return;
            const api::PurchaseOutcome out = api::ApplyPurchase(answer, GameData::Instance());
            // The sound depends on the answer having replaced the user, but onPurchased below runs
            // for any accepted answer.
            if (out.userReplaced && engine::App::Current())
                SFXManager::Instance().PlayEffect("Shop");
            engine::Node* node = self.Get();
            auto* element = node ? node->GetComponent<ShopElementMini>() : nullptr;
            if (element && element->onPurchased) element->onPurchased();
        });
}

void ShopElement::CoinPurchase() {
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The callback captures nothing of the element, so the answer is handled in full even if the
    // shop has been closed meanwhile.
    TarnWWW::Instance().Send(api::CoinPurchase(ShopRequestContext(), productID),
                             [](const std::optional<std::string>& text) {
                                 HideBusy();
                                 const api::ServerAnswer answer = api::ServerAnswer::Check(text);
                                 if (!answer.IsOk()) return;
                                 const UserModel before = GameData::Instance().user;
                                 const api::PurchaseOutcome out =
                                     api::ApplyPurchase(answer, GameData::Instance());
                                 engine::App* app = engine::App::Current();
                                 // Without a running app there is nothing to animate, but the
                                 // purchase has already been written to GameData.
                                 if (!app) return;
                                 if (out.userReplaced) {
                                     // What was bought flies in; its counter plays its earn
                                     // animation.
                                     FlyGains(app->GetWorld(), nullptr, before);
                                     SFXManager::Instance().PlayEffect("Shop");
                                 }
                                 // Runs after ApplyPurchase, so the shops count from the new
                                 // state. An answer without a shop result makes the counters run
                                 // up instead of showing bubbles.
                                 RefreshOpenShops(out.shopResult);
                             });
}

}  // namespace quill
