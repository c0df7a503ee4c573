// The round report kept on the device until the server has taken it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/wire/Requests.h"
#include "game/round/reward/RoundReportStore.h"
#include "tests/game/round/reward/RoundEndTestKit.h"

namespace quill {
namespace {

using roundendtest::RoundEndApp;
using Resend = RoundReportStore::Resend;

// Runs the round report store against a headless app whose server answers are scripted. The tests
// keep a finish request on disk, ask for a resend and pump frames until the answer arrives. They
// then compare the outcome given to the callback, the number of requests sent and whether the file
// survived. The signed-in player and the ticket balance live in the global GameData, which an
// accepted answer updates.
constexpr const char* FINISH = "/Game/finishGame";

class RoundReportStoreTest : public ::testing::Test {
  protected:
    // The default id is the player the kit signs in, so another id makes a report belonging to a
    // different account.
    api::ApiRequest Report(const std::string& userId = "12") {
        api::RequestContext ctx;
        ctx.userId = userId;
        ctx.appVersion = "0.1.0";
        api::RoundReport counters;
        counters.themeId = 10010;
        counters.earnCoin = 450;
        return api::FinishGame(ctx, counters);
    }
    // Sends the kept report and pumps its answer; what the resend reported.
    std::optional<Resend> ResendNow() {
        // Stays empty if the callback has not run within the two frames, so a comparison with any
        // outcome then fails.
        std::optional<Resend> seen;
        store.ResendPendingFrom([&](Resend r) { seen = r; });
        shell.Frames(2);
        return seen;
    }

    RoundEndApp shell;
    // Built after the shell, since members are constructed in declaration order and the app must
    // be up when Default() runs.
    RoundReportStore store = RoundReportStore::Default();
};

TEST_F(RoundReportStoreTest, KeepsOneReportInTheDataFolder) {
    EXPECT_EQ(std::filesystem::path(store.Path()).parent_path(),
              std::filesystem::path(shell.app->DataFolder()));
    EXPECT_FALSE(store.Load());
    ASSERT_TRUE(store.Keep(Report()));
    auto loaded = store.Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->path, FINISH);
    EXPECT_EQ(loaded->JsonText(), Report().JsonText()) << "members in the order sent";
    store.Clear();
    EXPECT_FALSE(store.Load());
    EXPECT_FALSE(RoundReportStore("").Keep(Report())) << "no folder, nothing kept";
}

TEST_F(RoundReportStoreTest, AfterLoginAKeptReportIsSentAgainUntilTheServerDecides) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;  // nullopt: no network
        Resend outcome;
        bool kept;
    };
    // Only an accepted report or a final refusal (status 4) removes the file. Status 3 asks for a
    // new login and keeps it, and an unparsable body counts as a failure just like no network.
    const Case cases[] = {
        {"no network", std::nullopt, Resend::Failed, true},
        {"garbled", std::string("<html>bad gateway</html>"), Resend::Failed, true},
        {"refused", std::string(R"({"result":{"status":4,"message":"not your round"}})"),
         Resend::Refused, false},
        {"not signed in", std::string(R"({"result":{"status":3,"message":"session expired"}})"),
         Resend::NotSignedIn, true},
        {"accepted",
         R"({"result":{"status":0},"user":)" + RoundEndApp::UserJson(7, 55, 900, 3) + "}",
         Resend::Accepted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameData::Instance().user.ticket = 100;
        ASSERT_TRUE(store.Keep(Report()));
        if (c.answer) {
            shell.Answer(FINISH, *c.answer);
        } else {
            shell.NoAnswer(FINISH);
        }
        // Requests add up over the cases, so each pass checks for one more than before.
        const int before = shell.Sent(FINISH);
        EXPECT_EQ(ResendNow(), c.outcome);
        EXPECT_EQ(shell.Sent(FINISH), before + 1);
        EXPECT_EQ(shell.LastBody(FINISH), Report().JsonText());
        EXPECT_EQ(store.Load().has_value(), c.kept);
        // The accepted answer carries a user with 55 tickets, which replaces the 100 set above;
        // the other outcomes leave the balance alone.
        EXPECT_EQ(GameData::Instance().user.ticket, c.outcome == Resend::Accepted ? 55 : 100);
    }
}

TEST_F(RoundReportStoreTest, AnotherAccountsReportWaitsAndAnUnreadableOneGoes) {
    ASSERT_TRUE(store.Keep(Report("99")));
    EXPECT_EQ(ResendNow(), Resend::OtherPlayer);
    EXPECT_EQ(shell.Sent(FINISH), 0);
    EXPECT_TRUE(store.Load());

    // The temporary stream closes at the end of this statement, so the cut-off JSON has replaced
    // the report for 99 before the resend reads it.
    std::ofstream(store.Path()) << "{\"path\":";
    EXPECT_EQ(ResendNow(), Resend::Nothing);
    EXPECT_FALSE(std::filesystem::exists(store.Path()));
    EXPECT_EQ(ResendNow(), Resend::Nothing);
}

TEST_F(RoundReportStoreTest, OneResendAtATimeAndEveryoneHearsItsOutcome) {
    ASSERT_TRUE(store.Keep(Report()));
    shell.Answer(FINISH,
                 R"({"result":{"status":0},"user":)" + RoundEndApp::UserJson(7, 55, 900, 3) + "}");
    std::vector<Resend> heard;
    // No frame runs between the two calls, so the first request is still in flight when the second
    // caller joins it.
    store.ResendPendingFrom([&](Resend r) { heard.push_back(r); });
    EXPECT_TRUE(RoundReportStore::Sending());
    // Card selection asks while the login's resend is on its way.
    store.ResendPendingFrom([&](Resend r) { heard.push_back(r); });
    shell.Frames(2);
    EXPECT_EQ(shell.Sent(FINISH), 1) << "the report went twice";
    EXPECT_EQ(heard, (std::vector<Resend>{Resend::Accepted, Resend::Accepted}));
    EXPECT_FALSE(RoundReportStore::Sending());
    EXPECT_EQ(ResendNow(), Resend::Nothing);
}

}  // namespace
}  // namespace quill
