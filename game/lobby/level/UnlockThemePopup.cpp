/*
 * Presents a newly opened room and, when several opened together, leads through them one popup at
 * a time. Each popup holds the rooms still to come in queued; Close passes them to a new popup,
 * and the last one fades to card selection.
 */
#include "game/lobby/level/UnlockThemePopup.h"

#include "common/records/Define.h"
#include "game/lobby/level/LevelGames.h"
#include "game/net/GameData.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/SpritePool.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/Widgets.h"

namespace quill {

void UnlockThemePopup::SetTheme(const ThemeModel& room) {
    theme = room;
    const std::vector<ThemeModel>& rooms = GameData::Instance().normalThemes;
    const std::vector<Sprite>& thumbnails = SpritePool::Instance().spThemeThumbnails;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i].id != room.id) continue;
        // Thumbnails follow the order of normalThemes, so the room's index there picks its
        // picture.
        if (i < thumbnails.size()) thumbnails[i].ApplyTo(imgThumbnail);
        break;
    }
    SetLabel(txtThemeName, Localization::Get("Theme_" + std::to_string(room.id)));
}

void UnlockThemePopup::Start() {
    TarnPopup::Start();
    GameData& data = GameData::Instance();
    // Covers all normal rooms open at this level, not just the one shown.
    LevelGames::ReportUnlocks(data.normalThemes, data.user.level);
}

void UnlockThemePopup::OnClickPlay() {
    if (IsClosed()) return;
    if (theme) GameData::Instance().currentTheme = theme;
    // Has to come before Close, which would otherwise open the next queued room.
    queued.clear();  // the player chose a room to play now
    Close();
}

void UnlockThemePopup::Close() {
    if (IsClosed()) return;
    engine::Node* parent = GetNode().Parent();
    if (!queued.empty() && parent) {
        // The node's name serves as the template name here, so renaming the node would break the
        // chain. With B and C queued, the new popup shows B and keeps C.
        if (auto* next = TarnPopup::Create<UnlockThemePopup>(GetNode().Name(), *parent)) {
            next->SetTheme(queued.front());
            next->queued.assign(queued.begin() + 1, queued.end());
            TarnPopup::Close();
            return;
        }
    }
    SceneFlow::FadeScene(Define::SCENE_CARD_SELECT);
    TarnPopup::Close();
}

}  // namespace quill
