// PostgreSQL: a request's session check and its rule share one transaction,
// and an account save writes only the columns the rule changed.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "server/app/ServerApp.h"
#include "server/store/Storage.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Checks on PostgreSQL that a session check opened with Hold and the Run that follows commit or
// roll back together, and that saving an account leaves alone the columns the caller did not
// change. SetUp stores one account that both tests work on. The first test uses session rows as
// markers, since a row that is there afterwards shows that its transaction was committed. The
// second one forces two requests to overlap on the account.
class RequestTransactionTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The skip comes after the base SetUp and before the account is made; a skip in SetUp also
        // keeps the test body from running.
        if (GetParam() != "postgresql") GTEST_SKIP() << "SQLite runs every write on one writer";
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            AccountRow a;
            a.deviceId = "request-tx";
            a.name = "Before";
            a.wallet.coin = 100;
            auto id = tx.CreateAccount(a);
            QUILL_TRY(id);
            account = **id;
            return Status::Ok();
        });
        ASSERT_TRUE(s.ok()) << s.message();
    }
    Status Insert(StoreTx& tx, const std::string& hash) {
        return tx.InsertSession({hash, account, kStart, kStart + 60});
    }
    // Looks for a session row in a read of its own. In the table test it is called after Release,
    // because a read during an open hold continues that transaction and would also see rows not
    // yet committed.
    bool Stored(const std::string& hash) {
        bool found = false;
        Status s = app->Store().Read([&](StoreTx& tx) -> Status {
            auto row = tx.FindSession(hash);
            QUILL_TRY(row);
            found = row->has_value();
            return Status::Ok();
        });
        EXPECT_TRUE(s.ok()) << s.message();
        return found;
    }
    int64_t account = 0;
};

TEST_P(RequestTransactionTest, TheHeldCheckCommitsOrRollsBackWithTheRequest) {
    Storage& store = app->Store();
    // heldKept and ruleKept say which of the two marker rows must exist once the case is over.
    struct Case {
        const char* name;
        Code heldAnswer;  // what the held body answers
        Code ruleAnswer;  // what the rule's body answers
        bool heldKept, ruleKept;
    };
    const Case cases[] = {
        {"both commit", Code::Ok, Code::Ok, true, true},
        {"a refused rule undoes the check too", Code::Ok, Code::Conflict, false, false},
        {"a refused check holds nothing", Code::Unauthorized, Code::Ok, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string held = "held-" + std::to_string(n), rule = "rule-" + std::to_string(n);
        ++n;
        Status h = store.Hold([&](StoreTx& tx) -> Status {
            // The row goes in before the answer is given, so a refusal has something to undo.
            QUILL_TRY(Insert(tx, held));
            return c.heldAnswer == Code::Ok ? Status::Ok() : Status(c.heldAnswer, "refused");
        });
        EXPECT_EQ(h.code(), c.heldAnswer);
        // After a good check this continues the held transaction, so its answer decides over both
        // rows. After a refused check nothing is held, and the rule commits on its own.
        Status r = store.Run([&](StoreTx& tx) -> Status {
            QUILL_TRY(Insert(tx, rule));
            return c.ruleAnswer == Code::Ok ? Status::Ok() : Status(c.ruleAnswer, "refused");
        });
        EXPECT_EQ(r.code(), c.ruleAnswer);
        // Ends the hold before the rows are looked up, so that Stored sees what was committed.
        store.Release();
        EXPECT_EQ(Stored(held), c.heldKept);
        EXPECT_EQ(Stored(rule), c.ruleKept);
    }
    // A read after the check continues it: it sees what the check wrote and
    // nobody else can yet.
    ASSERT_TRUE(store.Hold([&](StoreTx& tx) { return Insert(tx, "held-read"); }).ok());
    bool seen = false;
    ASSERT_TRUE(store
                    .Read([&](StoreTx& tx) -> Status {
                        auto row = tx.FindSession("held-read");
                        QUILL_TRY(row);
                        seen = row->has_value();
                        return Status::Ok();
                    })
                    .ok());
    EXPECT_TRUE(seen);
}

TEST_P(RequestTransactionTest, ASaveLeavesTheColumnsItDidNotChange) {
    // The name is changed on an unlocked read while another request credits
    // coins: the credit must survive the save.
    std::promise<void> peeked, credited;
    std::thread other([&] {
        peeked.get_future().wait();
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(account);
            QUILL_TRY(a);
            AccountRow row = **a;
            row.wallet.coin += 50;
            return tx.SaveAccount(row);
        });
        EXPECT_TRUE(s.ok()) << s.message();
        credited.set_value();
    });
    Status s = app->Store().Run([&](StoreTx& tx) -> Status {
        // Has to be the read that takes no lock. With LoadAccount the other thread would wait for
        // the row while this one waits for its credit, and neither could go on.
        auto a = tx.PeekAccount(account);
        QUILL_TRY(a);
        peeked.set_value();
        credited.get_future().wait();
        // This copy still says 100 coins, since it was read before the credit.
        AccountRow row = **a;
        row.name = "After";
        return tx.SaveAccount(row);
    });
    other.join();
    ASSERT_TRUE(s.ok()) << s.message();
    AccountRow now = Account(account);
    EXPECT_EQ(now.name, "After");
    // 100 + 50 = 150. A save that wrote every column would have put back the old 100.
    EXPECT_EQ(now.wallet.coin, 150);
}

QUILL_ON_BOTH_BACKENDS(RequestTransactionTest);

}  // namespace
}  // namespace quill::server::test
