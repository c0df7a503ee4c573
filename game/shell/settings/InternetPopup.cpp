/*
 * Plays the opening animation on the panel after the base start.
 */
#include "game/shell/settings/InternetPopup.h"

#include "game/ui/PopupParts.h"

namespace quill {

void InternetPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

}  // namespace quill
