/*
 * Offers a rewarded video and shows whether one can be played yet. Watch polls the ad manager and
 * swaps the play icon with a spinner; a press on play shows the video, and its reward callback
 * asks the server for the tickets. The popup itself reacts to one refusal, the used-up cap.
 */
#include "game/lobby/ads/AdsPopup.h"

#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "game/net/GameData.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {

std::string AdsPopup::TicketCountText(int tickets) {
    return Localization::FormatText("X{0}", {std::to_string(tickets)});
}

void AdsPopup::Start() {
    TarnPopup::Start();
    parts::SetText(txtTicketCount,
                   TicketCountText(GameData::Instance().serverConfig.videoAdsTicketCount));
    parts::Show(txtMessage, false);
    Watch();
    parts::PlayOpen(anim);
}

void AdsPopup::Watch() {
    const bool ready = AdsManager::Ready();
    // The nodes are touched on a change only, not at every poll.
    if (ready != isAdsPlayable) {
        isAdsPlayable = ready;
        parts::Show(iconPlay, ready);
        parts::Show(loading, !ready);
    }
    CallLater(WATCH_SECONDS, [this] { Watch(); });
}

void AdsPopup::Update(double dt) {
    // Scaled by dt, so the spinner turns at the same speed at any frame rate.
    if (loading && loading->ActiveSelf()) loading->SetRotation(loading->Rotation() - 240 * dt);
}

void AdsPopup::OnClickPlay() {
    // A handle instead of this, because the popup may be gone when the server answers. The tickets
    // are still requested then; just the message is dropped.
    engine::NodeHandle self = GetNode().Handle();
    engine::World* world = GetWorld();
    AdsManager::Instance().ShowRewardVideo(
        [self, world] {
            AdsManager::CreditReward(*world, [self](AdCredit credit) {
                engine::Node* node = self.Get();
                auto* popup =
                    node && !node->IsDestroyed() ? node->GetComponent<AdsPopup>() : nullptr;
                if (!popup) return;
                popup->lastCredit = credit;
                if (credit == AdCredit::CapReached) {
                    parts::SetText(popup->txtMessage, Localization::Get("Ads_Cap"));
                    parts::Show(popup->txtOffer, false);
                    parts::Show(popup->txtMessage, true);
                }
            });
        },
        nullptr);
}

void AdsPopup::OnBackButtonPressed() {
    parts::PlayClose(*this, anim, _closing);
}

}  // namespace quill
