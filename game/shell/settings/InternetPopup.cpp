#include "game/shell/settings/InternetPopup.h"

#include "game/shell/settings/PopupParts.h"

namespace quill {

void InternetPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

}  // namespace quill
