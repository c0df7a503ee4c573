#pragma once
// The rating request of the lobby's popup chain.
#include "game/ui/TarnPopup.h"

namespace quill {

class RatePopup : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;

    void Start() override;
    // Opens the game's store page, then closes.
    void OnClickYes();
    void OnClickClose() { Close(); }
    void OnBackButtonPressed() override { Close(); }
};

}  // namespace quill
