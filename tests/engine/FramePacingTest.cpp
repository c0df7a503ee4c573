// Frames that show nothing new are not presented, and the loop sleeps (or,
// headless, jumps) until the next frame has work.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/FramePacing.h"
#include "engine/render/NullRenderer.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/TestFolder.h"

namespace {

using namespace engine;

// A window stand-in: draws nothing, counts the frames it was asked to show
// and keeps the last due time the app gave it.
class CountingBackend : public Backend {
  public:
    Renderer& GetRenderer() override { return _renderer; }
    // Hands over the waiting events in the order they were queued and leaves the queue empty, so
    // an event is delivered once.
    void PollEvents(std::vector<InputEvent>& out) override {
        while (!queue.empty()) {
            out.push_back(queue.front());
            queue.pop_front();
        }
    }
    // Reports one frame of elapsed time at once, without sleeping. The due time is only recorded,
    // so a test can run 40 frames without waiting for them and still see what the app asked for.
    Ticks BeginFrame() override { return TICKS_PER_FRAME; }
    void SetNextFrameDue(Ticks afterStart) override { due = afterStart; }
    void EndFrame() override { ++presents; }
    bool DrawsFrames() const override { return true; }
    bool HasWindow() const override { return true; }
    // Reading the flag clears it. If it stayed set, the redraw case would ask for a new present on
    // each later frame instead of one.
    bool TakeRedraw() override { return std::exchange(redraw, false); }

    int presents = 0;
    Ticks due = 0;
    bool redraw = false;
    std::deque<InputEvent> queue;

  private:
    NullRenderer _renderer{{1136, 640}};
};

// An App with a small motionless scene: an image, a text and a button. The scene builder captures
// this and fills in the node pointers, so a Screen must stay where it was constructed.
struct Screen {
    std::unique_ptr<App> app;
    CountingBackend* backend = nullptr;
    Node* box = nullptr;
    Node* label = nullptr;
    Node* button = nullptr;

    Screen() {
        AppOptions o;
        o.dataDir = quilltest::TestFolder("quill-frame-pacing").string();
        auto b = std::make_unique<CountingBackend>();
        // Taken before the move below, since the App owns the back end from then on. The pointer
        // is good only while app lives.
        backend = b.get();
        app = std::make_unique<App>(o, std::move(b), QUILL_BUILD_DIR "/assets");
        app->Scenes().Register("Still", [this](Node& root) {
            box = root.CreateChild("Box");
            box->SetSize({100, 100});
            box->AddComponent<Image>();
            label = root.CreateChild("Label");
            label->SetSize({300, 60});
            label->SetPosition({0, 200});
            label->AddComponent<Text>()->SetText("Quiet");
            button = root.CreateChild("Button");
            button->SetSize({200, 80});
            button->SetPosition({300, -200});
            button->AddComponent<Image>();
            button->AddComponent<Button>();
        });
        app->Scenes().Register("Other", [](Node& root) { root.CreateChild("Empty"); });
        app->Scenes().LoadScene("Still");
        // These frames get the scene built, the node pointers set and the first picture shown
        // before a test starts counting.
        Run(3);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) app->RunFrame();
    }
    // Queues a press without a release, so the pointer stays down for the frames that follow.
    // Events carry window pixels, hence the conversion from the world point.
    void Press(Vec2 world) {
        backend->queue.push_back(InputEvent::PointerDown(app->WorldToScreen().Apply(world)));
    }
};

// One edit to a settled Screen, with the fewest and the most presents it may cause.
struct Change {
    const char* name;
    std::function<void(Screen&)> make;
    int minPresents, maxPresents;  // over the 40 frames that follow
};

TEST(FramePresents, OnlyFramesThatShowSomethingNewArePresented) {
    const Change changes[] = {
        {"nothing", [](Screen&) {}, 0, 0},
        {"move",
         [](Screen& s) {
             s.box->SetPosition({40, 0});
         },
         1, 1},
        {"hide", [](Screen& s) { s.box->SetActive(false); }, 1, 1},
        {"colour",
         [](Screen& s) {
             s.box->SetColor({1, 0, 0, 1});
         },
         1, 1},
        {"text", [](Screen& s) { s.label->GetComponent<Text>()->SetText("Quite"); }, 1, 1},
        {"scene", [](Screen& s) { s.app->Scenes().LoadScene("Other"); }, 1, 1},
        // Half a second of motion: every one of its frames, then nothing.
        {"tween",
         [](Screen& s) {
             // 0.5 s is 30 frames at 60 a second. The bounds leave one frame either way for how
             // the first and last steps fall.
             DoMove(*s.box, {200, 0}, 0.5);
         },
         29, 31},
        // The pressed tint shows, and stays while the pointer is down.
        {"press",
         [](Screen& s) {
             s.Press({300, -200});
         },
         1, 2},
        // Input that changes no look (a press on empty ground) shows nothing new.
        {"press elsewhere",
         [](Screen& s) {
             // No node lies here: the button covers x from 200 to 400 and y from -240 to -160, and
             // the box and the label are further up.
             s.Press({-400, -250});
         },
         0, 0},
        // The window lost its pixels: the same frame is shown again, once.
        {"redraw", [](Screen& s) { s.backend->redraw = true; }, 1, 1},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // A fresh Screen for each case, so that a moved box or a held pointer cannot affect the
        // next one.
        Screen s;
        EXPECT_GE(s.backend->presents, 1) << "the first frame is shown";
        // Drops the start-up presents, so that only those caused by the change are counted.
        s.backend->presents = 0;
        c.make(s);
        s.Run(40);
        EXPECT_GE(s.backend->presents, c.minPresents);
        EXPECT_LE(s.backend->presents, c.maxPresents);
    }
}

TEST(FramePresents, ScreenshotsDrawWhateverTheRecorderHolds) {
    Screen s;
    s.app->Draw();  // drawn straight onto the surface, outside the frame
    s.backend->presents = 0;
    // Nothing in the scene has changed, so the one present expected here can come only from the
    // Draw call above.
    s.Run(1);
    EXPECT_EQ(s.backend->presents, 1) << "the surface no longer holds the last frame shown";
}

// Draws the same moment twice, once through RunFrame and once through a direct Draw, and compares
// the two images byte for byte.
TEST(FramePresents, AReplayedFrameHasTheSamePixelsAsOneDrawnStraight) {
    AppOptions o;
    o.headless = true;
    o.dataDir = quilltest::TestFolder("quill-frame-replay").string();
    App app(o, std::make_unique<HeadlessBackend>(o.width, o.height, true),
            QUILL_BUILD_DIR "/assets");
    Node& root = app.GetWorld().SceneLayer();
    Node* box = root.CreateChild("Box");
    box->SetSize({300, 200});
    box->SetColor({0.2f, 0.6f, 0.9f, 1});
    box->AddComponent<Image>();
    Node* label = root.CreateChild("Label");
    label->SetSize({400, 80});
    label->SetPosition({0, 200});
    label->AddComponent<Text>()->SetText("Replayed");
    // The turn lasts 12 frames and only 6 are run, so the comparison happens while the box is
    // still rotating, not at a simple upright angle.
    DoRotateBy(*box, 90, 0.2);
    for (int i = 0; i < 6; ++i) app.RunFrame();
    const PixelImage replayed = app.GetBackend().GetRenderer().ReadPixels();
    // No frame runs between the two reads, so both images must show the same step of the rotation.
    app.Draw();
    const PixelImage straight = app.GetBackend().GetRenderer().ReadPixels();
    ASSERT_GT(replayed.width, 0);
    EXPECT_TRUE(replayed.rgba == straight.rgba);
    std::size_t lit = 0;
    // Two blank images would compare equal as well, so this counts the pixels with some red in
    // them. Steps of 4 visit the red byte of each RGBA pixel.
    for (std::size_t i = 0; i < replayed.rgba.size(); i += 4) lit += replayed.rgba[i] > 0;
    EXPECT_GT(lit, 1000u) << "something was drawn";
}

// One edit to a settled Screen and the wait the app should ask its back end for after the next
// frame.
struct DueCase {
    const char* name;
    std::function<void(Screen&)> make;
    Ticks due;
};

TEST(FramePresents, TheAppAsksForTheNextFrameWhenItHasWork) {
    // The timer case shows that the wait is measured from the frame that has just run: 0.08 s is
    // 4800 ticks, the frame after CallLater uses 1000 of them, and 3800 are left. The tweens last
    // 5 s or loop for ever, so they are still running when the due time is read.
    const DueCase cases[] = {
        {"still", [](Screen&) {}, IDLE_FRAME_TICKS},
        {"tween",
         [](Screen& s) {
             DoMove(*s.box, {200, 0}, 5);
         },
         TICKS_PER_FRAME},
        {"ambient loop", [](Screen& s) { DoRotateBy(*s.box, 360, 5)->SetLoops(-1); },
         AMBIENT_FRAME_TICKS},
        {"timer soon",
         [](Screen& s) { s.app->GetWorld().GetScheduler().CallLater(TimeKind::Real, 0.08, [] {}); },
         Clock::SecondsToTicks(0.08) - TICKS_PER_FRAME},
        {"input",
         [](Screen& s) {
             s.Press({-400, -250});
         },
         TICKS_PER_FRAME},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.Run(40);  // the input of the start-up frames is long past
        c.make(s);
        // One frame is enough, because the app passes on a new due time as part of running it.
        // More frames would use up the timer's wait and change the expected number.
        s.Run(1);
        EXPECT_EQ(s.backend->due, c.due);
    }
}

// One set of facts about a frame, the kind of pacing, and the ticks until the next frame.
struct PaceCase {
    const char* name;
    FrameFacts facts;
    Pace pace;
    Ticks expected;
};

// Starts from default facts, which describe a still screen with nothing pending, and lets the
// caller change only the fields its case is about.
FrameFacts Facts(std::function<void(FrameFacts&)> set) {
    FrameFacts f;
    set(f);
    return f;
}

// Calls NextFrameIn directly with made-up facts, so the rules can be checked without an app. A
// window runs at full rate for input and motion, and more slowly for ambient loops. Headless,
// where nobody watches, those do not hold the loop back, and only timers, routines and other
// pending work shorten the jump.
TEST(NextFrameIn, MotionKeepsFullRateAmbienceSlowsStillnessSleeps) {
    constexpr Ticks F = TICKS_PER_FRAME;
    // Two roundings to keep in mind: a window waits for a timer to the tick, so 2500 stays 2500,
    // while headless goes up to whole frames, so 2500 becomes 3000. A timer that is already due
    // still gives one full frame, not a wait of zero.
    const PaceCase cases[] = {
        {"still", {}, Pace::Window, IDLE_FRAME_TICKS},
        {"still headless", {}, Pace::Headless, HEADLESS_MAX_JUMP_TICKS},
        {"input", Facts([](FrameFacts& f) { f.input = true; }), Pace::Window, F},
        {"input a moment ago", Facts([](FrameFacts& f) { f.sinceInput = 0.2; }), Pace::Window, F},
        {"input long ago", Facts([](FrameFacts& f) { f.sinceInput = 3; }), Pace::Window,
         IDLE_FRAME_TICKS},
        {"headless ignores old input", Facts([](FrameFacts& f) { f.sinceInput = 0.2; }),
         Pace::Headless, HEADLESS_MAX_JUMP_TICKS},
        {"tween", Facts([](FrameFacts& f) { f.tweens = 1; }), Pace::Window, F},
        // Headless, a tween that calls back is waited for like a timer.
        {"tween headless", Facts([](FrameFacts& f) {
             // In a window these two tweens would mean a frame each 1000 ticks. Headless, only the
             // time until the callback counts, which gives 7 frames.
             f.tweens = 2;
             f.untilDue = 7 * F;
         }),
         Pace::Headless, 7 * F},
        {"looks tween", Facts([](FrameFacts& f) { f.lookTweens = 1; }), Pace::Window, F},
        {"looks tween headless", Facts([](FrameFacts& f) { f.lookTweens = 1; }), Pace::Headless,
         HEADLESS_MAX_JUMP_TICKS},
        {"ambient only", Facts([](FrameFacts& f) { f.ambientTweens = 3; }), Pace::Window,
         AMBIENT_FRAME_TICKS},
        {"ambient headless", Facts([](FrameFacts& f) { f.ambientTweens = 3; }), Pace::Headless,
         HEADLESS_MAX_JUMP_TICKS},
        {"something else moved", Facts([](FrameFacts& f) { f.presented = true; }), Pace::Window,
         AMBIENT_FRAME_TICKS},
        {"next-frame routine", Facts([](FrameFacts& f) { f.routinesNextFrame = true; }),
         Pace::Headless, F},
        {"routine ran", Facts([](FrameFacts& f) { f.worked = true; }), Pace::Headless, F},
        {"scene switch", Facts([](FrameFacts& f) { f.scenePending = true; }), Pace::Window, F},
        {"timer before the idle wake", Facts([](FrameFacts& f) { f.untilDue = 2500; }),
         Pace::Window, 2500},
        {"timer after it", Facts([](FrameFacts& f) { f.untilDue = 9000; }), Pace::Window,
         IDLE_FRAME_TICKS},
        {"timer within the ambient wait", Facts([](FrameFacts& f) {
             // The earlier of the two wins: the timer is due at 1200 ticks, before the next
             // ambient frame would come.
             f.ambientTweens = 1;
             f.untilDue = 1200;
         }),
         Pace::Window, 1200},
        {"timer due already", Facts([](FrameFacts& f) { f.untilDue = 0; }), Pace::Window, F},
        // Headless: whole frames, rounded up, so the timer fires on its frame.
        {"headless timer", Facts([](FrameFacts& f) { f.untilDue = 2500; }), Pace::Headless, 3 * F},
        {"headless timer on a frame", Facts([](FrameFacts& f) { f.untilDue = 4 * F; }),
         Pace::Headless, 4 * F},
        {"headless timer far", Facts([](FrameFacts& f) { f.untilDue = 10 * TICKS_PER_SECOND; }),
         Pace::Headless, HEADLESS_MAX_JUMP_TICKS},
    };
    for (const PaceCase& c : cases) {
        EXPECT_EQ(NextFrameIn(c.facts, c.pace), c.expected) << c.name;
    }
}

// Ticks at which a routine's waits end, on a headless app that runs frame
// by frame or skips idle frames; and how many frames that took.
struct Timeline {
    // Game time at the end of each wait, in order; a finished routine leaves four entries.
    std::vector<Ticks> woke;
    std::uint64_t frames = 0;
};

// Mixes the kinds of wait. 2.5 s is exactly 150 frames, but 0.31 s is 18.6, so the second wait
// ends between two frames and shows whether a jump lands on the same frame as stepping does.
Routine Waiter(World& world, std::vector<Ticks>& woke) {
    co_await WaitSeconds(2.5);
    woke.push_back(world.GetClock().GameTicks());
    co_await WaitSeconds(0.31);
    woke.push_back(world.GetClock().GameTicks());
    co_await NextFrame();
    woke.push_back(world.GetClock().GameTicks());
    co_await WaitRealtime(4);
    woke.push_back(world.GetClock().GameTicks());
}

// Runs the same routine on a new app each time. The skip flag is the only difference between two
// runs, so their results can be compared directly.
Timeline RunWaiter(bool skip) {
    AppOptions o;
    o.headless = true;
    o.dataDir = quilltest::TestFolder("quill-frame-skip").string();
    auto backend = std::make_unique<HeadlessBackend>(o.width, o.height, false);
    backend->SetSkipIdleFrames(skip);
    App app(o, std::move(backend), QUILL_BUILD_DIR "/assets");
    Timeline t;
    Node* n = app.GetWorld().SceneLayer().CreateChild("Waiter");
    n->StartRoutine(Waiter(app.GetWorld(), t.woke));
    // Frames are counted from here, so any that ran before the routine started are left out.
    const std::uint64_t start = app.GetWorld().GetClock().FrameCount();
    while (t.woke.size() < 4 && app.GetWorld().GetClock().GameTime() < 20) app.RunFrame();
    t.frames = app.GetWorld().GetClock().FrameCount() - start;
    return t;
}

TEST(SkipIdleFrames, WaitsEndOnTheSameTicksInFarFewerFrames) {
    const Timeline stepped = RunWaiter(false);
    const Timeline skipped = RunWaiter(true);
    // RunWaiter gives up after 20 s of game time, so a wait that never ends shows up here as a
    // short list and not as a hang.
    ASSERT_EQ(stepped.woke.size(), 4u);
    EXPECT_EQ(skipped.woke, stepped.woke);
    // Stepping takes about 150 + 19 + 1 + 240 = 410 frames for the four waits.
    EXPECT_GT(stepped.frames, 400u);
    // Not simply one frame for each wait, because a single jump is capped at
    // HEADLESS_MAX_JUMP_TICKS and a long wait may need several.
    EXPECT_LT(skipped.frames, 20u);
}

TEST(SkipIdleFrames, QueuedInputIsForTheVeryNextFrame) {
    HeadlessBackend backend(64, 64, false);
    backend.SetSkipIdleFrames(true);
    backend.SetNextFrameDue(HEADLESS_MAX_JUMP_TICKS);
    EXPECT_EQ(backend.BeginFrame(), HEADLESS_MAX_JUMP_TICKS);
    backend.Inject(InputEvent::PointerDown({10, 10}));
    // The long wait is asked for again, so the short frame that follows can come only from the
    // queued press and not from a request already used up.
    backend.SetNextFrameDue(HEADLESS_MAX_JUMP_TICKS);
    EXPECT_EQ(backend.BeginFrame(), TICKS_PER_FRAME);
}

}  // namespace
