#include "game/shell/settings/LikePopup.h"

#include "game/ui/PopupParts.h"
#include "game/shell/settings/ShellLinks.h"

namespace quill {

void LikePopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(anim);
}

void LikePopup::OnClickLike() {
    ShellLinks::OpenFacebookPage();
}

void LikePopup::OnClickClose() {
    parts::PlayClose(*this, anim, _closing);
}

}  // namespace quill
