/*
 * Shows one room's pieces and lets the player step through the rooms or go and play the one shown.
 * The room is remembered by themeId, and its place in normalThemes is looked up afresh whenever it
 * is needed. Open and both arrows go through SetTheme, which does all the redrawing.
 */
#include "game/lobby/collection/CollectionPopup.h"

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Graphic.h"
#include "game/net/GameData.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SpritePool.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/Widgets.h"

namespace quill {

std::string CollectionPopup::CountText(int owned) {
    return std::to_string(owned) + "/16";
}

// An id that is not among the normal rooms still opens the popup, with the labels and pieces left
// as the template made them.
CollectionPopup* CollectionPopup::Open(engine::Node& parent, int themeId) {
    auto* popup = TarnPopup::Create<CollectionPopup>(POPUP_COLLECTION, parent);
    if (!popup) return nullptr;
    for (const ThemeModel& room : GameData::Instance().normalThemes) {
        if (room.id != themeId) continue;
        popup->SetTheme(room);
        break;
    }
    return popup;
}

void CollectionPopup::Start() {
    TarnPopup::Start();
    if (!rtPopup) return;
    rtPopup->SetScale(0.3f);
    engine::DoScale(*rtPopup, 1.0f, 0.5)->SetEase(engine::Ease::OutBack);
}

int CollectionPopup::CurrentIndex() const {
    const std::vector<ThemeModel>& rooms = GameData::Instance().normalThemes;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i].id == themeId) return static_cast<int>(i);
    }
    return -1;
}

void CollectionPopup::SetTheme(const ThemeModel& theme) {
    GameData& data = GameData::Instance();
    const UserCollectionModel& owned = data.userCollection;
    if (!owned.HasTheme(theme.id)) return;
    themeId = theme.id;
    SetLabel(txtItemCount, CountText(owned.GetCollectionCount(theme.id)));
    SetLabel(txtThemeName, Localization::Get("Theme_" + std::to_string(theme.id)));

    // Reaching the level is enough: a room with openLevel 5 is locked at level 4 and open at level
    // 5.
    const bool locked = data.user.level < theme.openLevel;
    SetGrey(grayPlay, locked ? 1.0f : 0.0f);
    if (outlinePlay) {
        if (auto* o = outlinePlay->GetComponent<engine::Outline>())
            o->effectColor = locked ? OUTLINE_LOCKED : OUTLINE_OPEN;
    }

    // themeId was set above, so this is the place of the new room, or -1 when it is not a normal
    // room.
    const int r = CurrentIndex();
    const SpritePool& sprites = SpritePool::Instance();
    for (int i = 0; i < PIECES; ++i) {
        const std::vector<Sprite>& list = owned.HasCollection(theme.id, i)
                                              ? sprites.spCollectionItems
                                              : sprites.spCollectionShadows;
        // The pictures lie in one flat list, 16 to a room in the order of normalThemes: piece 3 of
        // the room at index 2 is picture 35. For r = -1 the value wraps round, which is why r is
        // tested before the index is used.
        const std::size_t at = static_cast<std::size_t>(r) * PIECES + i;
        if (r >= 0 && at < list.size()) list[at].ApplyTo(imgItems[i]);
    }
}

// Does nothing at the first room. If the collection lacks the neighbour, SetTheme refuses it and
// the popup stays where it is.
void CollectionPopup::ShowPastTheme() {
    const int i = CurrentIndex();
    if (i > 0) SetTheme(GameData::Instance().normalThemes[i - 1]);
}

void CollectionPopup::ShowNextTheme() {
    const int i = CurrentIndex();
    const std::vector<ThemeModel>& rooms = GameData::Instance().normalThemes;
    if (i >= 0 && static_cast<std::size_t>(i) + 1 < rooms.size()) SetTheme(rooms[i + 1]);
}

void CollectionPopup::PlayTheme() {
    GameData& data = GameData::Instance();
    const int i = CurrentIndex();
    if (i < 0 || IsClosed()) return;
    const ThemeModel& room = data.normalThemes[i];
    // Tested again here because a locked room's button is only greyed and still takes presses.
    if (data.user.level < room.openLevel) return;
    data.currentTheme = room;
    SceneFlow::FadeScene(Define::SCENE_CARD_SELECT);
    Close();
}

}  // namespace quill
