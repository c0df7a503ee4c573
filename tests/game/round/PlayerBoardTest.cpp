/*
 * Checks an opponent's board without a scene or clock, by feeding called numbers to React and
 * reading the Reaction it returns. One reaction may daub a cell, charge or fire the power and
 * claim a pattern. Chances come from the shared Random, which is seeded first; most chances are
 * set to 0 or 1000 so the outcome does not depend on the draw.
 */
#include "game/round/PlayerBoard.h"

#include <gtest/gtest.h>

#include "common/records/ThemeModel.h"
#include "common/util/Random.h"

namespace quill {
namespace {

// Builds a room with one pattern. The Pm arguments are chances out of 1000, while power is the
// number of daubs needed to charge.
ThemeModel OpponentRoom(int power, int freePm, int instantPm, int missPm) {
    ThemeModel t;
    t.playerPower = power;
    t.playerFree = freePm;
    t.playerInstant = instantPm;
    t.playerMiss = missPm;
    t.winPatterns = {{0, 1, 2, 3, 4}};  // column B
    return t;
}

// A number the card does not hold, so a reaction daubs nothing.
int MissingNumber(const PlayerBoard& p) {
    // A board has 25 cells, so at least 50 of the 75 numbers are absent and the loop returns
    // before reaching the 0 below.
    for (int n = 1; n <= 75; ++n) {
        bool held = false;
        for (const auto& c : p.Cells()) held |= c.number == n;
        if (!held) return n;
    }
    return 0;
}

TEST(PlayerBoardTest, DealsLikeAPlayerCardWithAFreeCentre) {
    Random::Seed(11);
    PlayerBoard p;
    ASSERT_EQ(p.Cells().size(), 25u);
    for (int i = 0; i < 25; ++i) {
        // Five cells per column, fifteen numbers per column: cells 10 to 14 are column 2 and hold
        // 31 to 45.
        const int c = i / 5;
        EXPECT_GE(p.Cells()[i].number, 15 * c + 1);
        EXPECT_LE(p.Cells()[i].number, 15 * c + 15);
        EXPECT_EQ(p.Cells()[i].IsFreeDaub(), i == 12);
    }
}

TEST(PlayerBoardTest, ReactionDelaysSpreadOverTwoToFiveSeconds) {
    Random::Seed(5);
    float lo = 10, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        float d = PlayerBoard::DrawReactionDelay();
        ASSERT_GE(d, 2.0f);
        ASSERT_LE(d, 5.0f);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // The extremes must come close to both limits, so a range that is too narrow fails as well as
    // one that is too wide.
    EXPECT_LT(lo, 2.05f);
    EXPECT_GT(hi, 4.95f);
}

TEST(PlayerBoardTest, TheMissChanceDecidesWhenACompletePatternIsClaimed) {
    struct Case {
        int miss;
        bool claims;
    };
    // 999 or more never claims by pattern; below 0 always claims.
    for (Case c : {Case{999, false}, Case{1500, false}, Case{-1, true}}) {
        Random::Seed(1);
        PlayerBoard p;
        const ThemeModel room = OpponentRoom(1000, 0, 0, c.miss);
        PlayerBoard::Reaction r;
        // Each call daubs one cell of the pattern, and r keeps the fifth reaction, the one that
        // completes it. A power of 1000 cannot be charged by five daubs, so no power interferes.
        for (int i = 0; i < 5; ++i) r = p.React(p.Cells()[i].number, room);
        EXPECT_EQ(r.completePatterns, 1);
        EXPECT_EQ(r.patternClaim, c.claims) << c.miss;
        // An overlooked bingo is tried again at later calls.
        r = p.React(MissingNumber(p), room);
        EXPECT_EQ(r.patternClaim, c.claims) << c.miss;
    }
}

TEST(PlayerBoardTest, DaubsChargeThePowerWhichFiresAtTheNextCallAndCools) {
    Random::Seed(2);
    PlayerBoard p;
    // Two daubs charge the power, firing gives a free daub, and a miss of 999 keeps pattern claims
    // out of the way.
    const ThemeModel room = OpponentRoom(2, 1000, 0, 999);
    p.React(p.Cells()[0].number, room);
    p.React(MissingNumber(p), room);  // a number it lacks charges nothing
    EXPECT_EQ(p.Power(), 1);
    auto r = p.React(p.Cells()[1].number, room);
    EXPECT_FALSE(r.powerFired);
    EXPECT_EQ(p.Power(), 2);

    r = p.React(p.Cells()[2].number, room);
    EXPECT_TRUE(r.powerFired);
    ASSERT_GE(r.freeDaubIndex, 0);
    EXPECT_TRUE(p.Cells()[r.freeDaubIndex].IsFreeDaub());
    EXPECT_FALSE(r.instantClaim);
    EXPECT_TRUE(p.isCoolTime);
    // Daubs while cooling are lost to the charge.
    p.React(p.Cells()[3].number, room);
    EXPECT_EQ(p.Power(), 0);
    // The caller ends the cooling by clearing this flag; the next daub then charges from 0 to 1.
    p.isCoolTime = false;
    p.React(p.Cells()[4].number, room);
    EXPECT_EQ(p.Power(), 1);
}

TEST(PlayerBoardTest, AFiredPowerIsAFreeDaubOrAnInstantBingoByTheRoomsChances) {
    struct Case {
        int freePm, instantPm;
        bool free, instant;
    };
    // The first case shows the order: with both chances certain the free daub wins, and the
    // instant bingo gets its turn when the free daub fails.
    const Case cases[] = {{1000, 1000, true, false}, {0, 1000, false, true}, {0, 0, false, false}};
    for (const Case& c : cases) {
        Random::Seed(9);
        PlayerBoard p;
        // Twenty free daubs fit within the 24 cells that are open at the start, so the first case
        // does not run out of cells.
        for (int call = 0; call < 20; ++call) {
            auto r = p.React(MissingNumber(p), OpponentRoom(0, c.freePm, c.instantPm, 999));
            // With no charge needed the power fires at every call, cooling or not.
            ASSERT_TRUE(r.powerFired);
            EXPECT_EQ(r.freeDaubIndex >= 0, c.free);
            EXPECT_EQ(r.instantClaim, c.instant);
        }
    }
}

}  // namespace
}  // namespace quill
