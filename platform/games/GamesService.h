#pragma once
// The platform games service (Google Play Games on phones): sign-in,
// leaderboard scores, achievement progress and the service's own screens.
#include <cstdint>
#include <functional>
#include <string>

namespace quill::platform {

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
};

}  // namespace quill::platform
