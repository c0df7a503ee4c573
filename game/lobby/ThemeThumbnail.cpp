/*
 * Turns pointer input on a carousel card into either a room choice or a swipe. A tap stores the
 * matching theme in GameData and then fades to card selection, while drags, from cards and from
 * the empty area alike, go to the live lobby, which moves the carousel. With no lobby alive, drags
 * are dropped.
 */
#include "game/lobby/ThemeThumbnail.h"

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/LobbyScene.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {

void ThemeThumbnail::Awake() {
    rectTransform = &GetNode();
}

void ThemeThumbnail::OnClick() {
    if (isLocked) return;
    GameData& data = GameData::Instance();
    // An id with no match leaves both the current theme and the scene as they are.
    for (const ThemeModel& theme : data.normalThemes) {
        if (theme.id != themeId) continue;
        data.currentTheme = theme;
        LobbyHost::Current().FadeScene(Define::SCENE_CARD_SELECT);
        return;
    }
}

void ThemeThumbnail::ShowCollectionPopup() {
    LobbyScene* lobby = LobbyScene::Live();
    if (!lobby || !lobby->uiPopup) return;
    LobbyHost::Current().OpenPopup("CollectionPopup", *lobby->uiPopup, nullptr, themeId);
}

void ThemeThumbnail::SetThemeLock(bool locked, int openLevel) {
    isLocked = locked;
    if (button) button->SetInteractable(!locked);
    if (grayScale) {
        if (auto* img = grayScale->GetComponent<engine::Image>()) img->grayscale = locked;
    }
    parts::Show(locker, locked);
    parts::Show(txtUnlock, locked);
    if (locked)
        parts::SetText(txtUnlock, Localization::Format("UnlockLv", {std::to_string(openLevel)}));
}

void ThemeThumbnail::OnDrag(engine::PointerEventData& e) {
    // At 31 pixels the button goes dead, so the release cannot also pick the room; at exactly 30
    // it still counts as a tap.
    if ((e.screenPosition - e.pressScreenPosition).Length() > TAP_SLOP_PIXELS && button) {
        button->SetInteractable(false);
    }
    if (LobbyScene* lobby = LobbyScene::Live()) lobby->OnDrag(e);
}

void ThemeThumbnail::OnEndDrag(engine::PointerEventData& e) {
    // A locked card must stay dead here, or a swipe would undo SetThemeLock.
    if (button && !isLocked) button->SetInteractable(true);
    if (LobbyScene* lobby = LobbyScene::Live()) lobby->OnDragEnd(e);
}

void LobbyDragArea::OnDrag(engine::PointerEventData& e) {
    if (LobbyScene* lobby = LobbyScene::Live()) lobby->OnDrag(e);
}

void LobbyDragArea::OnEndDrag(engine::PointerEventData& e) {
    if (LobbyScene* lobby = LobbyScene::Live()) lobby->OnDragEnd(e);
}

}  // namespace quill
