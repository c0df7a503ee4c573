/*
 * Asks the current app to quit on confirmation, and does nothing when there is none.
 */
#include "game/shell/settings/QuitPopup.h"

#include "engine/app/App.h"
#include "game/ui/PopupParts.h"

namespace quill {

void QuitPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void QuitPopup::OnClickQuit() {
    if (engine::App* app = engine::App::Current()) app->Quit();
}

}  // namespace quill
