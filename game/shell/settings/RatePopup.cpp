/*
 * Opens the review address on a yes and then closes, whether or not the address could be opened.
 */
#include "game/shell/settings/RatePopup.h"

#include "common/records/Define.h"
#include "game/shell/settings/ShellLinks.h"
#include "game/ui/PopupParts.h"

namespace quill {

void RatePopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void RatePopup::OnClickYes() {
    ShellLinks::OpenUrl(Define::ReviewUrl());
    Close();
}

}  // namespace quill
