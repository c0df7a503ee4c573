#include "game/shell/settings/RatePopup.h"

#include "game/data/Define.h"
#include "game/shell/settings/PopupParts.h"
#include "game/shell/settings/ShellLinks.h"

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
