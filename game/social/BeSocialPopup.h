#pragma once
// Offers a guest the social sign-in. Connecting drops the whole game data and
// goes back to the login scene, which signs in socially and loads the account.
#include "game/ui/TarnPopup.h"

namespace quill {

class BeSocialPopup : public TarnPopup {
  public:
    engine::Node* anim = nullptr;
    engine::Node* btnConnect = nullptr;

    void Start() override;
    void OnClickConnect();
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

  private:
    bool _closing = false;
};

}  // namespace quill
