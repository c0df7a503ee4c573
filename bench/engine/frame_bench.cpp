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

// Builds two synthetic screens and times App::RunFrame() on them. BusyApp() and RoundApp() fill
// the scene layer, run one frame so that first-use work stays out of the timings, and hand the App
// to a benchmark that does nothing but run further frames. Blink() is the step routine of the
// first screen: it flips a node between alpha 1 and 0.4 after each wait, so the routines keep
// changing what is drawn. The pixels flag of BusyApp() separates the cost of updating from the
// cost of drawing.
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
    auto app = std::make_unique<App>(
        o, std::make_unique<HeadlessBackend>(o.width, o.height, pixels), QUILL_BUILD_DIR "/assets");
    Node& root = app->GetWorld().SceneLayer();
    int tweens = 0, routines = 0;
    for (int i = 0; i < 1000; ++i) {
        // The nodes form a grid of 40 columns and 25 rows centred on the origin: x runs from -546
        // to 546 and y from -300 to 300.
        Node* n = root.CreateChild("n" + std::to_string(i));
        n->SetPosition(
            {static_cast<float>(i % 40) * 28 - 546, static_cast<float>(i / 40) * 25 - 300});
        n->SetSize({26, 22});
        // Of the 1,000 nodes, 200 take this branch, 50 become labels (i = 1, 21, 41 ...) and the
        // other 750 become flat panels.
        if (i % 5 == 0) {
            auto* img = n->AddComponent<Image>();
            img->SetPicture("engine/showcase_sun");
        } else if (i % 20 == 1) {
            n->SetSize({80, 22});
            auto* t = n->AddComponent<Text>();
            t->SetFontSize(14);
            t->SetText("Label " + std::to_string(i));
        } else {
            // The largest offset, 999 * 37, changes just the green and blue bytes, so neighbouring
            // panels get different colours without a carry into red.
            n->SetColor(Color::Rgb(0x204080 + i * 37));
            n->AddComponent<Image>();
        }
        // The cap is reached at i = 897, so the last hundred or so nodes have no tween. Durations
        // vary from 0.5 to 1.1, which keeps the tweens from all turning round in the same frame.
        if (tweens < 300 && i % 3 == 0) {
            DoScale(*n, 1.2f, 0.5 + (i % 7) * 0.1)->SetLoops(-1, LoopType::Yoyo);
            ++tweens;
        }
        // i % 5 == 1 holds for exactly 200 of the 1,000 nodes, and these include all the labels.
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
    // kIsRate divides the iteration count by the measured time, so 10 ms a frame shows as 100 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameOffscreen)->Unit(benchmark::kMillisecond);

void BM_FrameHeadless(benchmark::State& state) {
    auto app = BusyApp(false);
    for (auto _ : state) app->RunFrame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameHeadless)->Unit(benchmark::kMicrosecond);

// Six cards of 25 cells (picture, number label, hidden daub mark), a board of
// 75 numbers and a few running tweens: the round screen at its busiest.
std::unique_ptr<App> RoundApp() {
    AppOptions o;
    o.headless = true;
    o.dataDir = "/tmp/quill-bench-data";
    auto app = std::make_unique<App>(o, std::make_unique<HeadlessBackend>(o.width, o.height, true),
                                     QUILL_BUILD_DIR "/assets");
    Node& root = app->GetWorld().SceneLayer();
    for (int card = 0; card < 6; ++card) {
        Node* c = root.CreateChild("card");
        // Three cards a row at x = -300, 0 and 300, with cards 0 to 2 above and 3 to 5 below.
        c->SetPosition({static_cast<float>(card % 3) * 300 - 300, card < 3 ? 120.f : -160.f});
        c->SetSize({260, 260});
        c->AddComponent<Image>()->SetPicture("engine/showcase_card");
        for (int cell = 0; cell < 25; ++cell) {
            Node* n = c->CreateChild("cell");
            // Cells run down the columns: cell 7 is column 1, row 2, at (-50, 0) within its card.
            n->SetPosition(
                {static_cast<float>(cell / 5) * 50 - 100, 100 - static_cast<float>(cell % 5) * 50});
            n->SetSize({46, 46});
            n->SetColor(Color::Rgb(0xf5f0ff));
            n->AddComponent<Image>();
            Node* label = n->CreateChild("number");
            label->SetSize({46, 46});
            label->SetColor(Color::Black());
            auto* t = label->AddComponent<Text>();
            t->SetFontSize(20);
            t->SetText(std::to_string(cell * 3 + card + 1));
            Node* daub = n->CreateChild("daub");
            daub->SetSize({40, 40});
            daub->AddComponent<Image>()->SetPicture("engine/showcase_sun");
            // Cells 0, 4 ... 24 show their mark: 7 a card, 42 in all.
            daub->SetActive(cell % 4 == 0);
        }
        DoScale(*c, 1.02f, 0.7)->SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 75; ++i) {
        Node* n = root.CreateChild("board");
        n->SetPosition(
            {static_cast<float>(i % 15) * 30 - 210, 290 - static_cast<float>(i / 15) * 22});
        n->SetSize({28, 20});
        auto* t = n->AddComponent<Text>();
        t->SetFontSize(14);
        t->SetText(std::to_string(i + 1));
    }
    app->RunFrame();
    return app;
}

void BM_RoundScreenOffscreen(benchmark::State& state) {
    auto app = RoundApp();
    for (auto _ : state) app->RunFrame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoundScreenOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
