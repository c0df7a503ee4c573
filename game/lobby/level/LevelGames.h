#pragma once
// The platform games service as the level popups reach it: the level
// leaderboard and the room-unlock achievements. Set once at start-up by
// whoever builds the platform services; unset (or not signed in), nothing is
// reported and nothing else changes.
#include <string>
#include <vector>

#include "common/records/ThemeModel.h"
#include "game/shell/GameCenterManager.h"

namespace quill {
namespace platform {
class GamesService;
}

class LevelGames {
  public:
    // The one games service of the game; not owned, outlives the popups.
    static inline platform::GamesService*& service = GameCenterManager::service;

    static bool SignedIn();
    // The level as a score on Define::LEADER_BOARD_LEVEL.
    static void ReportLevel(int level);
    // Every classic room open at this level that has an unlock achievement,
    // completed (100), in list order; already completed ones again too.
    // Returns the achievements reported.
    static std::vector<std::string> ReportUnlocks(const std::vector<ThemeModel>& rooms, int level);
};

}  // namespace quill
