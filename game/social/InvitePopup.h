#pragma once
// Sharing the player's invite link: the device's share sheet or the
// messenger app. The popup stays open after a share.
#include "game/ui/TarnPopup.h"

namespace quill {
namespace platform {
class DeviceShare;
}

class InvitePopup : public TarnPopup {
  public:
    // Not owned; set at start-up. Without it nothing is shared.
    static inline platform::DeviceShare* device = nullptr;
    static constexpr const char* MESSENGER = "com.facebook.orca";

    engine::Node* anim = nullptr;

    void Start() override;
    void OnClickInvite();
    void OnClickInviteFBMessanger();
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

  private:
    bool _closing = false;
};

}  // namespace quill
