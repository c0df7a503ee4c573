/*
 * Locks a room tile, or opens the room's collection popup when the tile is pressed.
 */
#include "game/lobby/collection/CollectionSummary.h"

#include "engine/node/Node.h"
#include "engine/ui/Button.h"
#include "game/lobby/LobbyScene.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/net/Static.h"
#include "game/ui/Widgets.h"

namespace quill {

void CollectionSummary::SetLock(bool isLocked) {
    if (auto* button = GetNode().GetComponent<engine::Button>()) button->SetInteractable(!isLocked);
    if (!isLocked) return;
    SetGrey(grayScale, 1.0f);
    Show(locker, true);
}

CollectionPopup* CollectionSummary::OnClick() {
    // themeId is 0 until the tile is given a room, so an unfilled tile opens nothing.
    if (themeId <= 0 || !Static::lobbyScene || !Static::lobbyScene->uiPopup) return nullptr;
    return CollectionPopup::Open(*Static::lobbyScene->uiPopup, themeId);
}

}  // namespace quill
