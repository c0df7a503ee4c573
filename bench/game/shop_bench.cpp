// How long the shop takes to open with every tab built, and a frame of the
// shop with thirty bubbles floating.
#include <benchmark/benchmark.h>

#include "engine/node/World.h"
#include "game/net/GameData.h"
#include "game/shop/ShopPopup.h"
#include "game/ui/TarnPopup.h"

namespace {

using namespace quill;

// Times the shop popup in a bare World, with no App or back end. Frame() advances the world by one
// fixed tick in the order the phases need: the clock first, then updates, tweens, routines and
// late updates, and last the freeing of destroyed nodes. Both benchmarks call Products() before
// opening a shop, since the products are read from the shared GameData.
void Frame(engine::World& w) {
    w.BeginFrame(engine::TICKS_PER_FRAME);
    w.RunPreUpdate();
    w.UpdateTree();
    w.StepTweens();
    w.RunRoutines();
    w.LateUpdateTree();
    w.RunEndOfFrame();
    w.FreeDestroyed();
}

void Products() {
    auto& list = GameData::Instance().shopProducts;
    list.clear();
    const ShopProductType types[] = {ShopProductType::Coin, ShopProductType::Ticket,
                                     ShopProductType::Key, ShopProductType::Power};
    // Makes 18 products: four each of coin, ticket and key, and six of power. Odd i is paid in
    // coins, so "bench.3.5" is a coin purchase priced 600.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < (t == 3 ? 6 : 4); ++i)
            list.push_back({"bench." + std::to_string(t) + "." + std::to_string(i), types[t],
                            i % 2 ? PaymentMethod::Coin : PaymentMethod::Cash, 100.0f * (i + 1), 0,
                            10 * (i + 1)});
}

void BM_OpenShopWithAllTabs(benchmark::State& state) {
    engine::World world;
    Products();
    for (auto _ : state) {
        ShopPopup* shop = ShopPopup::Open(world.SceneLayer(), ShopPopup::Tab::Coin);
        Frame(world);
        benchmark::DoNotOptimize(shop);
        state.PauseTiming();
        // The popup is destroyed off the clock, and the extra frame lets FreeDestroyed() release
        // it, so each iteration opens a shop in an emptied layer.
        if (shop) shop->GetNode().Destroy();
        Frame(world);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenShopWithAllTabs)->Unit(benchmark::kMicrosecond);

void BM_FrameWithThirtyBubbles(benchmark::State& state) {
    engine::World world;
    Products();
    ShopPopup* shop = ShopPopup::Open(world.SceneLayer(), ShopPopup::Tab::Power);
    Frame(world);
    std::vector<ShopBubble*> bubbles;
    for (int i = 0; i < 30; ++i) {
        // The second argument cycles through 1 to 6 while the third runs from 1 to 30, so each
        // bubble has its own.
        ShopBubble* b = ShopBubble::Create(*shop, i % 6 + 1, i + 1, ShopPopup::CounterPosition(1));
        // Floating for the whole run.
        if (b) b->floatingTime = 1e9f;
        bubbles.push_back(b);
    }
    for (auto _ : state) Frame(world);
    state.counters["bubbles"] = static_cast<double>(shop->Bubbles()->Count());
}
BENCHMARK(BM_FrameWithThirtyBubbles)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
