// A "tutorial finished" report kept on the device is sent again after a
// login, for its own player only, and settled by the server's answer.
#include <gtest/gtest.h>

#include "common/wire/ApiPaths.h"
#include "common/wire/Requests.h"
#include "game/net/GameData.h"
#include "game/round/tutorial/TutorialReportStore.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill {
namespace {

using Resend = TutorialReportStore::Resend;

// Every row keeps a report made for u-1, resends it, then compares four things: the outcome,
// whether the report is still stored, the account's mark and the number of requests sent.
TEST(TutorialReportStoreTest, AKeptReportIsSettledByTheAnswerToItsResend) {
    struct Case {
        const char* name;
        const char* player;  // signed in now
        const char* answer;  // nullptr: no answer
        Resend outcome;
        bool kept;
        int tutorial;
    };
    const Case cases[] = {
        {"taken", "u-1", R"({"result":{"status":0},"user":{"userId":"u-1","tutorial":1}})",
         Resend::Accepted, false, 1},
        {"refused for good", "u-1", R"({"result":{"status":1,"message":"bad"}})", Resend::Refused,
         false, 0},
        {"session ran out", "u-1", R"({"result":{"status":3,"message":"login"}})",
         Resend::NotSignedIn, true, 0},
        {"no answer", "u-1", nullptr, Resend::Failed, true, 0},
        {"another player's", "u-2", R"({"result":{"status":0},"user":{"userId":"u-2"}})",
         Resend::OtherPlayer, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app for each row keeps the requests of one row out of the next one's count.
        // GameData is a singleton that outlives it, so its user fields are set again below.
        shelltest::ShellApp shell;
        GameData& data = GameData::Instance();
        data.user.userId = c.player;
        data.user.tutorial = 0;
        if (c.answer) shell.Answer(api::FINISH_TUTORIAL, c.answer);
        api::RequestContext ctx;
        // The report belongs to u-1 in every row; signing in as u-2 is what makes the last row
        // another player's.
        ctx.userId = "u-1";
        ctx.appVersion = "1.0.0";
        const TutorialReportStore store = TutorialReportStore::Default();
        ASSERT_TRUE(store.Keep(api::FinishTutorial(ctx)));

        // Left empty until the callback runs, so a callback that never came is told apart from a
        // wrong outcome.
        std::optional<Resend> outcome;
        TutorialReportStore::ResendPending([&](Resend r) { outcome = r; });
        shell.Frames(3);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, c.outcome);
        EXPECT_EQ(store.Load().has_value(), c.kept);
        // The mark was set to 0 above, so the 1 of the accepted row comes from the user in the
        // server's answer.
        EXPECT_EQ(GameData::Instance().user.tutorial, c.tutorial);
        // For another player nothing goes out, although an answer was ready; the report stays for
        // its owner.
        EXPECT_EQ(shell.Sent(api::FINISH_TUTORIAL), c.outcome == Resend::OtherPlayer ? 0 : 1);
    }
}

TEST(TutorialReportStoreTest, NothingKeptSendsNothing) {
    shelltest::ShellApp shell;
    GameData::Instance().user.userId = "u-1";
    std::optional<Resend> outcome;
    TutorialReportStore::ResendPending([&](Resend r) { outcome = r; });
    shell.Frames(2);
    // An empty optional equals no outcome, so this also fails if the callback never runs.
    EXPECT_EQ(outcome, Resend::Nothing);
    EXPECT_EQ(shell.Sent(api::FINISH_TUTORIAL), 0);
}

}  // namespace
}  // namespace quill
