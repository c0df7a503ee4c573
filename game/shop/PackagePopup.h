#pragma once
// The bundle promotion: the server's picture with its buy buttons where the
// server put them, and the time the promotion has left. A picture that does
// not load closes the popup at once. Once the promotion has ended the popup
// says so and its buttons go dead (the server would refuse them anyway).
//
//   PackagePopup::Open(*uiPopup);  // or LobbyHost::OpenPopup("PackagePopup", ...)
#include <optional>
#include <string>
#include <vector>

#include "common/records/PromotionModels.h"
#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Templates;
}

namespace quill {

class ShopPackageButton;

// The time a promotion has left: "HH:MM:SS" under a day, "1 Day 03:04:05"
// from a day on (whole seconds, cut toward zero).
std::string PromotionTimeText(double secondsLeft);
// What a promotion's timer label shows: its time left, or that it has ended.
std::string PromotionTimerLabel(const PromotionModel& promotion);

class PackagePopup : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE_NAME = "POPUP_PACKAGE_PROMO";
    static constexpr float PANEL_W = 900, PANEL_H = 560;

    engine::Node* rtPopup = nullptr;
    engine::Node* imgPopup = nullptr;
    engine::Node* txtTime = nullptr;
    std::optional<PromotionModel> promotionData;
    std::vector<ShopPackageButton*> buttons;

    // The running bundle under parent; nullptr when there is none.
    static PackagePopup* Open(engine::Node& parent);

    void Start() override;
    void Close() override;
    void OnBackButtonPressed() override;
    bool Ended() const;
    bool PictureShown() const { return _pictureShown; }
    // An offer was credited: its count comes from the answer's promotions
    // when it carried them, else the popup counts the purchase itself.
    void OnOfferCredited(const std::string& offerId, bool promotionsReplaced);
    // Rewrites the time label and kills the buttons once the end has passed.
    void RefreshTime();

  private:
    void ShowPicture(bool ok);
    engine::Routine CoTimer();
    bool _closing = false;
    bool _pictureShown = false;
};

void RegisterPackagePopupTemplate(engine::Templates& templates);

}  // namespace quill
