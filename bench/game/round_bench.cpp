// How fast the round's rules and a whole headless round run.
#include <benchmark/benchmark.h>

#include <memory>

#include "common/util/Random.h"
#include "engine/app/App.h"
#include "engine/node/FramePacing.h"
#include "engine/node/World.h"
#include "game/net/GameData.h"
#include "game/round/CardBoard.h"
#include "game/round/GameScene.h"
#include "game/round/PlayerBoard.h"
#include "game/round/autoplay/BotRound.h"

namespace {

using namespace quill;

ThemeModel BenchRoom() {
    ThemeModel t;
    t.id = 10020;
    t.daubExp = 5;
    t.bingoTicket = 10;
    t.bingoCoin = 100;
    t.winMultiplier = {3, 2, 1.5f};
    // Five rows, five columns, two diagonals, four corners.
    for (int r = 0; r < 5; ++r) t.winPatterns.push_back({r, 5 + r, 10 + r, 15 + r, 20 + r});
    for (int c = 0; c < 5; ++c)
        t.winPatterns.push_back({5 * c, 5 * c + 1, 5 * c + 2, 5 * c + 3, 5 * c + 4});
    t.winPatterns.push_back({0, 6, 12, 18, 24});
    t.winPatterns.push_back({4, 8, 12, 16, 20});
    t.winPatterns.push_back({0, 4, 20, 24});
    t.playerMin = t.playerMax = 30;
    t.playerPower = 4;
    t.playerFree = 300;
    t.playerInstant = 50;
    t.playerMiss = 200;
    return t;
}

// One frame as the headless app runs it. skipIdle: the clock jumps to the
// next frame with work, as HeadlessBackend::SetSkipIdleFrames does.
void Frame(engine::World& w, bool skipIdle = false) {
    engine::Ticks due = engine::TICKS_PER_FRAME;
    if (skipIdle) due = engine::NextFrameIn(w.TimeFacts(), engine::Pace::Headless);
    w.BeginFrame(due);
    w.RunPreUpdate();
    w.UpdateTree();
    w.StepTweens();
    w.RunRoutines();
    w.LateUpdateTree();
    w.RunEndOfFrame();
    w.FreeDestroyed();
}

// The claim check of one card with 40 numbers called and half its cells daubed.
void BM_CheckBingo(benchmark::State& state) {
    Random::Seed(1);
    GameData data;
    data.currentTheme = BenchRoom();
    CardBoard board(data);
    board.Deal();
    for (int n = 1; n <= 40; ++n) data.calledNumbers.push_back(n);
    for (int i = 0; i < CARD_CELL_COUNT; i += 2) board.OnClick(i);
    for (auto _ : state) benchmark::DoNotOptimize(board.CheckBingo());
}
BENCHMARK(BM_CheckBingo);

// One opponent's reaction to a call, after its wait.
void BM_OpponentReaction(benchmark::State& state) {
    Random::Seed(2);
    const ThemeModel room = BenchRoom();
    PlayerBoard p;
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.React(n % 75 + 1, room));
        ++n;
    }
}
BENCHMARK(BM_OpponentReaction);

// A whole round in a headless world: 1 or 6 cards (all auto-daub), 30
// opponents, called until the places run out or the numbers do; frame by
// frame (skip 0) or skipping idle frames (skip 1).
void BM_HeadlessRound(benchmark::State& state) {
    const bool skipIdle = state.range(1) != 0;
    GameData::SetPreferenceStore(nullptr);
    std::int64_t frames = 0;
    for (auto _ : state) {
        GameData::Destroy();
        Random::Seed(static_cast<std::uint64_t>(frames + 7));
        GameData& data = GameData::Instance();
        data.currentTheme = BenchRoom();
        data.cardCount = static_cast<int>(state.range(0));
        data.autoDaubCount = data.cardCount;
        engine::World world;
        auto* scene = world.SceneLayer().CreateChild("Scene_Game")->AddComponent<GameScene>();
        Frame(world);
        while (!scene->IsGameFinish()) {
            Frame(world, skipIdle);
            ++frames;
        }
    }
    state.counters["frames/round"] =
        benchmark::Counter(static_cast<double>(frames) / state.iterations());
}
BENCHMARK(BM_HeadlessRound)
    ->ArgsProduct({{1, 6}, {0, 1}})
    ->ArgNames({"cards", "skip"})
    ->Unit(benchmark::kMillisecond);

// The heaviest shipped round: six manual cards in the room with the most
// opponents (10160, all 55 of them), played by the round bot.
autoplay::BotRoundSetup HeavyRound(bool pixels, std::uint64_t seed) {
    autoplay::BotRoundSetup s;
    s.assetsRoot = QUILL_BUILD_DIR "/assets";
    s.roomId = 10160;
    s.cards = 6;
    s.maxOpponents = true;
    s.pixels = pixels;
    s.seed = seed;
    return s;
}

// One frame of that round after its calls began (a round that ends is
// replaced, off the clock, by the next seed). pixels=0: update only (the
// headless back end without pixels, draws are only counted); pixels=1:
// update plus the offscreen software render.
void BM_RoundFrame(benchmark::State& state) {
    const bool pixels = state.range(0) != 0;
    std::uint64_t seed = 1;
    auto start = [&] {
        auto r = std::make_unique<autoplay::BotRound>(HeavyRound(pixels, seed++));
        while (r->Now() < 20) r->Frame();
        return r;
    };
    std::unique_ptr<autoplay::BotRound> round = start();
    if (!round->Ok()) {
        state.SkipWithError(round->Error().c_str());
        return;
    }
    for (auto _ : state) {
        round->Frame();
        if (round->Scene().IsGameFinish()) {
            state.PauseTiming();
            round.reset();
            round = start();
            state.ResumeTiming();
        }
    }
    state.counters["rounds"] = static_cast<double>(seed - 1);
}
BENCHMARK(BM_RoundFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole round under the virtual clock, played by the bot to its reward
// popup: 1, 4 or 6 manual cards in the heaviest room, no pixels; frame by
// frame or skipping idle frames.
void BM_BotRound(benchmark::State& state) {
    std::uint64_t seed = 100;
    double frames = 0;
    for (auto _ : state) {
        autoplay::BotRoundSetup s = HeavyRound(false, seed++);
        s.cards = static_cast<int>(state.range(0));
        s.skipIdleFrames = state.range(1) != 0;
        autoplay::BotRound round(s);
        if (!round.Ok() || !round.PlayToEnd()) {
            state.SkipWithError("the bot round did not finish");
            return;
        }
        frames += static_cast<double>(round.GetApp().GetWorld().GetClock().FrameCount());
    }
    state.counters["frames/round"] =
        benchmark::Counter(frames / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BotRound)
    ->ArgsProduct({{1, 4, 6}, {0, 1}})
    ->ArgNames({"cards", "skip"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
