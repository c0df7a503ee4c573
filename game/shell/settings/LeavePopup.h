#pragma once
// "Leave the room?" of the round and the tutorial round. Leaving abandons the
// round: the lobby loads at once and nothing is reported to the server.
#include "game/ui/TarnPopup.h"

namespace quill {

class LeavePopup : public TarnPopup {
  public:
    engine::Node* rtPopup = nullptr;

    void Start() override;
    void OnClickLeave();
    void OnClickResume() { Close(); }
    void OnBackButtonPressed() override { Close(); }
};

}  // namespace quill
