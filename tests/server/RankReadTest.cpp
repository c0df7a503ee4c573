// Ranks from the score buckets against a brute-force ranking, and reads that
// run beside the writer, on both back ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "common/wire/Requests.h"
#include "server/app/ServerApp.h"
#include "server/store/Storage.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Compares the store's tournament ranks and pages with a ranking worked out in memory, then checks
// that open reads and open writes do not hold each other up. Test data goes in through Run, which
// writes, and is looked at through Read. The two concurrency tests share one pattern: a thread
// parks inside a transaction and signals through a promise, the other side does its work under a
// time limit, and the parked thread is released and joined before anything is asserted. Entries go
// to this tournament, except in the last test, which uses the one the server reports.
constexpr int kTournament = 7;

class RankReadTest : public ServerTest {
  protected:
    // Creates all n accounts in one transaction and returns their ids in order of creation. The
    // check at the end is an EXPECT because a fatal assertion can only return from a void
    // function.
    std::vector<int64_t> MakeAccounts(int n) {
        std::vector<int64_t> ids;
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            for (int i = 0; i < n; ++i) {
                AccountRow a;
                a.deviceId = "rank-" + std::to_string(i);
                auto id = tx.CreateAccount(a);
                QUILL_TRY(id);
                ids.push_back(**id);
            }
            return Status::Ok();
        });
        EXPECT_TRUE(s.ok()) << s.message();
        return ids;
    }
    // Stores one entry in its own transaction, with score as its best score. A failed assertion
    // leaves only this helper, so the calling test carries on.
    void Save(int64_t id, int64_t score) {
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            return tx.SaveEntry({kTournament, id, score, {{score, 1}}, 1, 0, 0});
        });
        ASSERT_TRUE(s.ok()) << s.message();
    }
};

// Keeps a map of best scores beside the store and compares the two twice, once after the first
// scores and once after 120 raises. With 160 accounts on ten scores, ties are certain.
TEST_P(RankReadTest, RanksAndPagesMatchABruteForceRankingThroughScoreChanges) {
    const std::vector<int64_t> ids = MakeAccounts(160);
    std::map<int64_t, int64_t> best;  // account -> best score (0: not ranked)
    // The seed is fixed so that a failing mix of scores comes back on the next run.
    std::mt19937 rng(20261225);
    // Few distinct scores, many of them on bucket edges, so ties and
    // neighbouring buckets meet.
    const std::vector<int64_t> scores = {0, 1, 5, 1023, 1024, 1025, 2047, 2048, 9000, 70000};
    auto pick = [&] { return scores[rng() % scores.size()]; };
    for (int64_t id : ids) {
        best[id] = pick();
        Save(id, best[id]);
    }
    // Rebuilds the expected order from the map on each call, then checks the count, every
    // account's rank and several pages inside one read transaction.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        // Negating the score lets a plain ascending sort put the highest score first and the lower
        // id first among equals. Accounts 3 and 5 on 2048 and account 4 on 1024 sort as (-2048,3),
        // (-2048,5), (-1024,4).
        std::vector<std::pair<int64_t, int64_t>> order;  // (-score, id) of ranked entries
        for (auto [id, score] : best)
            if (score > 0) order.push_back({-score, id});
        std::sort(order.begin(), order.end());
        Status s = app->Store().Read([&](StoreTx& tx) -> Status {
            auto count = tx.CountRanked(kTournament, false);
            QUILL_TRY(count);
            EXPECT_EQ(*count, int64_t(order.size()));
            for (auto [id, score] : best) {
                // Counts by the same rule: a higher score is ahead, and so is an equal score with
                // a lower id. An account on score 0 is in no page but is still asked for; every
                // ranked entry is ahead of it, so its rank is the ranked count plus one.
                int64_t ahead = 0;
                for (auto [negScore, other] : order)
                    if (-negScore > score || (-negScore == score && other < id)) ++ahead;
                auto rank = tx.RankOf(kTournament, score, id);
                QUILL_TRY(rank);
                EXPECT_EQ(*rank, ahead + 1) << "account " << id << " score " << score;
            }
            // The offsets take the first page, two that are no multiple of the page size, a short
            // last page of three rows, and the very end, where the page must be empty. The max
            // below keeps the offset from going negative when fewer than three entries are ranked.
            for (int64_t offset : {int64_t(0), int64_t(7), int64_t(50), int64_t(order.size()) - 3,
                                   int64_t(order.size())}) {
                auto page = tx.RankPage(kTournament, false, std::max<int64_t>(offset, 0), 10);
                QUILL_TRY(page);
                std::vector<int64_t> want;
                for (size_t i = std::max<int64_t>(offset, 0); i < order.size() && want.size() < 10;
                     ++i)
                    want.push_back(order[i].second);
                std::vector<int64_t> got;
                for (const RankRow& r : *page) got.push_back(r.accountId);
                EXPECT_EQ(got, want) << "page at " << offset;
            }
            return Status::Ok();
        });
        ASSERT_TRUE(s.ok()) << s.message();
    };
    check("first scores");
    // Best scores rise, within a bucket and across buckets.
    for (int i = 0; i < 120; ++i) {
        const int64_t id = ids[rng() % ids.size()];
        // The max keeps a best score from falling. The extra 0 to 2 moves scores off the listed
        // values and over edges, such as 1023 + 1 = 1024, and can bring an account on 0 into the
        // ranking.
        const int64_t score = std::max(best[id], pick() + int64_t(rng() % 3));
        best[id] = score;
        Save(id, score);
    }
    check("raised scores");
}

TEST_P(RankReadTest, AWriteIsAnsweredWhileAReadIsHeldOpenAndLaterReadsSeeIt) {
    const std::vector<int64_t> ids = MakeAccounts(1);
    // The first promise tells that the reader is inside its transaction, the second lets it leave.
    std::promise<void> inside, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread reader([&] {
        Status s = app->Store().Read([&](StoreTx& tx) -> Status {
            // A real query comes before the signal, so the transaction has already read from the
            // store when the write starts.
            QUILL_TRY(tx.PeekAccount(ids[0]));
            inside.set_value();
            released.wait();
            return Status::Ok();
        });
        EXPECT_TRUE(s.ok()) << s.message();
    });
    inside.get_future().wait();
    // Run on another thread so that the wait for it can have a limit; a blocked write then fails
    // the test instead of hanging it.
    auto write = std::async(std::launch::async, [&] {
        return app->Store().Run([&](StoreTx& tx) -> Status {
            return tx.SaveEntry({kTournament, ids[0], 4321, {{4321, 2}}, 1, 0, 0});
        });
    });
    const bool answered = write.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The reader is released and joined before the assertions, since returning early with a
    // joinable thread would end the whole program.
    release.set_value();
    reader.join();
    ASSERT_TRUE(answered) << "the write waited for the open read";
    ASSERT_TRUE(write.get().ok());
    Status s = app->Store().Read([&](StoreTx& tx) -> Status {
        auto entry = tx.LoadEntry(kTournament, ids[0]);
        QUILL_TRY(entry);
        EXPECT_TRUE(entry->has_value());
        // A failed EXPECT does not stop the body, so the entry is tested again before it is
        // dereferenced.
        if (entry->has_value()) EXPECT_EQ((*entry)->bestScore, 4321);
        auto rank = tx.RankOf(kTournament, 4321, ids[0]);
        QUILL_TRY(rank);
        EXPECT_EQ(*rank, 1);
        return Status::Ok();
    });
    EXPECT_TRUE(s.ok()) << s.message();
}

// The reverse: a write transaction of the player's own account held open (its
// row locked, and on SQLite the one writer busy) holds up none of the answers
// that only read.
TEST_P(RankReadTest, ReadOnlyAnswersAreGivenWhileTheWriterHoldsTheAccount) {
    Player p = Login("held-writer");
    Reply first = Send(api::GetTournamentData(p.ctx), p);
    ASSERT_TRUE(first.Ok()) << first.text;
    const int id = first.body["tournament"]["tournamentId"].get<int>();
    // The link is made now, so that the same request later finds it and has nothing to write.
    Reply link = Send(api::GetShortLink(p.ctx), p);
    ASSERT_TRUE(link.Ok()) << link.text;
    // The only score saved in this test, which is why rank 1 is expected further down.
    ASSERT_TRUE(app->Store()
                    .Run([&](StoreTx& tx) {
                        return tx.SaveEntry({id, p.Id(), 1500, {{1500, 1}}, 1, 0, 0});
                    })
                    .ok());

    std::promise<void> inside, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread writer([&] {
        Status s = app->Store().Run([&](StoreTx& tx) -> Status {
            // LoadAccount takes the row for this transaction, where PeekAccount would only look at
            // it. The signal follows once the account is held.
            QUILL_TRY(tx.LoadAccount(p.Id()));
            inside.set_value();
            released.wait();
            return Status::Ok();
        });
        EXPECT_TRUE(s.ok()) << s.message();
    });
    inside.get_future().wait();
    // The order matters: the checks at the end find tournament data at the front and the short
    // link at the back.
    const std::vector<std::pair<const char*, api::ApiRequest>> reads = {
        {"tournament data", api::GetTournamentData(p.ctx)},
        {"world rank", api::GetWorldRank(p.ctx, id, 0)},
        {"friends rank", api::GetFriendsRank(p.ctx, id, 0)},
        {"inbox", api::GetInbox(p.ctx)},
        {"inbox count", api::GetInboxCount(p.ctx)},
        {"short link made before", api::GetShortLink(p.ctx)},
    };
    // The requests go out one after another on this thread, so the 20 seconds below cover all of
    // them together.
    auto answers = std::async(std::launch::async, [&] {
        std::vector<Reply> out;
        for (const auto& [name, request] : reads) out.push_back(Send(request, p));
        return out;
    });
    const bool answered = answers.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    release.set_value();
    writer.join();
    ASSERT_TRUE(answered) << "a read waited for the held writer";
    std::vector<Reply> got = answers.get();
    for (size_t i = 0; i < reads.size(); ++i) {
        EXPECT_TRUE(got[i].Ok()) << reads[i].first << ": " << got[i].text;
    }
    EXPECT_EQ(got[0].body["tournament"]["bestScore"], 1500);
    EXPECT_EQ(got[0].body["tournament"]["rank"], 1);
    // The same code as before shows that the stored link was returned and no new one was made.
    EXPECT_EQ(got.back().body["code"], link.body["code"]);
}

QUILL_ON_BOTH_BACKENDS(RankReadTest);

}  // namespace
}  // namespace quill::server::test
