/*
 * Shows a promotion whose offers must be bought out in order, and carries each purchase through to
 * the player's data. Start takes a copy of the running combo, fills the slots and starts a
 * one-second timer. A press goes through OnClickBuy either straight to the server (coins) or to
 * the store and then, with its receipt, to the server; both ways meet in OnAnswer, which credits
 * the purchase and moves the steps on. The count in complete drives locks, stamps and animation
 * names, so it is worked out again before they are refreshed. Replies can outlive the popup, so
 * their callbacks hold node handles and finish the purchase without it.
 */
#include "game/shop/ComboShopPopup.h"

#include <cstdio>

#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/shop/PackagePopup.h"
#include "game/shop/ShopElement.h"
#include "game/shop/ShopPackageButton.h"
#include "game/shop/StoreManager.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

using engine::Node;
using engine::Vec2;

constexpr Vec2 PANEL_SIZE{1000, 580};
// Slots 280 wide at a spacing of 310 leave gaps of 30, and the arrows at -155 and 155 sit in the
// middle of them.
constexpr float SLOT_X[ComboShopPopup::STEPS] = {-310, 0, 310};
constexpr float SLOT_Y = -58;
constexpr Vec2 SLOT_SIZE{280, 380};
constexpr Vec2 BUY_SIZE{184, 66};
constexpr float BUY_Y = -140;

void HideBusy() {
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
}

// An offer with nothing available counts as sold out too, since 0 >= 0.
bool SoldOut(const PromotionOfferModel& o) {
    return o.own >= o.available;
}

// What is left over the total: one bought out of three reads "2/3".
std::string Availability(const PromotionOfferModel& o) {
    return std::to_string(o.available - o.own) + "/" + std::to_string(o.available);
}

// Creates one slot and stores its nodes under the zero-based i, while node names and OnClickBuy
// use the one-based number. Fill finds the slot again by its name "slot1" to "slot3", so the names
// must stay in step.
void BuildSlot(ComboShopPopup& popup, Node& panel, int i) {
    Node* slot = parts::Still(parts::Picture(panel, "slot" + std::to_string(i + 1),
                                             "art/shop/promo/combo_slot", {SLOT_X[i], SLOT_Y}));
    Node* picture = parts::Still(slot->CreateChild("image"));
    picture->AddComponent<engine::Image>();
    picture->SetPosition({0, 96});
    picture->SetSize({240, 150});
    popup.images[i] = picture;
    Node* badge =
        parts::Still(parts::Picture(*slot, "imgStep", "art/shop/promo/step_badge", {-112, 166}));
    parts::Figure(*badge, "txtStep", {0, 2}, 30, {56, 40});
    parts::SetText(badge->Find("txtStep"), std::to_string(i + 1));
    popup.txtAvailables[i] =
        parts::Label(*slot, "txtAvailable", "", {0, 6}, 22, parts::INK, {200, 30});
    Node* items = slot->CreateChild("itemParent");
    items->SetPosition({0, -52});
    popup.itemParents[i] = items;

    // A raw pointer is enough for the button listeners because the buttons sit below the popup's
    // own node; the network callbacks further down need a handle instead.
    auto* self = &popup;
    const int n = i + 1;
    engine::Button* buy =
        parts::PictureButton(*slot, "btnBuy" + std::to_string(n), "art/shop/promo/btn_offer",
                             {0, BUY_Y}, [self, n] { self->OnClickBuy(n); });
    Node& face = buy->GetNode();
    face.SetSize(BUY_SIZE);
    face.SetColor(ShopPackageButton::HueShift(0));
    popup.buyButtons[i] = &face;
    popup.txtPrices[i] =
        parts::Label(face, "txtPrice", "", {0, 3}, 28, engine::Color::White(), {180, 40});
    popup.txtPrices[i]->AddComponent<engine::Outline>()->effectColor = parts::PLUM.WithAlpha(0.85f);
    Node* coin = parts::Still(
        parts::Picture(face, "imgCoin", "art/sprites/gameItemCoin", {-BUY_SIZE.x / 2 + 26, 2}));
    coin->SetScale(0.34f);
    // Hidden until Fill meets a price in coins.
    coin->SetActive(false);
    popup.coinIcons[i] = coin;
    // Beside the button's right end, clear of the items above it.
    Node* sale = parts::Still(parts::Picture(*slot, "imgSaleOff", ShopPackageButton::SALE_BADGE,
                                             {BUY_SIZE.x / 2 + 8, BUY_Y - 2}));
    sale->SetScale(0.84f);
    popup.txtBonusRates[i] =
        parts::Label(*sale, "txtBonusRate", "", {0, 3}, 18, engine::Color::White(), {84, 30});
    popup.txtBonusRates[i]->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    popup.txtBonusRates[i]->SetRotation(-12);
    Node* soldOut =
        parts::Still(parts::Picture(*slot, "objSoldOut", "art/shop/promo/sold_out", {0, BUY_Y}));
    soldOut->SetRotation(-6);
    parts::Label(*soldOut, "txtSoldOut", Localization::Get("Promo_SoldOut"), {0, 2}, 28,
                 engine::Color::White(), {200, 40})
        ->AddComponent<engine::Outline>()
        ->effectColor = engine::Color::Rgb(0x8c1020);
    soldOut->SetActive(false);
    popup.soldOuts[i] = soldOut;
    // The first offer has no lock, so lock indexes run one behind the slots: slot index 1 (offer
    // 2) gets lock 0 and slot index 2 gets lock 1.
    if (i == 0) return;
    // Offers 2 and 3 start under a lock; a press on it tells why.
    engine::Button* lock =
        parts::PictureButton(panel, "lock" + std::to_string(i - 1), "art/shop/promo/combo_cover",
                             {SLOT_X[i], SLOT_Y}, [self, n] { self->OnClickBuy(n); });
    parts::Still(parts::Picture(lock->GetNode(), "imgLock", "art/shop/promo/lock", {0, 20}));
    popup.animLockers[i - 1] = &lock->GetNode();
}

void BuildComboShop(Node& root) {
    auto* popup = root.AddComponent<ComboShopPopup>();
    parts::Veil(root);
    Node* panel = parts::Frame(root, "");
    panel->SetSize(PANEL_SIZE);
    popup->rtPopup = panel;
    for (int i = 0; i < ComboShopPopup::STEPS; ++i) BuildSlot(*popup, *panel, i);
    for (float x : {-155.0f, 155.0f})
        parts::Still(parts::Picture(*panel, "imgArrow", "art/shop/promo/chain_arrow", {x, SLOT_Y}));
    Node* title = parts::Still(panel->CreateChild("imgTitle"));
    title->AddComponent<engine::Image>();
    title->SetPosition({0, 250});
    title->SetSize({440, 110});
    popup->imgTitle = title;
    Node* plate =
        parts::Still(parts::Picture(*panel, "objTime", "art/shop/promo/time_plate", {0, 170}));
    popup->txtTimeLeft =
        parts::Label(*plate, "txtTimeLeft", "", {16, 1}, 26, engine::Color::White(), {240, 40});
    parts::PictureButton(*panel, "btnClose", "art/settings/btn_close",
                         {PANEL_SIZE.x / 2 - 28, PANEL_SIZE.y / 2 - 28},
                         [popup] { popup->OnClickClose(); });
}

// Leaves the target as it is when the url is empty or the fetch brings no picture. The handle is
// checked on arrival because the popup may have closed while the picture was loading.
void LoadInto(Node* target, const std::string& url) {
    if (!target || url.empty()) return;
    TarnPicture::Fetch(url, [node = target->Handle()](std::shared_ptr<engine::Picture> picture) {
        Node* alive = node.Get();
        if (!picture || !alive) return;
        if (auto* image = alive->GetComponent<engine::Image>()) image->SetPicture(picture);
    });
}

}  // namespace

// Returns null when no combo is running, so callers must check the result. The template is
// registered on first use in a world that does not have it yet.
ComboShopPopup* ComboShopPopup::Open(Node& parent) {
    if (!GameData::Instance().ComboPromotion()) return nullptr;
    engine::World* world = parent.GetWorld();
    if (world && !world->GetTemplates().Has(TEMPLATE_NAME))
        RegisterPromotionTemplates(world->GetTemplates());
    return TarnPopup::Create<ComboShopPopup>(TEMPLATE_NAME, parent);
}

// Counts sold-out offers from the front and stops at the first one still open: sold out, open,
// sold out gives 1, not 2.
int ComboShopPopup::CompleteOf(const PromotionModel& promotion) {
    int done = 0;
    for (int i = 0; i < STEPS && i < static_cast<int>(promotion.offers.size()); ++i) {
        if (!SoldOut(promotion.offers[i])) break;
        done = i + 1;
    }
    return done;
}

void ComboShopPopup::Start() {
    TarnPopup::Start();
    promotionData = GameData::Instance().ComboPromotion();
    if (!promotionData) {
        // The combo can vanish between Open and Start. Setting _closing first makes OnClickClose
        // and OnClickBuy return early, and the base Close skips the closing animation.
        _closing = true;
        TarnPopup::Close();
        return;
    }
    LoadInto(imgTitle, promotionData->bannerUrl);
    for (Node* image : images) LoadInto(image, promotionData->imageUrl);
    Fill();
    RefreshTime();
    StartRoutine(CoTimer());
    // The number names the step the player is on: 1 with nothing bought out, 4 once all three are
    // done. Fill must have run before this, as it sets complete.
    Play("Combo Shop - Open " + std::to_string(complete + 1));
}

// Writes what stays fixed while the popup is open (prices, bonus badges, items), then leaves the
// parts that change with purchases to ShowSteps. It needs promotionData to be set.
void ComboShopPopup::Fill() {
    StoreManager* store = StoreManager::Existing();
    for (int i = 0; i < STEPS; ++i) {
        const bool has = i < static_cast<int>(promotionData->offers.size());
        parts::Show(GetNode().FindDeep("slot" + std::to_string(i + 1)), has);
        // A combo with fewer than three offers hides its spare slots.
        if (!has) continue;
        const PromotionOfferModel& o = promotionData->offers[i];
        std::string price, bonus = "+" + std::to_string(o.bonusRate) + "%";
        // Three cases: cash shows the store's localized price when a store manager exists, a
        // positive price in another method shows the coin icon and the number, and what remains is
        // labelled free.
        if (o.paymentMethod == PaymentMethod::Cash) {
            price =
                ShopPackageButton::PriceText(o, store ? store->GetLocalizedPrice(o.productId) : "");
        } else if (o.price > 0) {
            parts::Show(coinIcons[i], true);
            price = TarnMisc::ToNumberString(static_cast<long long>(o.price));
            // Moved right to make room for the coin at the button's left end.
            if (txtPrices[i]) txtPrices[i]->SetPosition({16, 3});
        } else {
            price = bonus = Localization::Get("FREE");
        }
        parts::SetText(txtPrices[i], price);
        parts::SetText(txtBonusRates[i], bonus);
        // Price and bonus hold the same text just in the free case, so the comparison keeps the
        // badge on a free offer even when its bonusRate is 0.
        if (Node* sale = txtBonusRates[i] ? txtBonusRates[i]->Parent() : nullptr)
            parts::Show(sale, o.bonusRate > 0 || price == bonus);
        if (itemParents[i]) ShopComboItem::Fill(*itemParents[i], o, 3, 78, 48, 20);
    }
    complete = CompleteOf(*promotionData);
    ShowSteps();
}

// Runs after Fill and again after each credited purchase. The sale badge is hidden here but not
// shown again, so Fill's choice holds until the offer sells out. A lock already playing "Lock
// Destroy" is left alone so that its fade can finish.
void ComboShopPopup::ShowSteps() {
    for (int i = 0; i < STEPS && i < static_cast<int>(promotionData->offers.size()); ++i) {
        const PromotionOfferModel& o = promotionData->offers[i];
        parts::SetText(txtAvailables[i], Availability(o));
        const bool soldOut = SoldOut(o);
        parts::Show(soldOuts[i], soldOut);
        parts::Show(buyButtons[i], !soldOut);
        if (Node* sale = txtBonusRates[i] ? txtBonusRates[i]->Parent() : nullptr)
            if (soldOut) parts::Show(sale, false);
    }
    // A lock opens once the step before it is done.
    for (int k = 0; k < 2; ++k)
        if (complete > k && lockAnims[k] != "Lock Destroy") parts::Show(animLockers[k], false);
}

// False without a promotion, so callers that need one must test promotionData themselves.
bool ComboShopPopup::Ended() const {
    return promotionData && promotionData->TimeLeft() <= 0;
}

void ComboShopPopup::RefreshTime() {
    if (!promotionData) return;
    const bool ended = Ended();
    parts::SetText(txtTimeLeft, PromotionTimerLabel(*promotionData));
    if (txtTimeLeft)
        txtTimeLeft->SetColor(ended ? engine::Color::Rgb(0xff8a65) : engine::Color::White());
    // Once time is up the buy buttons turn grey and stop reacting. The lock covers are separate
    // buttons and are not touched here.
    for (Node* b : buyButtons) {
        if (!b) continue;
        if (auto* button = b->GetComponent<engine::Button>()) button->SetInteractable(!ended);
        b->SetColor(ended ? engine::Color(0.78f, 0.76f, 0.8f, 1) : ShopPackageButton::HueShift(0));
    }
}

// Waits before refreshing, because Start has already drawn the time once.
engine::Routine ComboShopPopup::CoTimer() {
    while (true) {
        co_await engine::WaitSeconds(1);
        RefreshTime();
    }
}

void ComboShopPopup::OnClickBuy(int n) {
    if (!promotionData || _closing || n < 1 || n > STEPS ||
        n > static_cast<int>(promotionData->offers.size()))
        return;
    // A press on a locked offer shakes its own padlock: offer 2 while nothing is done, offer 3
    // while at most one step is. This comes before the time check, so the hint still plays after
    // the combo has ended.
    if (!CanBuy(complete, n)) {
        if (n == 2 && complete == 0) PlayLock(0, "Lock Info");
        if (n == 3 && complete <= 1) PlayLock(1, "Lock Info");
        return;
    }
    if (Ended()) return;
    const PromotionOfferModel& o = promotionData->offers[n - 1];
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // Kept in a member because OnPurchasePerformed and OnAnswer need the id after the store and
    // the server have replied.
    offerId = o.offerId;
    engine::NodeHandle self = GetNode().Handle();
    if (o.paymentMethod == PaymentMethod::Coin) {
        // The server decides whether the coins suffice.
        TarnWWW::Instance().Send(
            api::ComboCoinPurchase(ShopRequestContext(), o.productId, o.offerId),
            [self](const std::optional<std::string>& text) {
                Node* node = self.Get();
                // No store product is passed for a coin purchase, so OnAnswer has nothing to
                // consume.
                if (auto* popup = node ? node->GetComponent<ComboShopPopup>() : nullptr)
                    return popup->OnAnswer(text, std::nullopt);
                // With the popup gone, the busy indicator must still come down and the answer
                // still be applied, or GameData would miss what the server has credited.
                HideBusy();
                api::ApplyPurchase(api::ServerAnswer::Check(text), GameData::Instance());
            });
        return;
    }
    StoreManager::Instance().PerformIAP(
        o.productId, [self](bool success, const platform::StoreProduct* product) {
            Node* node = self.Get();
            if (auto* popup = node ? node->GetComponent<ComboShopPopup>() : nullptr)
                return popup->OnPurchasePerformed(success, product);
            // The popup went while the store was asked: reported as the offer all the same.
            ShopPackageButton::DeliverPending(success, product);
        });
}

// Second stage of a cash purchase: turns the store's product into a receipt for the server. A
// failed purchase or unreadable receipt ends here, with the indicator hidden and onAnswered told
// false; nothing is sent.
void ComboShopPopup::OnPurchasePerformed(bool success, const platform::StoreProduct* product) {
    if (!success || !product) {
        HideBusy();
        if (ShopPackageButton::onAnswered) ShopPackageButton::onAnswered(offerId, false);
        return;
    }
    auto receipt = StoreManager::ReceiptOf(*product);
    if (!receipt) {
        engine::LogError("purchase receipt of ", product->id, " unreadable: ", receipt.Error());
        HideBusy();
        if (ShopPackageButton::onAnswered) ShopPackageButton::onAnswered(offerId, false);
        return;
    }
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    engine::NodeHandle self = GetNode().Handle();
    // The product is copied into the callback, since the pointer is only a parameter of this call
    // and the answer arrives later.
    TarnWWW::Instance().Send(
        api::OfferCashPurchase(ShopRequestContext(), product->id, offerId, receipt.Value()),
        [self, bought = *product](const std::optional<std::string>& text) {
            Node* node = self.Get();
            if (auto* popup = node ? node->GetComponent<ComboShopPopup>() : nullptr)
                return popup->OnAnswer(text, bought);
            HideBusy();
            const api::ServerAnswer answer = api::ServerAnswer::Check(text);
            // A refused or failed answer leaves the product unconsumed; it is consumed only once
            // the server has accepted the receipt.
            if (!answer.IsOk()) return;
            if (StoreManager* store = StoreManager::Existing()) store->ConsumeProduct(bought);
            api::ApplyPurchase(answer, GameData::Instance());
        });
}

// Last stage for both payment methods; bought is set for cash and empty for coins. On failure the
// steps stay as they were and onAnswered gets false.
void ComboShopPopup::OnAnswer(const std::optional<std::string>& text,
                              const std::optional<platform::StoreProduct>& bought) {
    HideBusy();
    const api::ServerAnswer answer = api::ServerAnswer::Check(text);
    if (!answer.IsOk()) {
        engine::LogWarning("combo offer ", offerId, " not credited");
        if (ShopPackageButton::onAnswered) ShopPackageButton::onAnswered(offerId, false);
        return;
    }
    if (bought)
        if (StoreManager* store = StoreManager::Existing()) store->ConsumeProduct(*bought);
    const api::PurchaseOutcome out = api::ApplyPurchase(answer, GameData::Instance());
    ShopPackageButton::ShowCredited(out);
    std::optional<PromotionModel> now =
        out.promotionsReplaced ? GameData::Instance().ComboPromotion() : std::nullopt;
    // The refreshed copy is taken only if it is the same promotion, so the popup does not switch
    // to another combo while open.
    if (now && now->promotionId == promotionData->promotionId) {
        promotionData = std::move(now);
    } else {
        // The answer no longer lists this combo as running (it has just
        // ended, or carried no list): count the purchase on the popup's copy.
        for (PromotionOfferModel& o : promotionData->offers)
            if (o.offerId == offerId) ++o.own;
    }
    // The old count tells whether this purchase finished a step. Going from 1 to 2 of 3 on an
    // offer changes the figure but not complete, so no animation plays.
    const int before = complete;
    complete = CompleteOf(*promotionData);
    ShowSteps();
    if (complete > before) {
        // Play stamps soldOuts[complete - 1], so complete must be updated and ShowSteps must have
        // shown that stamp first.
        Play("Combo Shop - Buy " + std::to_string(complete));
        // Finishing step 1 (before is 0) opens lock 0 over offer 2, and step 2 opens lock 1; after
        // step 3 no lock is left. ShowSteps has just hidden the cover, and PlayLock switches it
        // back on to fade it out.
        if (before <= 1) PlayLock(before, "Lock Destroy");
    }
    if (ShopPackageButton::onAnswered) ShopPackageButton::onAnswered(offerId, true);
}

// Records and logs the state, then picks the motion by the name's prefix, so the trailing number
// does not affect the choice. Close states match neither prefix; their motion is started by
// OnClickClose.
void ComboShopPopup::Play(const std::string& state) {
    anim = state;
    engine::LogInfo("ComboShopPopup: ", state);
    if (state.rfind("Combo Shop - Open", 0) == 0) {
        parts::PlayOpen(rtPopup);
    } else if (state.rfind("Combo Shop - Buy", 0) == 0 && complete >= 1) {
        // The stamp lands on the offer just sold out.
        if (Node* stamp = soldOuts[complete - 1]) {
            // Starts at more than double size and drops to normal, like a stamp coming down.
            stamp->SetScale(2.2f);
            engine::DoScale(*stamp, 1, 0.35)->SetEase(engine::Ease::OutBack);
        }
    }
}

void ComboShopPopup::PlayLock(int lock, const std::string& state) {
    if (lock < 0 || lock > 1 || !animLockers[lock]) return;
    lockAnims[lock] = state;
    engine::LogInfo("ComboShopPopup: lock ", lock, " ", state);
    Node* cover = animLockers[lock];
    Node* padlock = cover->Find("imgLock");
    if (state == "Lock Info") {
        if (!padlock) return;
        // A quick second press would otherwise start from a tilted padlock with the old shake
        // still running.
        engine::KillTweens(*padlock);
        padlock->SetRotation(0);
        engine::DoRotate(*padlock, 12, 0.06)->SetLoops(6, engine::LoopType::Yoyo);
        return;
    }
    // "Lock Destroy": the padlock bursts and the cover fades off the offer.
    cover->SetActive(true);
    // Without this the fading cover would still take presses and forward them to OnClickBuy.
    if (auto* button = cover->GetComponent<engine::Button>()) button->SetInteractable(false);
    if (padlock) {
        engine::DoScale(*padlock, 1.8f, 0.35)->SetEase(engine::Ease::OutQuad);
        engine::DoFade(*padlock, 0, 0.35);
    }
    // The cover ends at 0.1 + 0.45 = 0.55 s, after the padlock's 0.35 s, and is then deactivated
    // so that it no longer lies over the buy button.
    engine::DoFade(*cover, 0, 0.45)->SetDelay(0.1)->OnComplete([h = cover->Handle()] {
        if (Node* n = h.Get()) n->SetActive(false);
    });
}

void ComboShopPopup::OnClickClose() {
    if (_closing) return;
    Play("Combo Shop - Close " + std::to_string(complete + 1));
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
    parts::PlayClose(*this, rtPopup, _closing);
}

// The first call takes the animated way through OnClickClose. Once _closing is set, or when there
// is no panel to animate, it goes to the base Close directly.
void ComboShopPopup::Close() {
    if (_closing || !rtPopup) return TarnPopup::Close();
    OnClickClose();
}

// Back is ignored while the busy indicator is up, so it cannot close the popup during a purchase;
// the close button can, and hides the indicator itself.
void ComboShopPopup::OnBackButtonPressed() {
    Indicator* busy = Indicator::Instance();
    if (busy && busy->IsActive()) return;
    OnClickClose();
}

void RegisterComboShopPopupTemplate(engine::Templates& templates) {
    templates.Register(ComboShopPopup::TEMPLATE_NAME, BuildComboShop);
}

}  // namespace quill
