// What the App leaves to its back end: the frame loop (a browser runs it from
// its own animation frames) and the facts only the platform knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/device/DeviceInfo.h"
#include "engine/log/Log.h"
#include "tests/TestFolder.h"

namespace {

// Runs the App's frames itself, a few at a time, as a page would.
class LoopingBackend : public engine::HeadlessBackend {
  public:
    LoopingBackend() : HeadlessBackend(1136, 640, false) {}
    void RunLoop(const std::function<bool()>& frame) override {
        ++loops;
        while (turns < maxTurns && frame()) ++turns;
    }
    bool DescribeDevice(engine::DeviceFacts& facts) const override {
        if (!describe) return false;
        facts.model = "Browser (Linux x86_64)";
        facts.language = "fr";
        facts.country = "CA";
        return true;
    }
    int loops = 0, turns = 0, maxTurns = 5;
    bool describe = true;
};

std::unique_ptr<engine::App> MakeApp(std::unique_ptr<LoopingBackend> backend,
                                     const std::string& folder) {
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = folder;
    return std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
}

TEST(BackendSeam, RunHandsTheFrameLoopToTheBackEndAndItsFramesRun) {
    auto backend = std::make_unique<LoopingBackend>();
    LoopingBackend* b = backend.get();
    auto app = MakeApp(std::move(backend), quilltest::TestFolder("quill-seam-loop"));
    ASSERT_TRUE(app->Ok());
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(b->loops, 1);
    EXPECT_EQ(b->turns, 5);
    EXPECT_EQ(app->GetWorld().GetClock().FrameCount(), 5u);

    // Once the game asks to quit, the next turn ends the loop without a frame.
    b->maxTurns = 100;
    app->Quit();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->GetWorld().GetClock().FrameCount(), 5u);
}

TEST(BackendSeam, TheBackEndsOwnDeviceFactsReplaceTheGuessedOnes) {
    struct Case {
        bool describe;
        const char* model;
        const char* language;
    };
    engine::DeviceInfo desktop(quilltest::TestFolder("quill-seam-desktop"));
    const Case cases[] = {{true, "Browser (Linux x86_64)", "fr"},
                          {false, desktop.Facts().model.c_str(), desktop.Facts().language.c_str()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.describe);
        auto backend = std::make_unique<LoopingBackend>();
        backend->describe = c.describe;
        auto app = MakeApp(std::move(backend), quilltest::TestFolder("quill-seam-facts"));
        ASSERT_TRUE(app->Ok());
        const engine::DeviceFacts& facts = app->Device().Facts();
        EXPECT_EQ(facts.model, c.model);
        EXPECT_EQ(facts.language, c.language);
        // What the back end does not know stays as found.
        EXPECT_EQ(facts.uniqueId.size(), 32u);
        EXPECT_EQ(facts.screenWidth, 1136);
    }
}

}  // namespace
