#pragma once
// The seasonal room offer (the Halloween room, 10070). Nothing in the game
// opens it today; it is kept ready for a season.
#include <string>

#include "game/ui/TarnPopup.h"

namespace quill {

class HalloweenPopup : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE_NAME = "POPUP_HALLOWEEN";
    static constexpr int THEME_ID = 10070;

    engine::Node* imgPopup = nullptr;
    std::string spKorean;  // picture resource shown on Korean devices

    void Start() override;
    // Opens card selection of the room when the player has it.
    void OnClickPlay();
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }
};

}  // namespace quill
