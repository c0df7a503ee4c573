#pragma once
// "Leave the game?" — opened by the back key in the login scene and the lobby
// when no popup is open.
#include "game/ui/TarnPopup.h"

namespace quill {

class QuitPopup : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;  // the panel (open animation)

    void Start() override;
    // Ends the app at the end of this frame.
    void OnClickQuit();
    void OnClickCancel() { Close(); }
    void OnBackButtonPressed() override { Close(); }
};

}  // namespace quill
