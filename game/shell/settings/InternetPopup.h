#pragma once
// The connection-lost prompt of the login and the round report: closing it
// (try again or the back key) runs its onClose, which sends the same request
// again.
#include "game/ui/TarnPopup.h"

namespace quill {

class InternetPopup : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;

    void Start() override;
    void OnClickTryAgain() { Close(); }
    void OnBackButtonPressed() override { Close(); }
};

}  // namespace quill
