/*
 * Hands a theme's full achievement progress to the signed-in games service.
 */
#include "game/shell/GameCenterManager.h"

#include "common/records/Define.h"
#include "platform/games/GamesService.h"

namespace quill {

bool GameCenterManager::SignedIn() {
    return service && service->IsAuthenticated();
}

bool GameCenterManager::ReportRoomPlayed(int themeId) {
    if (!SignedIn()) return false;
    const std::string id = Define::ACHIEVEMENT_PLAY_THEME(themeId);
    if (id.empty()) return false;
    // No callback is passed, so true below means sent, not confirmed.
    service->ReportProgress(id, 100, nullptr);
    return true;
}

}  // namespace quill
