#pragma once
// The platform games service as the game reaches it: leaderboard scores and
// achievement progress. Set once at start-up by whoever builds the platform
// services; unset, or not signed in, nothing is reported.
#include <string>

namespace quill {
namespace platform {
class GamesService;
}

class GameCenterManager {
  public:
    // Not owned; outlives every scene.
    static inline platform::GamesService* service = nullptr;

    static bool SignedIn();
    // Completes (100 %) the "played" achievement of a classic room; rooms
    // without one report nothing. False when nothing was reported.
    static bool ReportRoomPlayed(int themeId);
};

}  // namespace quill
