/*
 * Drives the desktop games service through sign-in, scores, progress and its screens, then checks
 * the callbacks' answers and the JSON log. Answers are delivered while RunFor turns the loop, so
 * none may be seen before it. The log is also the service's memory: a new instance on the same
 * folder rebuilds its records from it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/games/DesktopGamesService.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

using GamesServiceTest = testing::PlatformTest;

TEST_F(GamesServiceTest, ReportsAreJsonLinesOnlyWhileSignedIn) {
    DesktopGamesService games(Context());
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };
    // Before sign-in a report is answered false and neither call is logged, so the six calls here
    // leave four lines.
    games.ReportScore("CgkI76506056EAIQAQ", 12, record);
    games.ShowLeaderboardUI();
    games.Authenticate(true, record);
    EXPECT_TRUE(answers.empty()) << "answers come later";
    // These reports are accepted although the sign-in's own answer is still waiting for the loop.
    // The score does not fit a signed 32-bit integer, so it must stay 64-bit all the way into the
    // log.
    games.ReportScore("CgkI76506056EAIQAQ", 4000000000LL, record);
    games.ReportProgress("CgkI08070073EAIQNB", 100, record);
    games.ShowAchievementsUI();
    RunFor(0.1);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true, true}));

    auto lines = testing::ReadJsonLines(InFolder(DesktopGamesService::FILE_NAME));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "authenticate");
    EXPECT_EQ(lines[0]["silent"], true);
    EXPECT_EQ(lines[1]["score"], 4000000000LL);
    EXPECT_EQ(lines[2]["achievementId"], "CgkI08070073EAIQNB");
    EXPECT_EQ(lines[2]["progress"], 100.0);
    EXPECT_EQ(lines[3]["event"], "showAchievements");
}

TEST_F(GamesServiceTest, TheRecordsKeepTheBestOfEachIdAcrossRestarts) {
    {
        DesktopGamesService games(Context());
        games.Authenticate(true, nullptr);
        games.ReportProgress("room-a", 40, nullptr);
        games.ReportScore("level", 7, nullptr);
        games.ReportProgress("room-b", 100, nullptr);
        // The best value counts, not the latest: 20 must not replace the earlier 40, while 12
        // below does replace 7.
        games.ReportProgress("room-a", 20, nullptr);
        games.ReportScore("level", 12, nullptr);
    }
    // A torn or foreign line is passed over.
    { std::ofstream(InFolder(DesktopGamesService::FILE_NAME), std::ios::app) << "{\"event\":\n"; }
    DesktopGamesService again(Context());
    const GamesRecords r = again.Records();
    using A = std::pair<std::string, double>;
    using L = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(r.achievements, (std::vector<A>{{"room-a", 40}, {"room-b", 100}}));
    EXPECT_EQ(r.leaderboards, (std::vector<L>{{"level", 12}}));
}

TEST_F(GamesServiceTest, AFailingSignInLeavesTheServiceSignedOut) {
    DesktopGamesService games(Context(), true);
    // An empty optional means no answer came, which a plain bool could not tell from a failed
    // sign-in.
    std::optional<bool> ok;
    games.Authenticate(true, [&](bool r) { ok = r; });
    RunFor(0.1);
    EXPECT_EQ(ok, std::optional<bool>(false));
    EXPECT_FALSE(games.IsAuthenticated());
    // The failure is a switch and not a final state, so the same instance can sign in afterwards.
    games.SetSignInFails(false);
    games.Authenticate(false, [&](bool r) { ok = r; });
    RunFor(0.1);
    EXPECT_EQ(ok, std::optional<bool>(true));
}

}  // namespace
}  // namespace quill::platform
