#include "game/shop/BubbleField.h"

#include <gtest/gtest.h>

#include <random>

namespace quill {
namespace {

// Long random runs with hard pushes, as the bubbles' nudges give: no bubble
// ever leaves the walls, whatever the seed.
TEST(BubbleField, BubblesStayInsideTheWallsForALongRandomRun) {
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> unit(-1, 1);
        BubbleField field({940, 560}, 46);
        for (int i = 0; i < 30; ++i) field.Add({unit(rng) * 300, unit(rng) * 200});
        // Crowded bubbles may press a little into a wall, never through it.
        const float mx = 940 / 2.0f - 46 / 2.0f, my = 560 / 2.0f - 46 / 2.0f;
        for (int frame = 0; frame < 60 * 120; ++frame) {
            if (frame % 20 == 0) {
                for (int i = 0; i < field.Count(); ++i)
                    field.Push(i, {unit(rng) * 4000, unit(rng) * 4000});
            }
            if (frame == 60 * 60) field.Release(3);
            field.Step(1.0 / 60);
            for (int i = 0; i < field.Count(); ++i) {
                const engine::Vec2 p = field.Position(i);
                ASSERT_LE(std::abs(p.x), mx) << "seed " << seed << " frame " << frame;
                ASSERT_LE(std::abs(p.y), my) << "seed " << seed << " frame " << frame;
            }
        }
        EXPECT_FALSE(field.Floating(3));
        EXPECT_TRUE(field.Floating(4));
    }
}

TEST(BubbleField, AReleasedBubbleStaysWhereItStopped) {
    BubbleField field({400, 400}, 40);
    const int a = field.Add({0, 0});
    field.Push(a, {300, 0});
    field.Step(0.2);
    field.Release(a);
    const engine::Vec2 at = field.Position(a);
    field.Push(a, {0, 900});
    field.Step(1);
    EXPECT_EQ(field.Position(a).x, at.x);
    EXPECT_EQ(field.Position(a).y, at.y);
    EXPECT_GT(at.x, 1) << "the push never moved it";
}

}  // namespace
}  // namespace quill
