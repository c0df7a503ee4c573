// Storage faults reach the player as HTTP 500 with a failed envelope, and a
// request that failed keeps nothing: not on any call, not in the SQLite batch
// writer's own statements. Rankings read without row locks, and two invites
// accepted across at once both go through.
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "server/app/ServerApp.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// A report a 4-card round (2 auto) in room 10010 could send.
api::RoundReport Report() {
    // The numbers matter to the checks further down: with this report a credited round adds 500
    // exp and 200 coins, and moves the keys by 1 earned minus 3 used. Changing a value here means
    // changing the expected sums in the tests that send it.
    api::RoundReport r;
    r.themeId = 10010;
    r.cardCount = 4;
    r.bingoCount = 1;
    r.daubCount = 60;
    r.earnExp = 500;
    r.earnCoin = 200;
    r.earnTicket = 10;
    r.earnKey = 1;
    r.earnCollection = 7;
    r.usedKey = 3;
    r.usedItemSingleDaub = 1;
    r.autoDaubCount = 2;
    return r;
}

// Runs the server with a storage that fails on demand. A test arms `faults`, sends a request and
// compares the stored rows with a snapshot taken before it. Reading through Stored or StoredRound
// disarms the faults, so snapshots come before arming, and Injected() is read before the rows are
// looked at again.
class StorageFaultTest : public ServerTest {
  protected:
    // Set in the constructor because googletest runs that before SetUp.
    StorageFaultTest() { injectFaults = true; }

    // What is stored, read with every fault disarmed.
    AccountRow Stored(int64_t id) {
        // A fault still armed would hit this read instead of the request under test. Clearing is a
        // side effect the tests build on: after a call to Stored the next request runs
        // undisturbed.
        faults.Clear();
        return Account(id);
    }
    // Empty when the account has no round yet, which the sweep uses to check that a failed
    // startGame left none behind.
    std::optional<RoundRow> StoredRound(int64_t id) {
        faults.Clear();
        return LastRound(id);
    }

    // Checks the HTTP status and the envelope's own status separately, since a client may look at
    // either. The checks are non-fatal, so a sweep goes on to its next call after a mismatch.
    static void ExpectServerError(const Reply& r, const std::string& what) {
        EXPECT_EQ(r.http, 500) << what;
        EXPECT_EQ(r.Status(), static_cast<int>(Code::Internal)) << what << ": " << r.text;
        EXPECT_FALSE(r.Ok()) << what;
    }

    // Logs in through Facebook and builds the Player by hand from the answer. A missing token
    // becomes an empty string, and the user id has to be copied into the context as well, because
    // the requests are built from `ctx` alone.
    Player Social(const std::string& facebookId) {
        Reply login = LoginFacebook("device-" + facebookId, facebookId);
        EXPECT_TRUE(login.Ok()) << login.text;
        Player p;
        p.userId = login.User().userId;
        p.token = login.answer.Read<std::string>("sessionToken").value_or("");
        p.ctx = Device("device-" + facebookId);
        p.ctx.userId = p.userId;
        return p;
    }
};

// One row of the sweep. `request` is a function because the context exists only after the login,
// and because the sweep builds the request anew for each attempt.
struct PaidRequest {
    const char* what;
    bool started;  // a round is started first
    std::function<api::ApiRequest(const Player&)> request;
    // The one clean credit, from the account before to the account after.
    std::function<void(const AccountRow&, const AccountRow&)> credited;
};

std::vector<PaidRequest> PaidRequests() {
    return {
        {"startGame", false, [](const Player& p) { return api::StartGame(p.ctx, 10010, 4, 2); },
         [](const AccountRow& before, const AccountRow& after) {
             // Only the direction is checked, so the room's prices may change without touching
             // this test.
             EXPECT_LT(after.wallet.ticket, before.wallet.ticket);
             EXPECT_LT(after.wallet.coin, before.wallet.coin);
         }},
        {"finishGame", true, [](const Player& p) { return api::FinishGame(p.ctx, Report()); },
         [](const AccountRow& before, const AccountRow& after) {
             EXPECT_EQ(after.exp, before.exp + 500);
             EXPECT_EQ(after.wallet.coin, before.wallet.coin + 200);
             // An account with 10 keys must end with 8: one earned, three used.
             EXPECT_EQ(after.wallet.key, before.wallet.key + 1 - 3);
         }},
    };
}

// Fails a different storage call on each attempt and checks after each one that nothing stuck. The
// attempts share one account, so a leftover from any of them would also upset the final credit
// check.
TEST_P(StorageFaultTest, AFaultInAnyStorageCallAnswers500AndKeepsNothing) {
    for (const PaidRequest& c : PaidRequests()) {
        SCOPED_TRACE(c.what);
        Player p = Login(std::string("sweep-") + c.what);
        if (c.started) {
            ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
        }
        // Taken after the round was started, so the price of that start is already in the snapshot
        // and only the request under test can change it.
        const AccountRow before = Stored(p.Id());
        const std::optional<RoundRow> round = StoredRound(p.Id());

        // The nth storage call of the request fails, for every n until the
        // request has fewer calls than that and goes through.
        int n = 1;
        // If a request makes 6 storage calls, n = 1 to 6 each fail one of them; at n = 7 nothing
        // is left to fail, the request succeeds and the loop ends with n at 7.
        for (;; ++n) {
            // Ends the test if the fault is met on every attempt, which would otherwise loop for
            // ever.
            ASSERT_LT(n, 200) << "the request never went through";
            // The check of Injected() below is about this attempt alone, so the count has to start
            // afresh here.
            faults.Clear();
            faults.FailNth("*", n);
            Reply r = Send(c.request(p), p);
            // No fault was met, so the request ran to its end with all its calls intact. This is
            // the one attempt that may succeed, and it must.
            if (faults.Injected() == 0) {
                ASSERT_TRUE(r.Ok()) << r.text;
                break;
            }
            const std::string call = "storage call " + std::to_string(n);
            ExpectServerError(r, call);
            EXPECT_EQ(Stored(p.Id()), before) << call;
            std::optional<RoundRow> now = StoredRound(p.Id());
            // For startGame there was no round before, so a failed attempt must not leave one. For
            // finishGame the round must still be the same one, unreported and without its ledger
            // row, or the client's repeat would be taken for a duplicate.
            EXPECT_EQ(now.has_value(), round.has_value()) << call;
            if (now && round) {
                EXPECT_EQ(now->id, round->id) << call;
                EXPECT_EQ(now->reportedAt, 0) << call;
                EXPECT_FALSE(LedgerHas("finish:" + std::to_string(now->id))) << call;
            }
        }
        // Guards against a sweep that proves nothing: ending at n = 5 means that calls 1 to 4 were
        // each failed once.
        EXPECT_GT(n, 4) << "the sweep failed each of the request's calls";
        // Measured from the snapshot taken before the whole sweep, so it shows one credit in
        // total, not one per attempt.
        c.credited(before, Stored(p.Id()));
        if (round) {
            EXPECT_TRUE(LedgerHas("finish:" + std::to_string(round->id)));
        }
    }
}

// Covers the two ends of a transaction, which fail as a whole and not in a single storage call: it
// does not start, or its work is done but not committed.
TEST_P(StorageFaultTest, ATransactionThatCannotBeginOrCommitKeepsNothing) {
    for (const char* phase : {"Run", "Commit"}) {
        SCOPED_TRACE(phase);
        Player p = Login(std::string("phase-") + phase);
        ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
        const AccountRow before = Stored(p.Id());
        // Stays armed for each matching call until it is cleared, which the call to Stored below
        // does. Without that the repeated report would fail too.
        faults.FailAlways(phase);
        ExpectServerError(Send(api::FinishGame(p.ctx, Report()), p), phase);
        EXPECT_EQ(Stored(p.Id()), before);
        EXPECT_EQ(StoredRound(p.Id())->reportedAt, 0);
        // The client repeats its report; this one is credited once.
        ASSERT_TRUE(Send(api::FinishGame(p.ctx, Report()), p).Ok());
        // Two reports were sent and 500 exp came in, so the failed one added nothing.
        EXPECT_EQ(Stored(p.Id()).exp, before.exp + 500);
    }
}

// Names starting with "sql:" fail a statement the writer issues around the requests; the other
// names fail a storage call inside a request. Combining both reaches the writer's recovery paths,
// such as a rollback that itself fails.
TEST_P(StorageFaultTest, TheBatchWriterChecksEveryStatementOfItsOwn) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "the batch writer is SQLite's";
    struct Fault {
        const char* op;
        int nth;
    };
    struct Case {
        const char* what;
        std::vector<Fault> faults;
        int met;  // faults reached: a request without its savepoint does not run
    } cases[] = {
        {"no savepoint, then a failure after the ledger row",
         {{"sql:SAVEPOINT", 1}, {"SaveAccount", 1}},
         1},
        {"a good request's release fails", {{"sql:RELEASE", 1}}, 1},
        {"the rollback of a failed request fails", {{"SaveAccount", 1}, {"sql:ROLLBACK TO", 1}}, 2},
        {"the release after a rollback fails", {{"SaveAccount", 1}, {"sql:RELEASE", 1}}, 2},
        {"the transaction cannot begin", {{"sql:BEGIN", 1}}, 1},
        {"the commit fails", {{"sql:COMMIT", 1}}, 1},
        {"the commit and its rollback fail", {{"sql:COMMIT", 1}, {"sql:ROLLBACK", 1}}, 2},
    };
    // Gives each case its own account, so a case that goes wrong does not spoil the snapshot of
    // the next.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player p = Login("batch-" + std::to_string(i++));
        ASSERT_TRUE(Send(api::StartGame(p.ctx, 10010, 4, 2), p).Ok());
        const AccountRow before = Stored(p.Id());
        // Armed only now: the start above must go through, and Stored would have cleared them. The
        // counting therefore begins with the report.
        for (const Fault& f : c.faults) faults.FailNth(f.op, f.nth);
        ExpectServerError(Send(api::FinishGame(p.ctx, Report()), p), c.what);
        // Must come before Stored, which clears the faults. The first case arms two and expects
        // one: the request does not run without its savepoint, so SaveAccount is not reached.
        EXPECT_EQ(faults.Injected(), c.met);
        EXPECT_EQ(Stored(p.Id()), before);
        EXPECT_EQ(StoredRound(p.Id())->reportedAt, 0);
        // Nothing of the failed attempt stands in the way of the repeat, and
        // the writer is fit for the requests after it.
        Reply again = Send(api::FinishGame(p.ctx, Report()), p);
        EXPECT_TRUE(again.Ok()) << again.text;
        EXPECT_EQ(Stored(p.Id()).exp, before.exp + 500);
        // A new round after the credited report shows that the writer's connection is not stuck in
        // an old transaction.
        EXPECT_TRUE(Send(api::StartGame(p.ctx, 10010, 1, 0), p).Ok());
    }
}

// Requests in a batch share one transaction. When bob's refused write cannot be rolled back to its
// savepoint, the batch must not commit, or his rename would be stored with ann's. So ann's good
// request is answered as failed, while bob keeps the refusal his own code returned.
TEST_P(StorageFaultTest, AFailedRollbackInABatchFailsTheRequestsBeforeIt) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "the batch writer is SQLite's";
    // Both logins and snapshots happen before the holder blocks the writer; later they would queue
    // behind it.
    Player ann = Login("batched-ann"), bob = Login("batched-bob");
    const AccountRow annBefore = Stored(ann.Id()), bobBefore = Stored(bob.Id());
    // Saves first and gives its answer afterwards, so a refusal leaves a real change for the
    // writer to undo. `id` and `answer` are captured by value because the inner function is handed
    // to Run.
    auto rename = [&](int64_t id, Code answer) {
        return app->Store().Run([&, id, answer](StoreTx& tx) -> Status {
            auto a = tx.LoadAccount(id);
            QUILL_TRY(a);
            (*a)->name = "RENAMED";
            QUILL_TRY(tx.SaveAccount(**a));
            return answer == Code::Ok ? Status::Ok() : Status(answer, "refused after writing");
        });
    };
    // The writer is kept busy while ann's good request and then bob's refused
    // one queue up, so both run in the next batch, ann's first.
    std::mutex m;
    std::condition_variable cv;
    bool busy = false, release = false;
    std::thread holder([&] {
        Status s = app->Store().Run([&](StoreTx&) -> Status {
            std::unique_lock<std::mutex> lock(m);
            busy = true;
            cv.notify_all();
            // Waiting gives up the mutex but keeps the transaction open, so the writer stays
            // occupied until `release` is set. The predicate covers wake-ups without a
            // notification.
            cv.wait(lock, [&] { return release; });
            return Status::Ok();
        });
        EXPECT_TRUE(s.ok()) << s.message();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return busy; });
    }
    // The holder and ann both succeed, so the first ROLLBACK TO to come is bob's.
    faults.FailNth("sql:ROLLBACK TO", 1);
    // Read while the holder is inside its transaction, so its own Run is already in the count and
    // `queued` waits only for the calls that follow.
    const int runs = faults.Calls("Run");
    auto queued = [&](int more) {
        while (faults.Calls("Run") < runs + more)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // From counted to queued is a few instructions.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    // std::launch::async is needed: a deferred call would not start before get(), and `queued`
    // would wait for a Run that does not come.
    auto good = std::async(std::launch::async, [&] { return rename(ann.Id(), Code::Ok); });
    queued(1);
    auto refused = std::async(std::launch::async, [&] { return rename(bob.Id(), Code::Conflict); });
    queued(2);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    Status first = good.get(), second = refused.get();
    EXPECT_EQ(faults.Injected(), 1);
    EXPECT_EQ(first.code(), Code::Internal) << "its batch could not commit";
    // Not Internal: the request had already decided on its answer before the rollback failed.
    EXPECT_EQ(second.code(), Code::Conflict);
    EXPECT_EQ(Stored(ann.Id()), annBefore);
    EXPECT_EQ(Stored(bob.Id()), bobBefore);
}

// Holds the player's row in an open transaction while the ranking is asked for. A ranking that
// took row locks would wait for the holder, and the holder waits for the ranking.
TEST_P(StorageFaultTest, TheFriendsRankingAnswersWhileTheAccountIsLocked) {
    Player p = Login("ranked-while-busy");
    const int tournament = app->Content().tournament.CurrentId(clock.Now());
    std::mutex m;
    std::condition_variable cv;
    bool locked = false, answered = false, releasedByAnswer = false;
    // Another request holds the account's row for as long as the ranking takes.
    std::thread holder([&] {
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            QUILL_TRY(tx.LoadAccount(p.Id()));
            std::unique_lock<std::mutex> lock(m);
            locked = true;
            cv.notify_all();
            // Returns false if 10 seconds pass without an answer. The holder then lets go of the
            // row, so a ranking that waits for the lock fails the last check here instead of
            // hanging the test.
            releasedByAnswer =
                cv.wait_for(lock, std::chrono::seconds(10), [&] { return answered; });
            return Status::Ok();
        });
        EXPECT_TRUE(s.ok()) << s.message();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return locked; });
    }
    Reply r = Send(api::GetFriendsRank(p.ctx, tournament, 0), p);
    {
        std::lock_guard<std::mutex> lock(m);
        answered = true;
    }
    cv.notify_all();
    holder.join();
    EXPECT_TRUE(r.Ok()) << r.text;
    // Written by the holder thread and read only after its join, so it needs no lock here.
    EXPECT_TRUE(releasedByAnswer) << "the ranking waited for the row lock";
}

// Each acceptance locks two accounts, and the two requests name them crosswise. If each took its
// own account first, ann's would wait for bob's row and bob's for ann's; the delay makes that
// overlap nearly certain.
TEST_P(StorageFaultTest, TwoPlayersAcceptingEachOthersInvitesAtOnceBothSucceed) {
    Player ann = Social("fb-ann"), bob = Social("fb-bob");
    // Each acceptance waits before every account lock, so both hold their
    // first lock before they ask for the second.
    faults.Delay("LoadAccount", std::chrono::milliseconds(300));
    auto annAccepts = std::async(std::launch::async, [&] {
        return Send(api::AcceptInvite(ann.ctx, static_cast<int>(bob.Id())), ann);
    });
    auto bobAccepts = std::async(std::launch::async, [&] {
        return Send(api::AcceptInvite(bob.ctx, static_cast<int>(ann.Id())), bob);
    });
    Reply a = annAccepts.get(), b = bobAccepts.get();
    // Lifts the delay before the invites are read back.
    faults.Clear();
    EXPECT_TRUE(a.Ok()) << a.http << " " << a.text;
    EXPECT_TRUE(b.Ok()) << b.http << " " << b.text;
    for (const Player* invitee : {&ann, &bob}) {
        std::optional<int64_t> inviter;
        Status s = app->Store().Read([&](StoreTx& tx) -> Status {
            auto found = tx.FindInvite(invitee->Id());
            QUILL_TRY(found);
            inviter = *found;
            return Status::Ok();
        });
        ASSERT_TRUE(s.ok()) << s.message();
        // The link must be crossed: ann's inviter is bob and bob's is ann. A missing invite leaves
        // `inviter` empty, which does not equal an id.
        EXPECT_EQ(inviter, (invitee == &ann ? bob : ann).Id());
    }
}

// Runs each test once per backend. GetParam() gives the backend's name, by which the batch writer
// tests skip all but SQLite.
QUILL_ON_BOTH_BACKENDS(StorageFaultTest);

}  // namespace
}  // namespace quill::server::test
