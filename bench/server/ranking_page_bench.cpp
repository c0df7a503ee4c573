// The storage's time for one world ranking page (count plus 50 rows, as the
// getWorldRank endpoint asks) with 1,000,000 ranked players (QUILL_BENCH_PLAYERS
// to change), at the top, the middle and the end of the ranking, and for one
// player's own rank there. SQLite here; with QUILL_TEST_PG_URL set,
// PostgreSQL in a throwaway schema too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "server/store/Records.h"
#include "server/store/Storage.h"

namespace {

using namespace quill::server;

// Fills a storage with ranked accounts and times two reads on it: a page with its count, and the
// rank of one account. Sqlite() and Postgres() each seed their storage on first use and keep it
// for later benchmarks, so the slow filling happens once per back end and outside the timed loops.
// ScoreOf() ties writing and reading together: Seeded() stores its scores, and OwnRank() computes
// the same score again instead of looking it up.
const int PLAYERS = [] {
    const char* n = std::getenv("QUILL_BENCH_PLAYERS");
    return n ? std::atoi(n) : 1000000;
}();
constexpr int TOURNAMENT = 1;

int64_t ScoreOf(int i);

std::unique_ptr<Storage> Seeded(const std::string& url, const std::string& schema) {
    auto opened = OpenStorage(url, schema, 4);
    if (!opened.ok()) return nullptr;
    std::unique_ptr<Storage> store = std::move(*opened);
    // Each batch of 5,000 accounts is one Run() call, 200 calls for 1,000,000 players. std::min
    // below cuts the last batch short when the number is not a multiple of 5,000.
    for (int from = 0; from < PLAYERS; from += 5000) {
        Status s = store->Run([&](StoreTx& tx) -> Status {
            for (int i = from; i < std::min(from + 5000, PLAYERS); ++i) {
                AccountRow a;
                a.deviceId = "bench-" + std::to_string(i);
                a.name = "Player " + std::to_string(i);
                // Accounts are created in the order of i, which OwnRank() relies on when it takes
                // i + 1 as the id.
                auto id = tx.CreateAccount(a);
                if (!id.ok()) return id.status();
                const int64_t score = ScoreOf(i);
                QUILL_TRY(tx.SaveEntry({TOURNAMENT, **id, score, {{score, 2}}, 1, 0, 0}));
            }
            return Status::Ok();
        });
        // One failed batch gives up the whole storage, and the benchmarks then report "no storage"
        // rather than timing a partly filled ranking.
        if (!s.ok()) return nullptr;
    }
    return store;
}

void Page(benchmark::State& state, Storage* store) {
    if (!store) {
        state.SkipWithError("no storage");
        return;
    }
    // With 1,000,000 players, 50 percent starts at row 499,975 and 100 percent at 999,950, which
    // leaves exactly the last 50 rows.
    const int64_t begin = state.range(0) * (PLAYERS - 50) / 100;
    for (auto _ : state) {
        Status s = store->Read([&](StoreTx& tx) -> Status {
            auto count = tx.CountRanked(TOURNAMENT, false);
            QUILL_TRY(count);
            auto rows = tx.RankPage(TOURNAMENT, false, begin, 50);
            QUILL_TRY(rows);
            benchmark::DoNotOptimize(rows->size());
            return Status::Ok();
        });
        if (!s.ok()) state.SkipWithError("read failed");
    }
}

int64_t ScoreOf(int i) {
    // Spreads scores over 1,000 to 900,999 out of creation order: i = 1 gives 8,919 and i = 200
    // gives 684,800. 7919 shares no factor with 900,000, so scores repeat only after 900,000
    // players. The cast matters, because the product passes the 32-bit range for large i.
    return 1000 + (int64_t(i) * 7919) % 900000;
}

// The own rank of the player at the given percent of the accounts created.
void OwnRank(benchmark::State& state, Storage* store) {
    if (!store) {
        state.SkipWithError("no storage");
        return;
    }
    const int i = static_cast<int>(state.range(0) * (PLAYERS - 1) / 100);
    const int64_t id = i + 1;  // ids are handed out from 1
    for (auto _ : state) {
        Status s = store->Read([&](StoreTx& tx) -> Status {
            auto rank = tx.RankOf(TOURNAMENT, ScoreOf(i), id);
            QUILL_TRY(rank);
            benchmark::DoNotOptimize(*rank);
            return Status::Ok();
        });
        if (!s.ok()) state.SkipWithError("read failed");
    }
}

Storage* Sqlite() {
    // Shared by the page and own-rank benchmarks at all their arguments. A failed seeding is kept
    // as null and not tried again.
    static std::unique_ptr<Storage> store = [] {
        const auto dir = std::filesystem::temp_directory_path() / "quill-ranking-page-bench";
        // Clears what an earlier run left, so the ids start from 1 in a new database.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return Seeded("sqlite:" + (dir / "bench.db").string(), "");
    }();
    return store.get();
}

Storage* Postgres() {
    static std::unique_ptr<Storage> store = [] {
        const char* url = std::getenv("QUILL_TEST_PG_URL");
        // The process id in the schema name keeps runs at the same time on one server apart.
        return url ? Seeded(url, "bench_ranking_" + std::to_string(::getpid())) : nullptr;
    }();
    return store.get();
}

void BM_RankPageSqlite(benchmark::State& state) {
    Page(state, Sqlite());
}
void BM_RankPagePostgres(benchmark::State& state) {
    // Checked before Postgres() is called, so an unset variable is reported by name and not as "no
    // storage".
    if (!std::getenv("QUILL_TEST_PG_URL")) {
        state.SkipWithError("QUILL_TEST_PG_URL not set");
        return;
    }
    Page(state, Postgres());
}
void BM_OwnRankSqlite(benchmark::State& state) {
    OwnRank(state, Sqlite());
}
void BM_OwnRankPostgres(benchmark::State& state) {
    if (!std::getenv("QUILL_TEST_PG_URL")) {
        state.SkipWithError("QUILL_TEST_PG_URL not set");
        return;
    }
    OwnRank(state, Postgres());
}
// Arguments: percent of the ranking (100: the last page).
BENCHMARK(BM_RankPageSqlite)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RankPagePostgres)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnRankSqlite)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OwnRankPostgres)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
