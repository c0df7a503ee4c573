// Whole rounds of the round rules per second: 6 cards in the room with the
// largest crowd, a casual player on the cards (as the simulator plays them),
// at 1, 2, 4 and every thread, each thread with its own core.
#include <benchmark/benchmark.h>

#include <thread>

#include "roundcore/Balance.h"
#include "roundcore/SimContent.h"

namespace {

const quill::SimContent& Content() {
    static const quill::SimContent content = [] {
        quill::SimContent c;
        std::string error;
        if (!quill::ReadSimContent(std::string(QUILL_BUILD_DIR) + "/assets/content/game.json", c,
                                   error))
            std::abort();
        return c;
    }();
    return content;
}

const quill::ThemeModel& Crowded() {
    const quill::ThemeModel* best = &Content().rooms.front();
    for (const auto& r : Content().rooms)
        if (r.playerMax > best->playerMax) best = &r;
    return *best;
}

void BM_WholeRounds(benchmark::State& state, quill::PlayerStyle style, int autoDaub) {
    const quill::ThemeModel& room = Crowded();
    quill::RoundCore core;
    quill::PlayerModel player(style);
    std::uint64_t i = static_cast<std::uint64_t>(state.thread_index()) << 32;
    for (auto _ : state) {
        auto r = quill::PlayOneRound(core, player, room, Content().newAccount, 6, autoDaub, 1, i++);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("room " + std::to_string(room.id) + ", " + std::to_string(room.playerMax) +
                   " opponents at most");
}

void Threads(benchmark::internal::Benchmark* b) {
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int t : {1, 2, 4})
        if (t < all) b->Threads(t);
    b->Threads(all);
    b->UseRealTime();
}

BENCHMARK_CAPTURE(BM_WholeRounds, casual, quill::PlayerStyle::Casual(), 0)->Apply(Threads);
BENCHMARK_CAPTURE(BM_WholeRounds, perfect, quill::PlayerStyle::Perfect(), 0)->Apply(Threads);
BENCHMARK_CAPTURE(BM_WholeRounds, auto_daub, quill::PlayerStyle::Perfect(), 6)->Apply(Threads);

}  // namespace

BENCHMARK_MAIN();
