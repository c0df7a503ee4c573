/*
 * Checks easing curves, tweens and sequences against values worked out by hand. Tweens are made on
 * a node and belong to its World, which steps them in Frame before it runs the routines. At 60
 * fps, 0.1 s is 6 steps. A tween made before any frame takes its first step on frame 1, and one
 * made after frame 1 takes it on frame 2, so in both cases the next n frames give n steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestWorld.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/TweenWait.h"

using namespace engine;
using enginetest::Frame;
using enginetest::Frames;

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so a curve is covered only if its value lies between these two;
    // the number is printed on failure.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), 0), 0) << e;
        EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), 1), 1) << e;
    }
}

TEST(Ease, KnownShapes) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked by hand: out-quad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and in-expo is 2 to the power -5 =
    // 0.03125. In-back at 0.3 mirrors out-back at 0.7: 1 - 1.0802 = -0.0802.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InExpo, 0.5f, 0.03125f},
        // Back easings overshoot by about 10 %: out-back peaks above 1, in-back dips below 0.
        {Ease::OutBack, 0.7f, 1.0802f},
        {Ease::InBack, 0.3f, -0.0802f},
    };
    for (auto& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-3) << static_cast<int>(c.ease);
}

TEST(Curve, HermiteKeysAndClamping) {
    Curve c({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);  // smoothstep midpoint
    // With flat tangents the curve is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    // Outside the keys the end values hold.
    EXPECT_NEAR(c.Evaluate(0.25f), 0.15625f, 1e-6);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 1);
    EXPECT_FLOAT_EQ(Curve::Linear().Evaluate(0.3f), 0.3f);
}

TEST(Tween, EndsExactlyOnTimeAndFiresCompleteOnce) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    int completes = 0;
    Frame(w);
    DoMove(*n, {100, 0}, 0.5)->SetEase(Ease::Linear)->OnComplete([&] { ++completes; });
    Frames(w, 15);  // made during frame 1: first step on frame 2
    EXPECT_NEAR(n->Position().x, 50, 1e-3);
    // 29 of 30 steps done, about 96.7, so the tween must not end a frame early.
    Frames(w, 14);
    EXPECT_LT(n->Position().x, 100);
    Frame(w);
    // The last step has to land on the target itself, not merely near it.
    EXPECT_FLOAT_EQ(n->Position().x, 100);
    EXPECT_EQ(completes, 1);
    Frames(w, 10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(w.Tweens().ActiveCount(), 0u);
}

TEST(Tween, StartValueIsReadAfterTheDelay) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    DoScale(*n, 2.0f, 0.5)->SetDelay(0.5)->SetEase(Ease::Linear);
    Frames(w, 10);
    n->SetScale(1.5f);   // changed during the delay
    Frames(w, 20 + 15);  // made before frame 1: the delay ends on frame 30
    // Fifteen of 30 steps from 1.5 to 2 give 1.75. Had the start value been read when the tween
    // was made, the result would be 1.5.
    EXPECT_NEAR(n->Scale().x, 1.75f, 1e-3);
}

TEST(Tween, YoyoLoopsComeBackAndRestartLoopsJump) {
    struct Case {
        LoopType type;
        int loops;
        float end;
    };
    // A loop is 6 frames long. Two yoyo loops end where they began and three end at the far end,
    // while three incremental loops add 10 each and reach 30.
    for (auto c : {Case{LoopType::Yoyo, 2, 0}, Case{LoopType::Restart, 2, 10},
                   Case{LoopType::Incremental, 3, 30}, Case{LoopType::Yoyo, 3, 10}}) {
        World w;
        Node* n = w.SceneLayer().CreateChild("n");
        int steps = 0;
        DoMoveX(*n, 10, 0.1)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->OnStepComplete([&] {
            ++steps;
        });
        Frames(w, 1 + 6 * c.loops);
        EXPECT_FLOAT_EQ(n->Position().x, c.end) << static_cast<int>(c.type);
        EXPECT_EQ(steps, c.loops);
    }
}

TEST(Tween, DiesSilentlyWithItsNode) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    bool completed = false;
    auto seq = NewSequence(*n);
    seq->Append(DoMoveX(*n, 10, 0.2))->AppendCallback([&] { completed = true; });
    auto t = DoFade(*n, 0, 1)->OnComplete([&] { completed = true; });
    Frames(w, 3);
    n->Destroy();
    // Longer than both the 0.2 s sequence and the 1 s fade, so a survivor would have had time to
    // complete.
    Frames(w, 80);
    EXPECT_FALSE(completed);
    // The handle can still be asked after the node has been freed.
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(w.Tweens().ActiveCount(), 0u);
}

TEST(Tween, KillWithCompleteJumpsToTheEnd) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    int completes = 0;
    DoMoveY(*n, 40, 1)->OnComplete([&] { ++completes; });
    auto forever = DoRotate(*n, 90, 1)->SetLoops(-1, LoopType::Yoyo);
    Frames(w, 5);
    // Both tweens are counted, the endless one too. Values and the callback are in place when the
    // call returns, with no frame in between.
    EXPECT_EQ(KillTweens(*n, true), 2);
    EXPECT_FLOAT_EQ(n->Position().y, 40);
    EXPECT_FLOAT_EQ(n->Rotation(), 90);  // end of the current (first, forward) loop
    EXPECT_EQ(completes, 1);
    Frames(w, 5);
    EXPECT_EQ(w.Tweens().ActiveCount(), 0u);
}

TEST(Sequence, AppendJoinIntervalAndCallbacksKeepTheirTimes) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    std::vector<std::string> log;
    Frame(w);
    auto seq = NewSequence(*n);
    // The move fills 0 to 0.5 s and the scale joins it at 0. The interval runs to 1 s, where the
    // callback sits and the fade begins; the fade ends at 1.5 s. The inserted callback adds no
    // length.
    seq->Append(DoMoveX(*n, 100, 0.5)->SetEase(Ease::Linear))
        ->Join(DoScale(*n, 2.0f, 0.25)->SetEase(Ease::Linear))
        ->AppendInterval(0.5)
        ->AppendCallback([&] { log.push_back("at 1s x=" + std::to_string(int(n->Position().x))); })
        ->Append(DoFade(*n, 0, 0.5)->SetEase(Ease::Linear))
        ->InsertCallback(0.25, [&] { log.push_back("at 0.25s"); });
    seq->OnComplete([&] { log.push_back("done"); });
    EXPECT_DOUBLE_EQ(seq->Duration(), 1.5);
    Frames(w, 15);
    EXPECT_FLOAT_EQ(n->Scale().x, 2);
    EXPECT_NEAR(n->Position().x, 50, 1e-3);
    EXPECT_EQ(log, (std::vector<std::string>{"at 0.25s"}));
    Frames(w, 45);
    // The text cuts x to an int, so it reads 100 only if the move has fully arrived before the
    // callback runs.
    EXPECT_EQ(log.back(), "at 1s x=100");
    // The fade starts at this very moment and has not changed the alpha yet.
    EXPECT_FLOAT_EQ(n->Alpha(), 1);
    Frames(w, 30);
    EXPECT_FLOAT_EQ(n->Alpha(), 0);
    EXPECT_EQ(log.back(), "done");
}

TEST(Sequence, RestartLoopsReplayTheTimeline) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    int calls = 0;
    Frame(w);
    auto seq = NewSequence(*n);
    seq->Append(DoMoveX(*n, 10, 0.1)->SetEase(Ease::Linear))->AppendCallback([&] { ++calls; });
    seq->SetLoops(3);
    // Six steps finish the first loop and three are half of the second. If the move were not
    // rewound, x would still be 10.
    Frames(w, 6 + 3);
    EXPECT_NEAR(n->Position().x, 5, 1e-3);  // halfway through the second loop, from the start again
    Frames(w, 20);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(n->Position().x, 10);
}

TEST(Tween, RotateByTurnsFromWhereItStartsAndSnappingRounds) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    n->SetRotation(30);
    DoRotateBy(*n, 720, 0.5)->SetEase(Ease::Linear);
    DoMoveX(*n, 10, 0.5)->SetEase(Ease::Linear)->SetSnapping(true);
    Frames(w, 10);
    // Ten of 30 steps turn a third of 720. The angle is not wrapped at 360, so the end is 750 and
    // not 30.
    EXPECT_FLOAT_EQ(n->Rotation(), 30 + 240);
    EXPECT_FLOAT_EQ(n->Position().x, 3);  // 3.33 snapped
    Frames(w, 20);
    EXPECT_FLOAT_EQ(n->Rotation(), 750);
}

TEST(Tween, RoutineCanWaitForATween) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    std::uint64_t resumedOn = 0;
    Frame(w);
    n->StartRoutine([](Node* node, World* world, std::uint64_t& on) -> Routine {
        co_await WaitForTween(DoFade(*node, 0, 0.25));
        on = world->GetClock().FrameCount();
    }(n, &w, resumedOn));
    Frames(w, 30);
    // Made on frame 1; 15 steps from frame 2 end it on frame 16, seen there by the routine.
    EXPECT_EQ(resumedOn, 16u);
    // The routine could resume on frame 16 itself because tweens are stepped before routines
    // within a frame.
    EXPECT_FLOAT_EQ(n->Alpha(), 0);
}

TEST(Sequence, JoinFollowsIntervalsAndAppendGoesAfterInsertedParts) {
    World w;
    Node* n = w.SceneLayer().CreateChild("n");
    Frame(w);
    auto seq = NewSequence(*n);
    seq->Insert(0, DoMoveX(*n, 10, 1)->SetEase(Ease::Linear))
        ->Append(DoMoveY(*n, 10, 0.5)->SetEase(Ease::Linear))  // after the inserted second
        ->AppendInterval(0.5)
        ->Join(DoFade(*n, 0, 0.25)->SetEase(Ease::Linear));  // with the interval, at 1.5 s
    // The move along y fills 1 to 1.5 s and the interval 1.5 to 2 s. The joined fade ends at 1.75
    // s, so the interval sets the length.
    EXPECT_DOUBLE_EQ(seq->Duration(), 2.0);
    Frames(w, 60);
    EXPECT_FLOAT_EQ(n->Position().x, 10);
    EXPECT_FLOAT_EQ(n->Position().y, 0);
    Frames(w, 30);
    EXPECT_FLOAT_EQ(n->Position().y, 10);
    EXPECT_FLOAT_EQ(n->Alpha(), 1);
    Frames(w, 15);
    EXPECT_FLOAT_EQ(n->Alpha(), 0);
}

TEST(Tween, FromJumpsToTheGivenValueAndComesBack) {
    World w;
    Node* n = w.SceneLayer().CreateChild("mark");
    // From swaps the direction: 1.5 becomes the start, and the scale the node had, 1, becomes the
    // end. Six of 12 steps therefore give 1.25.
    DoScale(*n, 1.5f, 0.2)->SetEase(Ease::Linear)->From();
    EXPECT_FLOAT_EQ(n->Scale().x, 1.5f);  // at once, before any frame
    Frames(w, 6);
    EXPECT_NEAR(n->Scale().x, 1.25f, 1e-4);
    Frames(w, 6);
    EXPECT_FLOAT_EQ(n->Scale().x, 1);
}

TEST(Tween, ReducedMotionSkipsLoopingTweensAndPlaysTheRest) {
    struct Case {
        int loops;
        LoopType type;
        float shownAtOnce;  // x two frames after it was made
        int completes;
    };
    // With reduced motion a looping tween with a finite count goes straight to its final value and
    // completes once. An endless one has no end, so it does not complete. Without loops the tween
    // plays on and is still active after two of its 6 steps.
    const Case cases[] = {
        {2, LoopType::Yoyo, 0, 1},              // a pulse: back where it began
        {3, LoopType::Yoyo, 10, 1},             // an odd count ends at the far end
        {6, LoopType::Restart, 10, 1},          // restart loops end on the target
        {-1, LoopType::Yoyo, 0, 0},             // for ever: stops where it began
        {1, LoopType::Yoyo, 2 * 10.0f / 6, 0},  // no loop: two frames of 0.1 s
    };
    for (const Case& c : cases) {
        // The loop count differs from case to case, so it is enough to name the one that failed.
        SCOPED_TRACE(c.loops);
        World w;
        w.Tweens().SetReducedMotion(true);
        Node* n = w.SceneLayer().CreateChild("n");
        int completes = 0;
        Frame(w);
        DoMoveX(*n, 10, 0.1)->SetEase(Ease::Linear)->SetLoops(c.loops, c.type)->OnComplete([&] {
            ++completes;
        });
        Frames(w, 2);
        EXPECT_NEAR(n->Position().x, c.shownAtOnce, 1e-3);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(w.Tweens().ActiveCount(), c.loops == 1 ? 1u : 0u);
    }
}
