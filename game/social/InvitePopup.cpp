/*
 * Hands the player's invite link to the device. Both share buttons ask the link manager for the
 * link and act when it arrives; without a manager, a link or a device the tap shares nothing.
 */
#include "game/social/InvitePopup.h"

#include "game/social/DynamicLinkManager.h"
#include "game/ui/PopupParts.h"
#include "platform/device/DeviceShare.h"

namespace quill {

void InvitePopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
}

void InvitePopup::OnClickInvite() {
    DynamicLinkManager* links = DynamicLinkManager::Existing();
    if (!links) return;
    // The callback captures nothing of the popup, so it may run after the popup has closed.
    links->GetInviteUrlAsync([](const std::optional<std::string>& url) {
        if (url && device) device->ShareText(*url);
    });
}

void InvitePopup::OnClickInviteFBMessanger() {
    DynamicLinkManager* links = DynamicLinkManager::Existing();
    if (!links) return;
    links->GetInviteUrlAsync([](const std::optional<std::string>& url) {
        if (url && device) device->ShareToApp(MESSENGER, *url);
    });
}

void InvitePopup::OnClickClose() {
    parts::PlayClose(*this, anim, _closing);
}

}  // namespace quill
