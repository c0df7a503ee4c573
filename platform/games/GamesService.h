#pragma once
// The platform games service (Google Play Games on phones): sign-in,
// leaderboard scores, achievement progress and the service's own screens.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quill::platform {

// What the player has reached, best first recorded per id, in first-seen order.
struct GamesRecords {
    std::vector<std::pair<std::string, double>> achievements;        // id, per cent
    std::vector<std::pair<std::string, std::int64_t>> leaderboards;  // id, best score
};

class GamesService {
  public:
    virtual ~GamesService() = default;

    virtual void Activate() = 0;
    virtual bool IsAuthenticated() const = 0;
    // silent: without any dialog (start-up). done(true) once signed in.
    virtual void Authenticate(bool silent, std::function<void(bool)> done) = 0;
    virtual void ReportScore(const std::string& leaderboardId, std::int64_t score,
                             std::function<void(bool)> done) = 0;
    // progress in per cent; 100 completes the achievement.
    virtual void ReportProgress(const std::string& achievementId, double progress,
                                std::function<void(bool)> done) = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void ShowAchievementsUI() = 0;
    // The records kept on this device, for the game's own list where the
    // platform has no screens of its own; empty elsewhere.
    virtual GamesRecords Records() const { return {}; }
};

}  // namespace quill::platform
