// One frame of a busy screen: 1,000 nodes (pictures, flat panels, labels),
// 300 running tweens and 200 step routines. Measured with the offscreen
// software renderer and headless without drawing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

Routine Blink(Node* n) {
    for (;;) {
        co_await WaitSeconds(0.1);
        n->SetAlpha(n->Alpha() > 0.5f ? 0.4f : 1.f);
    }
}

std::unique_ptr<App> BusyApp(bool pixels) {
    AppOptions o;
    o.headless = true;
    o.dataDir = "/tmp/quill-bench-data";
    auto app = std::make_unique<App>(o, std::make_unique<HeadlessBackend>(o.width, o.height, pixels),
                                     QUILL_BUILD_DIR "/assets");
    Node& root = app->GetWorld().SceneLayer();
    int tweens = 0, routines = 0;
    for (int i = 0; i < 1000; ++i) {
        Node* n = root.CreateChild("n" + std::to_string(i));
        n->SetPosition({static_cast<float>(i % 40) * 28 - 546, static_cast<float>(i / 40) * 25 - 300});
        n->SetSize({26, 22});
        if (i % 5 == 0) {
            auto* img = n->AddComponent<Image>();
            img->SetPicture("engine/showcase_sun");
        } else if (i % 20 == 1) {
            n->SetSize({80, 22});
            auto* t = n->AddComponent<Text>();
            t->SetFontSize(14);
            t->SetText("Label " + std::to_string(i));
        } else {
            n->SetColor(Color::Rgb(0x204080 + i * 37));
            n->AddComponent<Image>();
        }
        if (tweens < 300 && i % 3 == 0) {
            DoScale(*n, 1.2f, 0.5 + (i % 7) * 0.1)->SetLoops(-1, LoopType::Yoyo);
            ++tweens;
        }
        if (routines < 200 && i % 5 == 1) {
            n->StartRoutine(Blink(n));
            ++routines;
        }
    }
    app->RunFrame();  // first frame rasterises labels and uploads textures
    return app;
}

void BM_FrameOffscreen(benchmark::State& state) {
    auto app = BusyApp(true);
    for (auto _ : state) app->RunFrame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOffscreen)->Unit(benchmark::kMillisecond);

void BM_FrameHeadless(benchmark::State& state) {
    auto app = BusyApp(false);
    for (auto _ : state) app->RunFrame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
