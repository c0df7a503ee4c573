#pragma once
// The banner that ends a round: it slides in from the left, holds, and slides
// off to the right. It stays open off screen under the popups that follow.
#include "game/ui/TarnPopup.h"

namespace quill {

class RoundOver : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;
    engine::Node* rtText = nullptr;

    void Start() override;
    // The back key does nothing here.
    void OnBackButtonPressed() override {}
};

}  // namespace quill
