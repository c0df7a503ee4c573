#pragma once
// The full-screen rewarded video, drawn by the game: a house ad for one of
// the rooms (the room's picture drifting and pulsing under a banner), a
// countdown of the seconds left, and a close button that appears only once
// the video has run to its end. Closing then pays; the back key before the
// end closes it without a reward. Its own music loops while it shows.
#include <functional>

#include "game/ui/TarnPopup.h"
#include "platform/ads/RewardedAds.h"

namespace quill {

class VideoAd : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE = "VIDEO_AD";

    engine::Node* imgRoom = nullptr;
    engine::Node* txtCountdown = nullptr;
    engine::Node* btnClose = nullptr;
    double seconds = 5;
    std::function<void(platform::AdViewOutcome)> finish;

    double Left() const { return _left; }
    bool Finished() const { return _left <= 0; }

    // Opens the ad over everything that is on screen.
    static VideoAd* Present(engine::World& world, double seconds,
                            std::function<void(platform::AdViewOutcome)> finish);

    void Start() override;
    void Update(double dt) override;
    void OnClickClose();
    void OnBackButtonPressed() override;

  private:
    void End(bool rewarded);
    double _left = 5;
    double _time = 0;
    bool _ended = false;
};

void RegisterVideoAdTemplate(engine::Templates& templates);

}  // namespace quill
