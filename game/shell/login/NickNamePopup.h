#pragma once
// Choosing a display name: the tournament lobby asks a guest called "GUEST…"
// once, and the profile's name button opens it for players without Facebook.
// The typed name is sent as it stands; an empty one is not sent.
#include "game/ui/TarnPopup.h"

namespace engine {
class InputField;
}

namespace quill {

class NickNamePopup : public TarnPopup {
  public:
    engine::Node* animPopup = nullptr;  // the animated panel
    engine::Node* btnSubmit = nullptr;
    engine::InputField* inputName = nullptr;

    void Start() override;
    void Submit();
    // Opens the connect-Facebook popup over this one.
    void OnClickConnect();
    void OnBackButtonPressed() override { Close(); }

  private:
    bool _closing = false;
};

}  // namespace quill
