#include <gtest/gtest.h>

#include "platform/games/DesktopGamesService.h"
#include "tests/platform/PlatformFixture.h"

namespace quill::platform {
namespace {

using GamesServiceTest = testing::PlatformTest;

TEST_F(GamesServiceTest, ReportsAreJsonLinesOnlyWhileSignedIn) {
    DesktopGamesService games(Context());
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };
    games.ReportScore("CgkI76506056EAIQAQ", 12, record);
    games.ShowLeaderboardUI();
    games.Authenticate(true, record);
    EXPECT_TRUE(answers.empty()) << "answers come later";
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

TEST_F(GamesServiceTest, AFailingSignInLeavesTheServiceSignedOut) {
    DesktopGamesService games(Context(), true);
    std::optional<bool> ok;
    games.Authenticate(true, [&](bool r) { ok = r; });
    RunFor(0.1);
    EXPECT_EQ(ok, std::optional<bool>(false));
    EXPECT_FALSE(games.IsAuthenticated());
    games.SetSignInFails(false);
    games.Authenticate(false, [&](bool r) { ok = r; });
    RunFor(0.1);
    EXPECT_EQ(ok, std::optional<bool>(true));
}

}  // namespace
}  // namespace quill::platform
