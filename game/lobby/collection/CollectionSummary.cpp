#include "game/lobby/collection/CollectionSummary.h"

#include "engine/node/Node.h"
#include "engine/ui/Button.h"
#include "game/data/GameData.h"
#include "game/data/Static.h"
#include "game/lobby/LobbyScene.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/round/RoundWidgets.h"

namespace quill {

void CollectionSummary::SetLock(bool isLocked) {
    if (auto* button = GetNode().GetComponent<engine::Button>()) button->SetInteractable(!isLocked);
    if (!isLocked) return;
    SetGrey(grayScale, 1.0f);
    Show(locker, true);
}

CollectionPopup* CollectionSummary::OnClick() {
    if (themeId <= 0 || !Static::lobbyScene || !Static::lobbyScene->uiPopup) return nullptr;
    auto* popup = TarnPopup::Create<CollectionPopup>(POPUP_COLLECTION, *Static::lobbyScene->uiPopup);
    if (!popup) return nullptr;
    for (const ThemeModel& room : GameData::Instance().normalThemes) {
        if (room.id == themeId) {
            popup->SetTheme(room);
            break;
        }
    }
    return popup;
}

}  // namespace quill
