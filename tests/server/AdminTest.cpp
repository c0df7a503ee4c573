// Operator commands against a running server's database.
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "server/app/AdminCommand.h"
#include "server/app/ServerApp.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Runs operator commands inside the test process, on the same database, content and clock as the
// running server, and then looks at the effect through ordinary player requests.
class AdminTest : public ServerTest {
  protected:
    struct Run {
        int code;
        std::string out, err;
    };
    // Puts the connection options before the command words and returns the exit code with the
    // captured output and error text. The schema option is passed only when the harness has set
    // one.
    Run Admin(std::vector<std::string> words) {
        std::vector<std::string> args = {"--db", options.db, "--content", options.content};
        if (!options.dbSchema.empty()) args.insert(args.end(), {"--db-schema", options.dbSchema});
        args.insert(args.end(), words.begin(), words.end());
        Run r{};
        r.code = RunAdmin(args, clock, r.out, r.err);
        return r;
    }
    // An inbox answer that can't be read counts as empty, so a size of zero alone does not prove
    // that the request succeeded.
    size_t InboxSize(const Player& p) {
        return api::ReadInbox(Send(api::GetInbox(p.ctx), p).answer)
            .value_or(std::vector<InboxModel>{})
            .size();
    }
};

TEST_P(AdminTest, ShowsAnAccountAndGrantsSpecialGiftsToOneOrAll) {
    Player a = Login("admin-a"), b = Login("admin-b");
    // Kept to show that a grant only places a gift in the inbox and pays nothing into the wallet.
    const int64_t coins = Account(a.Id()).wallet.coin;
    Run shown = Admin({"show-account", a.userId});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("coin " + std::to_string(Account(a.Id()).wallet.coin)),
              std::string::npos)
        << shown.out;

    Run one = Admin({"grant-gift", "welcome", a.userId});
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(InboxSize(a), 1u);
    EXPECT_EQ(InboxSize(b), 0u);
    Run all = Admin({"grant-gift", "holiday", "--all"});
    ASSERT_EQ(all.code, 0) << all.err;
    // Two accounts exist, so --all reaches two inboxes; player a then holds welcome and holiday,
    // player b only holiday.
    EXPECT_NE(all.out.find("2 inbox"), std::string::npos) << all.out;
    EXPECT_EQ(InboxSize(a), 2u);
    EXPECT_EQ(InboxSize(b), 1u);
    EXPECT_EQ(Account(a.Id()).wallet.coin, coins) << "credited only when collected";

    // Exit code 1 is for a well-formed command naming a gift or account that does not exist; 2 is
    // for words that make no valid command, such as a non-numeric id, a missing argument or an
    // unknown verb.
    struct Case {
        std::vector<std::string> words;
        int code;
    } refusals[] = {
        {{"grant-gift", "no-such-gift", a.userId}, 1},
        {{"grant-gift", "welcome", "999999"}, 1},
        {{"grant-gift", "welcome", "someone"}, 2},
        {{"show-account", "999999"}, 1},
        {{"show-account"}, 2},
        {{"make-rich", a.userId}, 2},
    };
    for (const Case& c : refusals) {
        Run r = Admin(c.words);
        EXPECT_EQ(r.code, c.code) << c.words[0] << ": " << r.out << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    // Still the two gifts from before: the refused grants delivered nothing.
    EXPECT_EQ(InboxSize(a), 2u);
}

TEST_P(AdminTest, ListsContentAndShowsStandings) {
    Run listed = Admin({"list-content"});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("special gift welcome"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("promotion 2 Combo"), std::string::npos) << listed.out;
    EXPECT_EQ(Admin({"check-content"}).code, 0);

    const int id = app->Content().tournament.firstId;
    // Writes accounts and tournament entries straight to the store in one transaction, without
    // playing any games. A failed step returns its status, which the assertion below reports.
    Status s = app->Store().Run([&](StoreTx& tx) -> Status {
        for (int i = 1; i <= 3; ++i) {
            AccountRow row;
            row.deviceId = "ranked-" + std::to_string(i);
            row.name = "Ranked " + std::to_string(i);
            auto created = tx.CreateAccount(row);
            if (!created.ok()) return created.status();
            // Scores rise with i: 100, 200 and 300, so Ranked 3 must lead and Ranked 1 must fall
            // outside the top two.
            QUILL_TRY(tx.SaveEntry({id, **created, 100 * i, {{100 * i, 1}}, 1, 0, 0}));
        }
        return Status::Ok();
    });
    ASSERT_TRUE(s.ok()) << s.message();
    Run standings = Admin({"standings", std::to_string(id), "--top", "2"});
    ASSERT_EQ(standings.code, 0) << standings.err;
    // The total counts every entry, even though --top limits the list to two.
    EXPECT_NE(standings.out.find("3 ranked"), std::string::npos) << standings.out;
    EXPECT_LT(standings.out.find("Ranked 3"), standings.out.find("Ranked 2")) << standings.out;
    EXPECT_EQ(standings.out.find("Ranked 1"), std::string::npos) << "only the top 2";

    Run help = Admin({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("grant-gift"), std::string::npos);
}

QUILL_ON_BOTH_BACKENDS(AdminTest);

}  // namespace
}  // namespace quill::server::test
