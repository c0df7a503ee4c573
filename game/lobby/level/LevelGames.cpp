/*
 * Passes the player's level and opened rooms on to the games service, and does nothing when no
 * service is set or nobody is signed in.
 */
#include "game/lobby/level/LevelGames.h"

#include "common/records/Define.h"
#include "platform/games/GamesService.h"

namespace quill {

bool LevelGames::SignedIn() {
    return service && service->IsAuthenticated();
}

void LevelGames::ReportLevel(int level) {
    if (!SignedIn()) return;
    service->ReportScore(Define::LEADER_BOARD_LEVEL(), level, nullptr);
}

// At level 5, rooms that open at 1 and 5 are reported and one that opens at 8 is not. The list
// returned tells what was sent, not whether the service accepted it.
std::vector<std::string> LevelGames::ReportUnlocks(const std::vector<ThemeModel>& rooms,
                                                   int level) {
    std::vector<std::string> reported;
    if (!SignedIn()) return reported;
    for (const ThemeModel& room : rooms) {
        if (room.openLevel > level) continue;
        const std::string id = Define::ACHIEVEMENT_UNLOCK_THEME(room.id);
        if (id.empty()) continue;
        service->ReportProgress(id, 100, nullptr);
        reported.push_back(id);
    }
    return reported;
}

}  // namespace quill
