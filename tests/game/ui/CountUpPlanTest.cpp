/*
 * Checks the arithmetic of a count from one number to another, with no label or clock involved. A
 * helper feeds each shown value back into Next until a step is marked last, so a test can compare
 * the whole row of figures with what a player would see.
 */
#include "game/ui/CountUpPlan.h"

#include <gtest/gtest.h>

#include <vector>

namespace quill {
namespace {

std::vector<int> Shown(const CountUpPlan& p) {
    std::vector<int> out;
    int current = p.fromValue;
    // The cap ends the walk even if no step is ever marked last.
    for (int guard = 0; guard < 10000; ++guard) {
        auto s = p.Next(current);
        out.push_back(s.value);
        current = s.value;
        if (s.last) break;
    }
    return out;
}

TEST(CountUpPlanTest, EqualValuesCountNothing) {
    EXPECT_FALSE(CountUpPlan::Make(100, 100, 1.0f, 0.0f).has_value());
}

TEST(CountUpPlanTest, SmallDistancesStepByOneAndShowTheTargetTwice) {
    auto p = CountUpPlan::Make(0, 10, 1.0f, 0.0f);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->step, 1);
    EXPECT_FLOAT_EQ(p->interval, 0.1f);
    EXPECT_EQ(Shown(*p), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
}

TEST(CountUpPlanTest, LargeDistancesTakeAboutSixtySteps) {
    auto down = CountUpPlan::Make(1000, 0, 1.0f, 0.0f);
    ASSERT_TRUE(down);
    // 1000 / 60 is 16.67, cut to 16, and the sign gives the direction. After 62 steps the count
    // stands at 8; one more would pass 0, so it lands on 0 instead.
    EXPECT_EQ(down->step, -16);
    auto shown = Shown(*down);
    EXPECT_EQ(shown.front(), 984);
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(shown.size(), 63u);  // 62 steps of 16, then 0

    auto big = CountUpPlan::Make(0, 123456, 1.0f, 0.0f);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->step, 2057);
    EXPECT_EQ(Shown(*big).back(), 123456);
}

TEST(CountUpPlanTest, ExtremesNeitherOverflowNorStall) {
    // The distance, 4294967294, does not fit in a 32-bit int.
    auto p = CountUpPlan::Make(-2147483647, 2147483647, 0.5f, 0.0f);
    ASSERT_TRUE(p);
    auto shown = Shown(*p);
    EXPECT_EQ(shown.back(), 2147483647);
    EXPECT_LE(shown.size(), 40u);
    // No time at all: straight to the target (shown twice, as every count ends).
    auto now = CountUpPlan::Make(5, 500, 0.0f, 0.0f);
    ASSERT_TRUE(now);
    EXPECT_EQ(Shown(*now), (std::vector<int>{500, 500}));
}

TEST(CountUpPlanTest, GroupingFormatsPrintPlainDigits) {
    EXPECT_EQ(CountUpPlan::Format(12345, "N0"), "12345");
    EXPECT_EQ(CountUpPlan::Format(12345, "#,##0"), "12345");
    EXPECT_EQ(CountUpPlan::Format(-7, "N0"), "-7");
}

}  // namespace
}  // namespace quill
