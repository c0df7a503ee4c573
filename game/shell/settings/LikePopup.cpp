/*
 * Opens the Facebook page on a like, and sends the close button and back key through one closing
 * animation.
 */
#include "game/shell/settings/LikePopup.h"

#include "game/shell/settings/ShellLinks.h"
#include "game/ui/PopupParts.h"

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
