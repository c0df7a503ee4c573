/*
 * Plays the opening animation on the panel, and loads the lobby scene when the player chooses to
 * leave.
 */
#include "game/shell/settings/LeavePopup.h"

#include "common/records/Define.h"
#include "game/shell/SceneFlow.h"
#include "game/ui/PopupParts.h"

namespace quill {

void LeavePopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

void LeavePopup::OnClickLeave() {
    SceneFlow::LoadScene(Define::SCENE_LOBBY);
}

}  // namespace quill
