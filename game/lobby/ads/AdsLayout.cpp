// The rewarded video offer's template.
#include "game/lobby/ads/AdsLayout.h"

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/lobby/ads/AdsPopup.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

// Builds the popup's nodes and hands AdsPopup pointers to the ones it changes later. The component
// is added before the buttons because their callbacks capture it.
void BuildAdsPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<AdsPopup>();
    parts::Veil(root, 0.6f);
    engine::Node* frame = parts::Frame(root, Localization::Get("Ads_Title"));
    // The open and close animations move this frame, not the root that carries the veil.
    popup->anim = frame;
    parts::PictureButton(*frame, "btnClose", "art/settings/btn_close", {292, 196},
                         [popup] { popup->OnBackButtonPressed(); });
    parts::Picture(*frame, "imgVideo", "art/ads/video_ticket", {-110, 30});
    parts::Picture(*frame, "imgTicket", "art/sprites/dailyBonusTicket", {110, 40});
    // Left empty here; AdsPopup::Start fills in the count from the server's configuration.
    popup->txtTicketCount = parts::Label(*frame, "txtTicketCount", "", {180, -20}, 44,
                                         engine::Color::White(), {160, 54});
    popup->txtTicketCount->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    popup->txtOffer = parts::Label(*frame, "txtOffer", Localization::Get("Ads_Offer"), {0, -70}, 23,
                                   parts::INK, {560, 34});
    engine::Button* play = parts::PictureButton(*frame, "btnPlay", "art/ads/play_button", {0, -160},
                                                [popup] { popup->OnClickPlay(); });
    popup->iconPlay =
        parts::Still(parts::Picture(play->GetNode(), "iconPlay", "art/ads/play_icon"));
    popup->loading = parts::Still(parts::Picture(play->GetNode(), "loading", "art/ads/loading"));
    // The button starts with the play icon showing and the spinner hidden; AdsPopup::Watch swaps
    // them when readiness changes.
    popup->loading->SetActive(false);
    // Shares its position (0, -70) with txtOffer, so whoever shows the one must hide the other, as
    // the cap message does.
    popup->txtMessage = parts::Label(*frame, "txtMessage", "", {0, -70}, 20,
                                     engine::Color(0.84f, 0.16f, 0.22f, 1), {560, 30});
}

}  // namespace

void RegisterAdsTemplates(engine::Templates& templates) {
    templates.Register(PrefabPool::POPUP_REWARD_ADS, BuildAdsPopup);
}

}  // namespace quill
