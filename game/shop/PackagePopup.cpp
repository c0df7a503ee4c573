/*
 * Puts the bundle promotion on screen and keeps its timer and offer counts up to date. Open turns
 * the call down when GameData holds no bundle; otherwise Start takes the popup's own copy of the
 * promotion, asks for the picture, makes the offer buttons and starts a one-second timer. The
 * picture's answer either reveals the image or closes the popup. A credited purchase is written
 * into the popup's copy, and into GameData too when the server's answer did not replace the
 * promotions there.
 */
#include "game/shop/PackagePopup.h"

#include <cmath>
#include <cstdio>

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/shop/ShopPackageButton.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

using engine::Node;

// Pads to two digits: 3 gives "03", while 12 stays as it is.
std::string D2(long long v) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", v);
    return text;
}

void BuildPackagePopup(Node& root) {
    auto* popup = root.AddComponent<PackagePopup>();
    parts::Veil(root);
    Node* panel = root.CreateChild("rtPopup");
    panel->SetSize({PackagePopup::PANEL_W, PackagePopup::PANEL_H});
    popup->rtPopup = panel;
    Node* picture = panel->CreateChild("imgPopup");
    picture->AddComponent<engine::Image>();
    picture->SetSize({PackagePopup::PANEL_W, PackagePopup::PANEL_H});
    picture->SetActive(false);  // until the server's picture is in
    parts::Still(picture);
    popup->imgPopup = picture;
    Node* plate =
        parts::Still(parts::Picture(*panel, "objTime", "art/shop/promo/time_plate", {0, 118}));
    popup->txtTime =
        parts::Label(*plate, "txtTime", "", {16, 1}, 26, engine::Color::White(), {240, 40});
    parts::PictureButton(*panel, "btnClose", "art/settings/btn_close",
                         {PackagePopup::PANEL_W / 2 - 22, PackagePopup::PANEL_H / 2 - 22},
                         [popup] { popup->Close(); });
}

}  // namespace

// Peels off days, then hours, minutes and seconds from what is left over. 97445.9 is cut to 97445:
// one day leaves 11045, three hours leave 245, which is 4 minutes and 5 seconds, so the clock
// reads 03:04:05 behind the day count.
std::string PromotionTimeText(double secondsLeft) {
    const long long total = static_cast<long long>(std::trunc(secondsLeft));
    const long long days = total / 86400;
    const long long hours = (total % 86400) / 3600;
    const long long minutes = (total % 3600) / 60;
    const long long seconds = total % 60;
    const std::string clock = D2(hours) + ":" + D2(minutes) + ":" + D2(seconds);
    if (days <= 0) return clock;
    return std::to_string(days) + " " + Localization::Get("Day") + " " + clock;
}

std::string PromotionTimerLabel(const PromotionModel& promotion) {
    // Tests the uncut value, so half a second left still reads "00:00:00"; the ended text comes at
    // zero, the same limit Ended uses for the buttons.
    const double left = promotion.TimeLeft();
    return left > 0 ? PromotionTimeText(left) : Localization::Get("Promo_Ended");
}

PackagePopup* PackagePopup::Open(Node& parent) {
    if (!GameData::Instance().BundlePromotion()) return nullptr;
    engine::World* world = parent.GetWorld();
    if (world && !world->GetTemplates().Has(TEMPLATE_NAME))
        RegisterPromotionTemplates(world->GetTemplates());
    return TarnPopup::Create<PackagePopup>(TEMPLATE_NAME, parent);
}

void PackagePopup::Start() {
    TarnPopup::Start();
    promotionData = GameData::Instance().BundlePromotion();
    // The promotion is read afresh here, so Open's earlier check does not cover it.
    if (!promotionData) {
        Close();
        return;
    }
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    // The picture may arrive after the popup's node is gone; the handle then yields null, where a
    // captured this would dangle.
    engine::NodeHandle self = GetNode().Handle();
    TarnPicture::Fetch(promotionData->imageUrl, [self](std::shared_ptr<engine::Picture> picture) {
        Node* node = self.Get();
        auto* popup = node ? node->GetComponent<PackagePopup>() : nullptr;
        if (!popup || popup->IsClosed()) return;
        if (picture && popup->imgPopup)
            popup->imgPopup->GetComponent<engine::Image>()->SetPicture(picture);
        popup->ShowPicture(picture != nullptr);
    });
    // A failed picture closes the popup, and should that answer come before Fetch returns, no
    // buttons or timer may be set up.
    if (IsClosed()) return;
    for (const PromotionOfferModel& offer : promotionData->offers)
        if (ShopPackageButton* b = ShopPackageButton::Create(*rtPopup, offer)) buttons.push_back(b);
    // The offer buttons were added after btnClose; moving it last keeps it above them.
    if (Node* close = rtPopup->Find("btnClose")) close->SetAsLastSibling();
    // Needs the buttons in place, so that a promotion already over disables them now and not a
    // second later.
    RefreshTime();
    StartRoutine(CoTimer());
    parts::PlayOpen(rtPopup);
}

void PackagePopup::ShowPicture(bool ok) {
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
    if (!ok) {
        // Nothing to show: gone at once, without the close animation.
        _closing = true;
        TarnPopup::Close();
        return;
    }
    _pictureShown = true;
    if (auto* image = imgPopup->GetComponent<engine::Image>()) image->SetNativeSize();
    imgPopup->SetActive(true);
}

bool PackagePopup::Ended() const {
    return promotionData && promotionData->TimeLeft() <= 0;
}

void PackagePopup::RefreshTime() {
    if (!promotionData) return;
    const bool ended = Ended();
    parts::SetText(txtTime, PromotionTimerLabel(*promotionData));
    if (txtTime) txtTime->SetColor(ended ? engine::Color::Rgb(0xff8a65) : engine::Color::White());
    for (ShopPackageButton* b : buttons) b->SetEnded(ended);
}

engine::Routine PackagePopup::CoTimer() {
    while (true) {
        co_await engine::WaitSeconds(1);
        RefreshTime();
    }
}

void PackagePopup::OnOfferCredited(const std::string& offerId, bool promotionsReplaced) {
    if (!promotionData) return;
    for (PromotionOfferModel& offer : promotionData->offers) {
        if (offer.offerId != offerId) continue;
        // Stays empty when the answer brought no promotions or its list lacks this offer; the
        // count then goes up by one. With own at 1, an answer saying 3 gives 3, and no answer
        // gives 2.
        std::optional<int> own;
        if (promotionsReplaced && GameData::Instance().promotions) {
            for (const PromotionModel& p : *GameData::Instance().promotions)
                if (p.promotionId == promotionData->promotionId)
                    for (const PromotionOfferModel& o : p.offers)
                        if (o.offerId == offerId) own = o.own;
        }
        offer.own = own.value_or(offer.own + 1);
        // The lobby's copy too, so the popup opens again as it stands.
        if (!promotionsReplaced && GameData::Instance().promotions) {
            for (PromotionModel& p : *GameData::Instance().promotions)
                if (p.promotionId == promotionData->promotionId)
                    for (PromotionOfferModel& o : p.offers)
                        if (o.offerId == offerId) o.own = offer.own;
        }
        for (ShopPackageButton* b : buttons)
            if (b->package && b->package->offerId == offerId) b->SetPackageData(offer);
    }
}

void PackagePopup::Close() {
    if (_closing || !rtPopup) return TarnPopup::Close();
    // Start may have left the indicator up for a picture still loading, and that picture's
    // callback stops early once the popup is closed.
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
    parts::PlayClose(*this, rtPopup, _closing);
}

void PackagePopup::OnBackButtonPressed() {
    Indicator* busy = Indicator::Instance();
    // While the indicator is up, the back key is swallowed and the popup stays.
    if (busy && busy->IsActive()) return;
    Close();
}

void RegisterPackagePopupTemplate(engine::Templates& templates) {
    templates.Register(PackagePopup::TEMPLATE_NAME, BuildPackagePopup);
}

}  // namespace quill
