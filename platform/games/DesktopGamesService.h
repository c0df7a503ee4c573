#pragma once
// Desktop games service: sign-in always works (unless told to fail, to
// exercise the game's fallback), and every report, sign-in and screen asked
// for is appended as a JSON line to "games.jsonl" in the platform folder.
// Reports while signed out fail, as on the phone.
#include <memory>

#include "platform/common/JsonLines.h"
#include "platform/common/ServiceContext.h"
#include "platform/games/GamesService.h"

namespace quill::platform {

class DesktopGamesService : public GamesService {
  public:
    static constexpr const char* FILE_NAME = "games.jsonl";

    DesktopGamesService(ServiceContext context, bool signInFails = false);

    void SetSignInFails(bool fails) { _signInFails = fails; }

    void Activate() override;
    bool IsAuthenticated() const override { return _authenticated; }
    void Authenticate(bool silent, std::function<void(bool)> done) override;
    void ReportScore(const std::string& leaderboardId, std::int64_t score,
                     std::function<void(bool)> done) override;
    void ReportProgress(const std::string& achievementId, double progress,
                        std::function<void(bool)> done) override;
    void ShowLeaderboardUI() override;
    void ShowAchievementsUI() override;
    // Read back from the report file: every accepted report is kept there.
    GamesRecords Records() const override;

  private:
    void Answer(std::function<void(bool)> done, bool ok);
    nlohmann::ordered_json Line(const char* event) const;

    ServiceContext _ctx;
    JsonLines _file;
    bool _signInFails;
    bool _authenticated = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill::platform
