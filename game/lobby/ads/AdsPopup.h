#pragma once
// The free-tickets offer: how many tickets one video pays, a play button
// that shows a play icon while a video is ready and a spinning sign while
// one loads. A video watched to the end is credited by the server; the popup
// stays open for the next one, and says so when today's videos are used up.
#include "game/lobby/ads/AdsManager.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class AdsPopup : public TarnPopup {
  public:
    static constexpr double WATCH_SECONDS = 0.1;

    engine::Node* anim = nullptr;  // the panel that opens and closes
    engine::Node* txtTicketCount = nullptr;
    engine::Node* iconPlay = nullptr;
    engine::Node* loading = nullptr;
    engine::Node* txtOffer = nullptr;
    engine::Node* txtMessage = nullptr;  // the cap's refusal, in the offer's place
    bool isAdsPlayable = true;

    // "X3".
    static std::string TicketCountText(int tickets);

    void Start() override;
    void Update(double dt) override;
    void OnClickPlay();
    void OnBackButtonPressed() override;

    // The last credit's outcome, for the screens that follow it.
    std::optional<AdCredit> lastCredit;

  private:
    void Watch();
    bool _closing = false;
};

}  // namespace quill
