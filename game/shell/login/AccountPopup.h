#pragma once
// Account deletion, opened from the settings popup while the player is not a
// guest. Only a Facebook account is deleted on the server; whatever the
// answer, the player is signed out here and sent back to the login scene.
#include "game/ui/TarnPopup.h"

namespace quill {

class AccountPopup : public TarnPopup {
  public:
    engine::Node* anim = nullptr;  // the animated panel

    void Start() override;
    void OnClickDelete();
    // "Popup - Close", which closes the popup.
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

    // What follows the server's answer, or its absence.
    static void SignOutLocally();

  private:
    bool _sent = false;
    bool _closing = false;
};

}  // namespace quill
