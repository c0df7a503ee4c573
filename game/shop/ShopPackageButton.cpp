/*
 * Builds the buy buttons of promotion offers and carries a cash purchase from the press to the
 * credited amounts. The builders make node trees with empty labels; SetPackageData fills one from
 * an offer, and Refresh then sets whether it looks and acts alive. A press asks the store first,
 * then sends the receipt to the server with the offer's id, and an OK answer is needed before the
 * purchase is consumed and the player's data changed. DeliverPending takes the same path without a
 * button, for when the node has gone. ShopComboItem lays out the icons of what an offer holds.
 */
#include "game/shop/ShopPackageButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/SFXManager.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shop/ComboShopPopup.h"
#include "game/shop/PackagePopup.h"
#include "game/shop/ShopElement.h"
#include "game/shop/StoreManager.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

using engine::Node;

// The indicator may not exist, so its instance is tested before each use here.
void HideBusy() {
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
}

// The hook is optional: calling an empty std::function would throw, so an unset one is skipped.
void Answered(const std::string& offerId, bool credited) {
    if (ShopPackageButton::onAnswered) ShopPackageButton::onAnswered(offerId, credited);
}

// The offer green of the buy buttons, before any hue shift.
constexpr float BASE_HUE = 140;
constexpr float BASE_SATURATION = 0.72f;
constexpr float BASE_VALUE = 0.86f;

// Hue in degrees, saturation and value from 0 to 1. c is the spread between the strongest and
// weakest channel, x the middle channel's share and m the floor added to all three. The base green
// (140, 0.72, 0.86) gives c = 0.619, x = 0.206 and m = 0.241, so it lands in the 120 to 180 branch
// as about (0.24, 0.86, 0.45).
engine::Color FromHsv(float h, float s, float v) {
    // fmod keeps the sign of its first argument, so a negative hue needs one more turn: -10
    // becomes 350. Without it, negative hues would all fall into the first branch.
    h = std::fmod(h, 360.0f);
    if (h < 0) h += 360;
    const float c = v * s;
    const float x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    if (h < 60) {
        r = c, g = x;
    } else if (h < 120) {
        r = x, g = c;
    } else if (h < 180) {
        g = c, b = x;
    } else if (h < 240) {
        g = x, b = c;
    } else if (h < 300) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    return engine::Color(r + m, g + m, b + m, 1);
}

// Shared by three states: sold out, promotion ended, and no offer set yet.
const engine::Color SOLD_OUT_GREY(0.78f, 0.76f, 0.8f, 1);

// Makes the tree with blank price and bonus texts and a default size of 200 by 80; SetPackageData
// later overwrites texts, sizes and positions. The pointers stored on self are the ones the other
// methods reach the parts through.
void BuildPackageButton(Node& root) {
    auto* self = root.AddComponent<ShopPackageButton>();
    root.SetSize({200, 80});
    // What the offer holds sits over the picture, on a plate above the button.
    Node* plate = parts::Still(
        parts::Picture(root, "objContents", "art/shop/promo/contents_plate", {0, 100}));
    // The items get a node of their own inside the plate, so a refill can destroy all of its
    // children and leave the plate standing. SetPackageData finds the plate again as this node's
    // parent.
    self->itemParent = plate->CreateChild("itemParent");
    Node* face = root.CreateChild("btnBuy");
    face->AddComponent<engine::Image>()->SetPicture("art/shop/promo/btn_offer");
    face->SetSize({200, 80});
    self->colorChanger = face;
    self->button = face->AddComponent<engine::Button>();
    self->button->AddListener([self] { self->OnClick(); });
    self->txtPrice =
        parts::Label(*face, "txtPrice", "", {0, 3}, 30, engine::Color::White(), {180, 44});
    self->txtPrice->AddComponent<engine::Outline>()->effectColor = parts::PLUM.WithAlpha(0.85f);
    self->imgSaleOff =
        parts::Still(parts::Picture(root, "imgSaleOff", ShopPackageButton::SALE_BADGE, {92, 30}));
    self->imgSaleOff->SetScale(0.95f);
    self->txtBonusRate = parts::Label(*self->imgSaleOff, "txtBonusRate", "", {0, 3}, 19,
                                      engine::Color::White(), {84, 30});
    self->txtBonusRate->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    self->txtBonusRate->SetRotation(-12);
    // No pointer is kept to this one: Refresh looks it up by the name objSoldOut, so the two
    // strings must stay equal.
    Node* soldOut =
        parts::Still(parts::Picture(root, "objSoldOut", "art/shop/promo/sold_out", {0, 0}));
    soldOut->SetSize({190, 66});
    soldOut->SetRotation(-6);
    parts::Label(*soldOut, "txtSoldOut", Localization::Get("Promo_SoldOut"), {0, 2}, 28,
                 engine::Color::White(), {180, 40})
        ->AddComponent<engine::Outline>()
        ->effectColor = engine::Color::Rgb(0x8c1020);
    soldOut->SetActive(false);
}

void BuildComboItem(Node& root) {
    auto* item = root.AddComponent<ShopComboItem>();
    root.SetSize({64, 80});
    item->img = parts::Still(parts::Picture(root, "img", "art/sprites/dailyBonusCoin", {0, 12}));
    item->txtValue =
        parts::Label(root, "txtValue", "", {0, -28}, 20, engine::Color::White(), {96, 26});
    item->txtValue->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
}

}  // namespace

// Returns null when the panel is in no world or the template yields no node, so callers must test
// the result.
ShopPackageButton* ShopPackageButton::Create(Node& panel, const PromotionOfferModel& offer) {
    engine::World* world = panel.GetWorld();
    if (!world) return nullptr;
    // Templates are registered on first need; one missing name stands for the whole set, which is
    // registered together.
    if (!world->GetTemplates().Has(PrefabPool::BUTTON_PACKAGE_BUY))
        RegisterPromotionTemplates(world->GetTemplates());
    Node* root = world->GetTemplates().Instantiate(PrefabPool::BUTTON_PACKAGE_BUY, panel);
    if (!root) return nullptr;
    root->SetName("btnPackage_" + offer.offerId);
    auto* button = root->GetComponent<ShopPackageButton>();
    if (button) button->SetPackageData(offer);
    return button;
}

std::string ShopPackageButton::PriceText(const PromotionOfferModel& offer,
                                         const std::string& storePrice) {
    if (!storePrice.empty()) return storePrice;
    char text[32];
    // The price is a float, and 2.99 widened to double is about 2.99000001. Seven significant
    // digits hide that tail and print $2.99; %g also drops trailing zeros, so a price of 5 reads
    // $5.
    std::snprintf(text, sizeof text, "$%.7g", static_cast<double>(offer.price));
    return text;
}

engine::Color ShopPackageButton::HueShift(int degrees) {
    // The shift may be negative or exceed a full turn, since FromHsv wraps it: -150 gives 140 -
    // 150 = -10, drawn as hue 350.
    return FromHsv(BASE_HUE + static_cast<float>(degrees), BASE_SATURATION, BASE_VALUE);
}

// Can be called again on a filled button: the old items are cleared first. It leaves _ended as it
// was, so a button marked as ended stays dead after new data.
void ShopPackageButton::SetPackageData(const PromotionOfferModel& offer) {
    package = offer;
    Node& node = GetNode();
    node.SetScale(1);
    node.SetPosition({offer.buttonX, offer.buttonY});
    // A width or height of zero or less falls back to the default, each on its own: 260 by 0
    // becomes 260 by 80.
    const engine::Vec2 size{offer.buttonW > 0 ? offer.buttonW : 200,
                            offer.buttonH > 0 ? offer.buttonH : 80};
    node.SetSize(size);
    if (colorChanger) colorChanger->SetSize(size);
    // Beside the button's right end, clear of the items above it.
    if (imgSaleOff) imgSaleOff->SetPosition({size.x / 2 + 4, -2});
    if (itemParent) {
        // Counting down keeps the remaining indexes valid even if a destroyed child leaves the
        // list at once.
        for (std::size_t i = itemParent->ChildCount(); i-- > 0;) itemParent->Child(i)->Destroy();
        ShopComboItem::Fill(*itemParent, offer, 5, 74, 44, 18);
        // The plate spans the items, a little wider than the button at least.
        int kinds = 0;
        // Counts the kinds with a positive amount, the same test Fill uses, so the plate is sized
        // for the items really shown. A new kind must be added in both places.
        for (int v : {offer.coin, offer.ticket, offer.key, offer.itemRandom, offer.itemCoin,
                      offer.itemChest, offer.itemSingleDaub, offer.itemDoubleDaub, offer.itemBomb,
                      offer.itemInstantBingo})
            kinds += v > 0 ? 1 : 0;
        if (Node* plate = itemParent->Parent()) {
            plate->SetActive(kinds > 0);
            // A row holds at most five items, 74 apart, as passed to Fill above. For a button 200
            // wide, two kinds need 178 and the plate keeps 220; five kinds need 400 and win.
            plate->SetSize({std::max(size.x + 20, 74.0f * std::min(kinds, 5) + 30), 84});
            plate->SetPosition({0, size.y / 2 + 50});
        }
    }
    // Existing() may give null; the price then comes from the offer itself.
    StoreManager* store = StoreManager::Existing();
    parts::SetText(txtPrice,
                   PriceText(offer, store ? store->GetLocalizedPrice(offer.productId) : ""));
    parts::SetText(txtBonusRate, "+" + std::to_string(offer.bonusRate) + "%");
    if (offer.bonusRate >= 70) parts::SetPicture(imgSaleOff, spSaleRed);
    Refresh();
}

void ShopPackageButton::SetEnded(bool ended) {
    _ended = ended;
    Refresh();
}

// Brings the parts in line with package, its counts and _ended, so it has to run after any of them
// changes. Being sold out hides price and badge behind the stamp; an ended promotion only greys
// the face and blocks the press.
void ShopPackageButton::Refresh() {
    const bool soldOut = SoldOut();
    if (button) button->SetInteractable(package && !soldOut && !_ended);
    if (colorChanger)
        colorChanger->SetColor(soldOut || _ended || !package ? SOLD_OUT_GREY
                                                             : HueShift(package->buttonHue));
    parts::Show(txtPrice, !soldOut);
    parts::Show(imgSaleOff, !soldOut && package && package->bonusRate > 0);
    parts::Show(GetNode().Find("objSoldOut"), soldOut);
}

void ShopPackageButton::OnClick() {
    // Repeats the conditions of Refresh, because OnClick is public and can be called without going
    // through the button's interactable state.
    if (!package || SoldOut() || _ended) return;
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The store may answer after this node is destroyed, so the callback holds a handle that it
    // resolves on arrival, not a raw this.
    engine::NodeHandle self = GetNode().Handle();
    StoreManager::Instance().PerformIAP(
        package->productId, [self](bool success, const platform::StoreProduct* product) {
            Node* node = self.Get();
            auto* button = node ? node->GetComponent<ShopPackageButton>() : nullptr;
            if (button) return button->OnPurchasePerformed(success, product);
            // The popup went while the store was asked: reported as the offer all the same.
            DeliverPending(success, product);
        });
}

// Second half of a purchase, run once the store has answered. Each early exit hides the indicator
// and reports the offer as not credited; otherwise both happen when the server's answer comes.
void ShopPackageButton::OnPurchasePerformed(bool success, const platform::StoreProduct* product) {
    // Copied now because the callback below may run when the button, and package with it, no
    // longer exists.
    const std::string offerId = package ? package->offerId : "";
    if (!success || !product || !package) {
        HideBusy();
        Answered(offerId, false);
        return;
    }
    auto receipt = StoreManager::ReceiptOf(*product);
    if (!receipt) {
        // Kept pending: a later check hands it out again.
        engine::LogError("purchase receipt of ", product->id, " unreadable: ", receipt.Error());
        HideBusy();
        Answered(offerId, false);
        return;
    }
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    engine::NodeHandle self = GetNode().Handle();
    // The callback owns copies of the product and the offer id, and has only a handle to the node.
    // Crediting therefore completes even if the popup has closed in between.
    TarnWWW::Instance().Send(
        api::OfferCashPurchase(ShopRequestContext(), product->id, offerId, receipt.Value()),
        [self, bought = *product, offerId](const std::optional<std::string>& text) {
            HideBusy();
            const api::ServerAnswer answer = api::ServerAnswer::Check(text);
            if (!answer.IsOk()) {
                engine::LogWarning("bundle offer ", offerId, " not credited");
                Answered(offerId, false);
                return;
            }
            // Consumed only past the IsOk test: a purchase the server refused stays with the store
            // and can be delivered again, while a credited one must not be.
            if (StoreManager* store = StoreManager::Existing()) store->ConsumeProduct(bought);
            const api::PurchaseOutcome out = api::ApplyPurchase(answer, GameData::Instance());
            ShowCredited(out);
            Node* node = self.Get();
            // Telling the popup is the one step that needs the node alive. It also learns whether
            // the answer brought new promotions.
            if (auto* popup = node ? node->GetComponentInParent<PackagePopup>() : nullptr)
                popup->OnOfferCredited(offerId, out.promotionsReplaced);
            Answered(offerId, true);
        });
}

// Static because no button may be left. It works out the offer from the product id alone, using
// the promotions held in GameData.
void ShopPackageButton::DeliverPending(bool success, const platform::StoreProduct* product) {
    std::optional<PromotionOfferModel> offer;
    const GameData& data = GameData::Instance();
    if (success && product && data.promotions) {
        // The bundle is searched before the combo. The break leaves only the inner loop, so the
        // test of offer is what keeps the second promotion from replacing a match. An offer owned
        // 1 of 1 is passed over.
        for (const auto& p : {data.BundlePromotion(), data.ComboPromotion()}) {
            if (!p || offer) continue;
            for (const PromotionOfferModel& o : p->offers)
                if (o.paymentMethod == PaymentMethod::Cash && o.productId == product->id &&
                    o.own < o.available) {
                    offer = o;
                    break;
                }
        }
    }
    // Without the offer's id the server would not know the product at all
    // and the purchase would stay pending for good.
    if (!offer) return ShopElement::OnPurchasePerformed(success, product);
    auto receipt = StoreManager::ReceiptOf(*product);
    if (!receipt) {
        engine::LogError("purchase receipt of ", product->id, " unreadable: ", receipt.Error());
        HideBusy();
        return;
    }
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The offer is captured by value: ApplyPurchase may replace the promotions it was found in.
    TarnWWW::Instance().Send(
        api::OfferCashPurchase(ShopRequestContext(), product->id, offer->offerId, receipt.Value()),
        [bought = *product, offer = *offer](const std::optional<std::string>& text) {
            HideBusy();
            const api::ServerAnswer answer = api::ServerAnswer::Check(text);
            if (!answer.IsOk()) {
                engine::LogWarning("offer ", offer.offerId, " not credited; it stays pending");
                return;
            }
            if (StoreManager* store = StoreManager::Existing()) store->ConsumeProduct(bought);
            GameData& data = GameData::Instance();
            const api::PurchaseOutcome out = api::ApplyPurchase(answer, data);
            // When the answer carried no new promotions, the owned count is raised here by
            // reference in GameData, so that an offer at 0 of 1 becomes 1 of 1 and SoldOut holds
            // for buttons filled from it later.
            if (!out.promotionsReplaced && data.promotions) {
                for (PromotionModel& p : *data.promotions)
                    for (PromotionOfferModel& o : p.offers)
                        if (o.offerId == offer.offerId) ++o.own;
            }
            ShowCredited(out);
            if (ShopElement::onCredited) ShopElement::onCredited(bought);
        });
}

// Call it after ApplyPurchase, whose outcome tells which parts of the answer were present; the two
// parts are handled independently.
void ShopPackageButton::ShowCredited(const api::PurchaseOutcome& out) {
    // Without a running app there is no top bar to animate, so this returns before UserDisplay is
    // touched.
    if (!engine::App::Current()) return;
    UserDisplay& bar = UserDisplay::Instance();
    if (out.userReplaced) {
        bar.RefreshText(true);
        SFXManager::Instance().PlayEffect("Shop");
    }
    if (!out.shopResult) return;
    const ShopResultModel& r = *out.shopResult;
    if (r.coin > 0) bar.RunCoinAnimation();
    if (r.ticket > 0) bar.RunTicketAnimation();
    if (r.key > 0) bar.RunKeyAnimation();
    if (r.ItemTotalCount() > 0) bar.RunPowerAnimation();
}

// item matters only for the Power type. An unknown type or item leaves icon null, and the picture
// set by the template stays.
void ShopComboItem::SetData(int value, ShopProductType type, ItemType item) {
    parts::SetText(txtValue, TarnMisc::ToNumberString(value));
    const char* icon = nullptr;
    switch (type) {
        case ShopProductType::Coin:
            icon = "dailyBonusCoin";
            break;
        case ShopProductType::Ticket:
            icon = "dailyBonusTicket";
            break;
        case ShopProductType::Key:
            icon = "key";
            break;
        case ShopProductType::Power:
            switch (item) {
                // A power amount with no named item is the offer's itemRandom, which gets the
                // general power icon.
                case ItemType::None:
                    icon = "dailyBonusPower";
                    break;
                case ItemType::Coin:
                    icon = "itemCoin";
                    break;
                case ItemType::Chest:
                    icon = "itemChest";
                    break;
                case ItemType::DaubSingle:
                    icon = "itemSingleDaub";
                    break;
                case ItemType::DaubDouble:
                    icon = "itemDoubleDaub";
                    break;
                case ItemType::Bomb:
                    icon = "itemBomb";
                    break;
                case ItemType::Instant:
                    icon = "itemInstantBingo";
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    if (icon) parts::SetPicture(img, std::string("art/sprites/") + icon);
}

// Adds to parent without clearing it, so a caller that refills must empty it first. perRow is a
// divisor and has to be above zero.
void ShopComboItem::Fill(Node& parent, const PromotionOfferModel& o, int perRow, float step,
                         float iconSize, float textSize) {
    struct Entry {
        int value;
        ShopProductType type;
        ItemType item;
    };
    // The order of this table is the order on screen.
    const Entry all[] = {{o.coin, ShopProductType::Coin, ItemType::None},
                         {o.ticket, ShopProductType::Ticket, ItemType::None},
                         {o.key, ShopProductType::Key, ItemType::None},
                         {o.itemRandom, ShopProductType::Power, ItemType::None},
                         {o.itemCoin, ShopProductType::Power, ItemType::Coin},
                         {o.itemChest, ShopProductType::Power, ItemType::Chest},
                         {o.itemSingleDaub, ShopProductType::Power, ItemType::DaubSingle},
                         {o.itemDoubleDaub, ShopProductType::Power, ItemType::DaubDouble},
                         {o.itemBomb, ShopProductType::Power, ItemType::Bomb},
                         {o.itemInstantBingo, ShopProductType::Power, ItemType::Instant}};
    std::vector<Entry> shown;
    for (const Entry& e : all)
        if (e.value > 0) shown.push_back(e);
    engine::World* world = parent.GetWorld();
    if (!world || shown.empty()) return;
    if (!world->GetTemplates().Has(PrefabPool::COMBO_PROMOTION_ITEM))
        RegisterPromotionTemplates(world->GetTemplates());
    const int n = static_cast<int>(shown.size());
    // Rounds up: seven items at five per row give (7 + 4) / 5 = 2 rows.
    const int rows = (n + perRow - 1) / perRow;
    for (int i = 0; i < n; ++i) {
        Node* node = world->GetTemplates().Instantiate(PrefabPool::COMBO_PROMOTION_ITEM, parent);
        if (!node) return;
        auto* item = node->GetComponent<ShopComboItem>();
        item->SetData(shown[i].value, shown[i].type, shown[i].item);
        if (item->img) item->img->SetSize({iconSize, iconSize});
        if (item->txtValue) {
            if (auto* g = item->txtValue->GetComponent<engine::Text>()) g->SetFontSize(textSize);
        }
        const int row = i / perRow;
        // The last row may be shorter and is centred by its own count. With seven items, step 74
        // and icon size 44, the first row runs from x = -148 to 148 and the second holds -37 and
        // 37, while the rows sit at y = 37 and -37.
        const int inRow = std::min(perRow, n - row * perRow);
        const float x = (static_cast<float>(i % perRow) - (inRow - 1) / 2.0f) * step;
        const float y = ((rows - 1) / 2.0f - static_cast<float>(row)) * (iconSize + 30);
        node->SetPosition({x, y});
    }
}

// Registers the popups along with the two small parts, since Create and Fill each test for just
// one name before calling it.
void RegisterPromotionTemplates(engine::Templates& templates) {
    templates.Register(PrefabPool::BUTTON_PACKAGE_BUY, BuildPackageButton);
    templates.Register(PrefabPool::COMBO_PROMOTION_ITEM, BuildComboItem);
    RegisterPackagePopupTemplate(templates);
    RegisterComboShopPopupTemplate(templates);
}

}  // namespace quill
