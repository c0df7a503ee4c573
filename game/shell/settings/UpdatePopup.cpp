/*
 * Keeps the store address given to the update prompt and passes it to ShellLinks when continue is
 * pressed; without an address the press does nothing.
 */
#include "game/shell/settings/UpdatePopup.h"

#include "game/shell/settings/ShellLinks.h"
#include "game/ui/PopupParts.h"

namespace quill {

void UpdatePopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void UpdatePopup::SetData(const std::string& url, bool isForce) {
    strUrl = url;
    if (isForce) parts::Show(btnClose, false);
}

void UpdatePopup::OnClickContinue() {
    if (strUrl.empty()) return;
    ShellLinks::OpenUrl(strUrl);
}

}  // namespace quill
