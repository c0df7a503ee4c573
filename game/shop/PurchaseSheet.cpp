/*
 * Asks the player to confirm a store purchase, and tells them when another one is already under
 * way. Ask creates the sheet in the world's service layer, hands it the store's callback and fills
 * in the labels; the buttons and the back key all end in Answer, which passes the choice on and
 * then plays the closing animation. Both popups register their templates on first use, before they
 * are created.
 */
#include "game/shop/PurchaseSheet.h"

#include <algorithm>

#include "common/records/Define.h"
#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "game/net/GameData.h"
#include "game/shell/startup/Localization.h"
#include "game/shop/ShopPopup.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

// The two labels start out blank, since the template knows no product; Ask writes them once the
// sheet exists. The buttons hold a plain pointer to the sheet whose frame they sit in.
void BuildSheet(engine::Node& root) {
    auto* sheet = root.AddComponent<PurchaseSheet>();
    parts::Veil(root);
    engine::Node* frame = parts::Frame(root, Localization::Get("Purchase_Title"));
    sheet->rtPopup = frame;
    parts::Picture(*frame, "picture", "art/shop/pic_purchase", {-170, 40});
    sheet->txtProduct = parts::Label(*frame, "txtProduct", "", {80, 78}, 34, parts::INK, {340, 50});
    sheet->txtPrice = parts::Label(*frame, "txtPrice", "", {80, 12}, 44, parts::PLUM, {340, 60});
    parts::SpriteButton(*frame, "btnBuy", "buttonGreen", {-135, -140}, {240, 80},
                        Localization::Get("Purchase_Buy"), [sheet] { sheet->OnClickBuy(); });
    parts::SpriteButton(*frame, "btnCancel", "buttonBlue", {135, -140}, {240, 80},
                        Localization::Get("Purchase_Cancel"), [sheet] { sheet->OnClickCancel(); });
}

void BuildBusyNotice(engine::Node& root) {
    auto* notice = root.AddComponent<PurchaseBusyNotice>();
    parts::Veil(root);
    engine::Node* frame = parts::Frame(root, Localization::Get("Purchase_BusyTitle"));
    notice->rtPopup = frame;
    parts::Picture(*frame, "picture", "art/shop/pic_purchase", {0, 78})->SetScale(0.8f);
    parts::Label(*frame, "txtMessage", Localization::Get("Purchase_BusyText"), {0, -38}, 24,
                 parts::INK, {520, 84}, true);
    parts::SpriteButton(*frame, "btnOk", "buttonGreen", {0, -140}, {240, 80},
                        Localization::Get("Purchase_BusyOk"), [notice] { notice->OnClickOk(); });
}

}  // namespace

PurchaseBusyNotice* PurchaseBusyNotice::Show() {
    engine::App* app = engine::App::Current();
    if (!app) return nullptr;
    engine::World& world = app->GetWorld();
    // A notice still open is returned instead of stacking a second one. One that is already
    // closing does not count, so a new refusal during its closing animation gets a fresh notice.
    if (auto* open = world.ServiceLayer().GetComponentInChildren<PurchaseBusyNotice>();
        open && !open->IsClosed() && !open->_closing)
        return open;
    if (!world.GetTemplates().Has(TEMPLATE_NAME)) RegisterShopTemplates(world.GetTemplates());
    return TarnPopup::Create<PurchaseBusyNotice>(TEMPLATE_NAME, world.ServiceLayer());
}

void PurchaseBusyNotice::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void PurchaseBusyNotice::CloseNotice() {
    parts::PlayClose(*this, rtPopup, _closing);
}

bool PurchaseSheet::Ask(const platform::StoreProduct& product, std::function<void(bool)> pay) {
    engine::App* app = engine::App::Current();
    engine::World* world = app ? &app->GetWorld() : nullptr;
    if (world && !world->GetTemplates().Has(TEMPLATE_NAME))
        RegisterShopTemplates(world->GetTemplates());
    // Over the busy veil, which lives in the service layer too.
    PurchaseSheet* sheet =
        world ? TarnPopup::Create<PurchaseSheet>(TEMPLATE_NAME, world->ServiceLayer()) : nullptr;
    // The store waits for an answer, so failing to create the sheet must still report a refusal.
    // An empty callback is tolerated here and in Answer.
    if (!sheet) {
        if (pay) pay(false);
        return false;
    }
    sheet->_pay = std::move(pay);
    parts::SetText(sheet->txtProduct, ProductTitle(product.id));
    parts::SetText(sheet->txtPrice, product.localizedPriceString);
    return true;
}

// The two fixed ids are tested before the product list. A listed Coin product with value 500 fills
// "500" into the Purchase_Coins text; an unlisted id, or a type without its own case, gets the
// general offer title.
std::string PurchaseSheet::ProductTitle(const std::string& productId) {
    if (productId == Define::IAP_SUPER_WHEEL) return Localization::Get("Purchase_SuperSpin");
    if (productId == Define::IAP_Tournament) return Localization::Get("Purchase_ExtraRound");
    const auto& products = GameData::Instance().shopProducts;
    auto it = std::find_if(products.begin(), products.end(),
                           [&](const ShopProductModel& p) { return p.productId == productId; });
    if (it != products.end()) {
        const std::string value = std::to_string(it->value);
        switch (it->type) {
            case ShopProductType::Coin:
                return Localization::Format("Purchase_Coins", {value});
            case ShopProductType::Ticket:
                return Localization::Format("Purchase_Tickets", {value});
            case ShopProductType::Key:
                return Localization::Format("Purchase_Keys", {value});
            case ShopProductType::Power:
                return Localization::Format("Purchase_Power", {value});
            default:
                break;
        }
    }
    return Localization::Get("Purchase_Offer");
}

void PurchaseSheet::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void PurchaseSheet::Answer(bool pay) {
    if (_closing) return;
    // The callback is taken out and the member cleared before the call, so a second Answer
    // arriving from inside the callback finds nothing to call. The explicit null matters because a
    // moved-from std::function is not guaranteed to be empty.
    auto answer = std::move(_pay);
    _pay = nullptr;
    // Runs before the closing animation, which still uses this sheet's members, so the callback
    // must not destroy the sheet.
    if (answer) answer(pay);
    parts::PlayClose(*this, rtPopup, _closing);
}

// Registers the sheet, the notice and the shop popup's templates in one go. Ask and Show test just
// their own name, so these must stay together: whichever runs first also provides for the other.
void RegisterShopTemplates(engine::Templates& templates) {
    templates.Register(PurchaseSheet::TEMPLATE_NAME, BuildSheet);
    templates.Register(PurchaseBusyNotice::TEMPLATE_NAME, BuildBusyNotice);
    RegisterShopPopupTemplates(templates);
}

}  // namespace quill
