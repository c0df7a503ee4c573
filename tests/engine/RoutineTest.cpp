/*
 * Checks how coroutines started on nodes, and delayed calls, behave as frames pass: when they
 * resume, in what order, and what ends them early. A test builds a World, hangs a node under its
 * scene layer, starts work on that node and steps frames by hand at 60 fps, so 0.5 s is 30 frames.
 * StartRoutine runs the body up to its first wait before it returns; the rest happens inside
 * Frame. The coroutines report through references to the test's locals, which must stay alive
 * while frames still run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/log/Log.h"
#include "engine/routine/Waits.h"

using namespace engine;
using enginetest::Frame;
using enginetest::Frames;

namespace {

// The next wait begins on the very frame the last one ended, so rounding inside a wait would add
// up and show as drift in the recorded frames.
Routine Record(std::vector<std::uint64_t>& frames, const Clock& clock, double seconds, int times) {
    for (int i = 0; i < times; ++i) {
        co_await WaitSeconds(seconds);
        frames.push_back(clock.FrameCount());
    }
}

Routine Inner(std::vector<std::string>& log) {
    log.push_back("inner start");
    co_await WaitSeconds(0.5);
    log.push_back("inner end");
}

Routine Outer(std::vector<std::string>& log) {
    log.push_back("outer start");
    co_await Inner(log);
    log.push_back("outer after inner");
    co_await NextFrame();
    log.push_back("outer end");
}

Routine Throws(std::vector<std::string>& log) {
    co_await NextFrame();
    // Thrown after a wait, so the exception rises while a frame is running the routines, not
    // inside the StartRoutine call.
    throw std::runtime_error("boom");
    log.push_back("unreachable");
}

Routine OuterOfThrowing(std::vector<std::string>& log) {
    co_await Throws(log);
    log.push_back("after failed step");
}

}  // namespace

TEST(Routine, WaitsEndOnTheSameFrameEveryTime) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    std::vector<std::uint64_t> frames;
    Frame(w);  // frame 1
    n->StartRoutine(Record(frames, w.GetClock(), 0.5, 3));
    Frames(w, 200);
    // Started on frame 1: ends on frames 31, 61, 91 with no drift.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{31, 61, 91}));
}

// Without at least one frame per wait, the three zero waits would all end on frame 1.
TEST(Routine, ZeroWaitLastsOneFrame) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    std::vector<std::uint64_t> frames;
    n->StartRoutine(Record(frames, w.GetClock(), 0, 3));
    Frames(w, 3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(Routine, GameWaitsFollowTheTimeScaleAndRealtimeWaitsDoNot) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    w.GetClock().SetTimeScale(0.5);
    bool game = false, real = false;
    // The lambda captures nothing and takes the flag as a parameter: the closure is a temporary
    // that dies with this statement, while parameters live in the coroutine's own frame.
    n->StartRoutine([](bool& flag) -> Routine {
        co_await WaitSeconds(1);
        flag = true;
    }(game));
    n->StartRoutine([](bool& flag) -> Routine {
        co_await WaitRealtime(1);
        flag = true;
    }(real));
    // 60 frames are 1 s of real time but only 0.5 s of game time at half speed; the next 60
    // complete the game second.
    Frames(w, 60);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    Frames(w, 60);
    EXPECT_TRUE(game);
}

TEST(Routine, NestedRoutinesRunInOrder) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    std::vector<std::string> log;
    auto h = n->StartRoutine(Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
    // On frame 30 the inner wait ends and the outer routine carries on in the same frame, so
    // "inner end" is already followed by another entry.
    Frames(w, 30);
    EXPECT_EQ(log.back(), "outer after inner");
    EXPECT_TRUE(h.Running());
    Frame(w);
    EXPECT_EQ(log.back(), "outer end");
    EXPECT_FALSE(h.Running());
}

TEST(Routine, DestroyedNodeNeverResumesItsRoutines) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    std::vector<std::string> log;
    auto h = n->StartRoutine(Outer(log));
    n->Destroy();
    EXPECT_FALSE(h.Running());
    Frames(w, 60);
    // The two entries are those written before the first wait.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(w.SceneLayer().ChildCount(), 0u);
    EXPECT_EQ(w.GetScheduler().Waiting(), 0u);
}

TEST(Routine, DeactivationStopsRoutinesAndInactiveNodesStartNone) {
    World w;
    Node* parent = w.SceneLayer().CreateChild("p");
    Node* child = parent->CreateChild("c");
    bool ended = false;
    auto h = child->StartRoutine([](bool& e) -> Routine {
        co_await WaitSeconds(0.1);
        e = true;
    }(ended));
    parent->SetActive(false);
    EXPECT_FALSE(h.Running());
    Frames(w, 20);
    EXPECT_FALSE(ended);
    std::vector<std::string> log;
    // The log stays empty, so a refused routine does not run even the lines before its first wait.
    EXPECT_FALSE(child->StartRoutine(Outer(log)).Running());
    EXPECT_TRUE(log.empty());
}

TEST(Routine, StoppingItselfIsSafe) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    int steps = 0;
    n->StartRoutine([](Node* self, int& s) -> Routine {
        ++s;
        co_await NextFrame();
        ++s;
        // The body is still executing here, so its frame has to survive the call; it runs on to
        // the next wait and is not resumed from there.
        self->StopAllRoutines();
        co_await NextFrame();
        ++s;
    }(n, steps));
    Frames(w, 5);
    EXPECT_EQ(steps, 2);
}

TEST(Routine, WaitUntilIsCheckedAtOnceThenEveryFrame) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    bool flag = false;
    int after = 0;
    n->StartRoutine([](bool& f, int& a) -> Routine {
        co_await WaitUntil([&f] { return f; });
        ++a;
        co_await WaitUntil([] { return true; });
        ++a;
    }(flag, after));
    Frames(w, 3);
    EXPECT_EQ(after, 0);
    flag = true;
    Frame(w);
    // Both waits pass within one frame: a condition that already holds costs no extra frame.
    EXPECT_EQ(after, 2);
}

TEST(Routine, AFailingStepEndsTheWholeRoutineWithoutEscaping) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    std::vector<std::string> log;
    auto errorsBefore = Log::Count(LogLevel::Error);
    auto h = n->StartRoutine(OuterOfThrowing(log));
    Frames(w, 3);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(log.empty());
    // One error for the whole chain, not one per nested routine. The count is compared with an
    // earlier reading because other tests may have logged errors too.
    EXPECT_EQ(Log::Count(LogLevel::Error), errorsBefore + 1);
}

TEST(DelayedCall, FiresOnceUnlessCancelledOrOwnerFreed) {
    World w;
    Node* a = w.SceneLayer().CreateChild("a");
    Node* b = w.SceneLayer().CreateChild("b");
    int fired = 0, cancelled = 0, orphan = 0;
    a->CallLater(0.2, [&] { ++fired; });
    CallId id = a->CallLater(0.2, [&] { ++cancelled; });
    b->CallLaterRealtime(0.2, [&] { ++orphan; });
    a->CancelCall(id);
    b->Destroy();
    a->SetActive(false);  // inactive nodes keep their delayed calls
    // 0.2 s is 12 frames, so the call is still pending after 11.
    Frames(w, 11);
    EXPECT_EQ(fired, 0);
    Frame(w);
    EXPECT_EQ(fired, 1);
    Frames(w, 30);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(orphan, 0);
}

// Guards the pattern Waits.h recommends against the g++ 12 double destruction
// of lambdas written inside co_await: a named condition keeps counts right.
TEST(Routine, NamedConditionCapturingASharedPointerKeepsItsCount) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    auto flag = std::make_shared<bool>(false);
    n->StartRoutine([](std::shared_ptr<bool> f) -> Routine {
        auto ready = [f] { return *f; };
        co_await WaitUntil(ready);
    }(flag));
    Frame(w);
    *flag = true;
    Frames(w, 2);
    n->Destroy();
    Frame(w);
    // Only the test's own pointer is left: a copy destroyed twice would lower the count, a leaked
    // one would raise it.
    EXPECT_EQ(flag.use_count(), 1);
}
