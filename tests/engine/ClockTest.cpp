/*
 * Checks that the engine clock counts in whole ticks, 60000 to the second and 1000 to a frame, so
 * that long runs add up exactly. Scaled game time is compared with real time, and odd scales and
 * the conversion from seconds are covered too.
 */
#include "engine/core/Clock.h"

#include <cmath>

#include <gtest/gtest.h>

using engine::Clock;
using engine::TICKS_PER_FRAME;

TEST(Clock, SixtyFramesMakeExactlyOneSecond) {
    Clock c;
    for (int i = 0; i < 60; ++i) c.Advance(TICKS_PER_FRAME);
    EXPECT_EQ(c.GameTicks(), engine::TICKS_PER_SECOND);
    EXPECT_DOUBLE_EQ(c.GameTime(), 1.0);
    EXPECT_EQ(c.FrameCount(), 60u);
}

TEST(Clock, TimeScaleStretchesGameTimeOnlyAndDoesNotDrift) {
    Clock c;
    c.SetTimeScale(1.0 / 3.0);
    for (int i = 0; i < 600; ++i) c.Advance(TICKS_PER_FRAME);
    EXPECT_EQ(c.RealTicks(), 10 * engine::TICKS_PER_SECOND);
    // A third of 600 000 ticks, with the fractions carried rather than lost.
    EXPECT_EQ(c.GameTicks(), 200000);
}

TEST(Clock, PausedAndNonsenseScalesStopGameTime) {
    Clock c;
    for (double bad : {0.0, -2.0, std::nan("")}) {
        c.SetTimeScale(bad);
        c.Advance(TICKS_PER_FRAME);
        EXPECT_EQ(c.DeltaTime(), 0.0);
        EXPECT_GT(c.UnscaledDeltaTime(), 0.0);
    }
}

TEST(Clock, SecondsToTicksRoundsAndTreatsNegativeAsZero) {
    EXPECT_EQ(Clock::SecondsToTicks(0.5), 30000);
    // This is 95000.004 ticks before rounding.
    EXPECT_EQ(Clock::SecondsToTicks(1.5833334), 95000);
    EXPECT_EQ(Clock::SecondsToTicks(-1), 0);
    // NaN fails every ordered comparison, so a plain check for negatives would not catch it.
    EXPECT_EQ(Clock::SecondsToTicks(std::nan("")), 0);
}
