/*
 * Tests the round engine from the deal up to whole rounds: card numbers, slot counts, the reason a
 * round ends, how opponents react, and repeatability by seed. Most tests take their room from
 * Room, which fixes the rewards and patterns and leaves only the number of opponents open. A round
 * runs in a set order: Start with a setup and a seed, then the player's Play, then RunToEnd, after
 * which the counters and the end reason are read. The deal and the opponent boards are tested
 * below that level, with a RuleRandom::Scope choosing the stream they draw from.
 */
#include "roundcore/RoundCore.h"

#include <cmath>

#include "roundcore/Balance.h"
#include "roundcore/CardGrid.h"
#include "roundcore/PlayerModel.h"
#include "roundcore/SimContent.h"

namespace quill {
namespace {

// The 13 patterns are five rows, five columns, two diagonals and the corners. Other tests rest on
// this set, so a shorter pattern would upset the lower bound on the first bingo.
ThemeModel Room(int playerMin, int playerMax) {
    ThemeModel r;
    r.id = 10010;
    r.cardCountMax = 6;
    r.cardPrice = 1;
    r.cardPriceType = "Ticket";
    r.daubExp = 10;
    r.bingoTicket = 6;
    r.bingoCoin = 50;
    r.winMultiplier = {3.0f, 2.0f, 1.5f};
    r.itemExp = 30;
    r.itemCoin = 20;
    r.itemKey = 1;
    r.chestExp = 50;
    r.chestCoin = 40;
    r.chestTicket = 3;
    r.chestKey = 1;
    r.chestCollection = 25;
    r.playerMin = playerMin;
    r.playerMax = playerMax;
    r.playerFree = 120;
    r.playerInstant = 8;
    r.playerPower = 8;
    r.playerMiss = 250;
    // Rows, columns, diagonals and the corners.
    for (int i = 0; i < 5; ++i) {
        // Cells are numbered down the columns, 5 * column + row. For i = 1 this is row 1, cells 1,
        // 6, 11, 16 and 21, and the next line is column 1, cells 5 to 9.
        r.winPatterns.push_back({i, 5 + i, 10 + i, 15 + i, 20 + i});
        r.winPatterns.push_back({5 * i, 5 * i + 1, 5 * i + 2, 5 * i + 3, 5 * i + 4});
    }
    r.winPatterns.push_back({0, 6, 12, 18, 24});
    r.winPatterns.push_back({4, 8, 12, 16, 20});
    r.winPatterns.push_back({0, 4, 20, 24});
    return r;
}

TEST(RoundCoreTest, EachColumnOfADealtCardIsUniformOverItsFifteenNumbers) {
    RuleRandom stream(7);
    // Deal takes no generator, so the scope is what ties its draws to the seeded stream and makes
    // the counts the same on each run.
    RuleRandom::Scope scope(stream);
    constexpr int DEALS = 30000;
    // counts[column][number - 15 column - 1]
    std::array<std::array<int, 15>, 5> counts{};
    for (int d = 0; d < DEALS; ++d) {
        const auto card = CardGrid::Deal();
        for (int c = 0; c < 5; ++c) {
            std::array<bool, 15> seen{};
            for (int row = 0; row < 5; ++row) {
                // Column c holds the numbers 15c + 1 to 15c + 15. In column 2 the number 33 gives
                // 33 - 30 - 1 = 2. The centre cell is checked too, so it must hold a proper number
                // of its column.
                const int k = card[5 * c + row] - 15 * c - 1;
                ASSERT_GE(k, 0) << "column " << c;
                ASSERT_LT(k, 15) << "column " << c;
                ASSERT_FALSE(seen[k]) << "a number twice in column " << c;
                seen[k] = true;
                ++counts[c][k];
            }
        }
    }
    // Each number is on a third of the cards; chi-square with 14 degrees of
    // freedom stays under 36.1 but once in a thousand for a fair deal.
    const double expected = DEALS / 3.0;
    for (int c = 0; c < 5; ++c) {
        double chi = 0;
        // The expected count is 10000, so a number dealt 10100 times adds 100 * 100 / 10000 = 1 to
        // the sum.
        for (int n : counts[c]) chi += (n - expected) * (n - expected) / expected;
        EXPECT_LT(chi, 36.1) << "column " << c;
    }
}

TEST(RoundCoreTest, SlotsAreFourTenthsOfTheOpponentsRoundedDown) {
    struct Case {
        int min, max;
    };
    // Worked by hand, 2 opponents give 0.8 and so no slot, 3 give 1, 7 give 2.8 and so 2, 25 give
    // 10 and 55 give 22.
    for (Case c : {Case{2, 2}, Case{3, 7}, Case{10, 25}, Case{25, 55}}) {
        const ThemeModel room = Room(c.min, c.max);
        RoundSetup setup;
        // The setup holds a pointer, so the room must outlive the rounds started from it.
        setup.room = &room;
        setup.cards = 1;
        RoundCore core;
        // Indexed by the opponent count itself, hence max + 1 entries; those below min are never
        // looked at.
        std::vector<bool> seen(static_cast<std::size_t>(c.max + 1));
        for (std::uint64_t seed = 0; seed < 400; ++seed) {
            core.Start(setup, seed);
            const int n = core.Opponents();
            ASSERT_GE(n, c.min);
            ASSERT_LE(n, c.max);
            EXPECT_EQ(core.Slots(), static_cast<int>(std::trunc(0.4 * n))) << n << " opponents";
            seen[static_cast<std::size_t>(n)] = true;
        }
        // Both ends of the range must turn up as well. The widest range, 25 to 55, has 31 values,
        // so an even draw hits each about 13 times in 400 seeds.
        for (int n = c.min; n <= c.max; ++n) EXPECT_TRUE(seen[n]) << n << " never drawn";
    }
}

TEST(RoundCoreTest, RoundsEndForTheirReason) {
    struct Case {
        int min, max, cards, autoDaub;
    };
    // Two opponents leave no slot; a crowd of 50 takes them fast; one card
    // daubing itself against nobody plays to every card or 75 calls.
    for (Case c : {Case{2, 2, 1, 0}, Case{10, 25, 4, 0}, Case{50, 55, 6, 6}, Case{0, 0, 3, 3}}) {
        const ThemeModel room = Room(c.min, c.max);
        RoundSetup setup;
        setup.room = &room;
        setup.cards = c.cards;
        setup.autoDaub = c.autoDaub;
        RoundCore core;
        PlayerModel player(PlayerStyle::Perfect());
        for (std::uint64_t seed = 0; seed < 60; ++seed) {
            core.Start(setup, seed);
            player.Play(core, seed);
            // Carries on whatever Play has left of the round, so that the checks below see a
            // finished one.
            core.RunToEnd();
            ASSERT_TRUE(core.Finished());
            const RoundCounters& k = core.Counters();
            switch (core.End()) {
                case RoundEnd::SlotsGone:
                    // A round that began without slots ends at -1, not 0. Two opponents are such a
                    // case, since 0.4 * 2 rounds down to 0.
                    EXPECT_EQ(core.SlotsLeft(), core.Slots() == 0 ? -1 : 0);
                    // Had the player filled the last card too, the reason would have been
                    // EveryCard.
                    EXPECT_LT(k.bingoCount, c.cards);
                    break;
                case RoundEnd::EveryCard:
                    EXPECT_EQ(k.bingoCount, c.cards);
                    break;
                case RoundEnd::AllCalls:
                    EXPECT_EQ(core.Calls(), 75);
                    EXPECT_EQ(core.EndTime(), RoundCore::CallTime(75));
                    break;
                case RoundEnd::None:
                    ADD_FAILURE() << "no end";
            }
            EXPECT_EQ(static_cast<int>(k.bingoPlaces.size()), k.bingoCount);
            if (k.bingoCount > 0) {
                // The smallest pattern in Room is the four corners, so no bingo can come before
                // the fourth call.
                EXPECT_GE(core.CallsToFirstBingo(), 4);
                EXPECT_LE(core.CallsToFirstBingo(), core.Calls());
            }
        }
    }
}

TEST(RoundCoreTest, OpponentsReactAlikeWithPatternMasks) {
    ThemeModel room = Room(10, 10);
    room.playerPower = 2;
    room.playerFree = 500;
    // A pattern past the card's cells is never complete, an empty one always.
    room.winPatterns.push_back({3, 25});
    room.winPatterns.push_back({});
    const auto masks = PlayerBoard::PatternMasks(room.winPatterns);
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        // Two streams with one seed, one for each board. On a shared stream the boards would take
        // turns at the draws and differ from the start.
        RuleRandom da(seed), db(seed);
        // Building a board draws random numbers, so it must happen inside a scope, yet the board
        // has to outlive that scope; the optional allows both.
        std::optional<PlayerBoard> a, b;
        {
            RuleRandom::Scope s(da);
            a.emplace();
        }
        {
            RuleRandom::Scope s(db);
            b.emplace();
        }
        for (int number = 1; number <= 75; ++number) {
            PlayerBoard::Reaction ra, rb;
            {
                RuleRandom::Scope s(da);
                ra = a->React(number, room);
            }
            {
                RuleRandom::Scope s(db);
                // If the mask path drew one number more or fewer than the plain path, its stream
                // would shift and later reactions would differ, so the draws are compared along
                // with the patterns.
                rb = b->React(number, room, masks);
            }
            ASSERT_EQ(ra.completePatterns, rb.completePatterns) << seed << " " << number;
            ASSERT_EQ(ra.patternClaim, rb.patternClaim);
            ASSERT_EQ(ra.freeDaubIndex, rb.freeDaubIndex);
            ASSERT_EQ(ra.instantClaim, rb.instantClaim);
        }
        // After all 75 numbers only the pattern with cell 25 is still open: 15 patterns, 14
        // complete.
        EXPECT_EQ(a->CountCompletePatterns(room.winPatterns), static_cast<int>(masks.size()) - 1);
    }
}

TEST(RoundCoreTest, TheSameSeedPlaysTheSameRound) {
    const ThemeModel room = Room(10, 25);
    RoundSetup setup;
    setup.room = &room;
    setup.cards = 4;
    RoundCore a, b;
    PlayerModel pa(PlayerStyle::Casual()), pb(PlayerStyle::Casual());
    RoundOutcome first, second;
    int differs = 0;
    for (std::uint64_t i = 0; i < 20; ++i) {
        first = PlayOneRound(a, pa, room, {}, 4, 0, 99, i);
        // Core b also plays a round of seed 100 in each pass, while a plays seed 99 alone. The
        // results still have to match, so nothing may carry over from one round to the next.
        second = PlayOneRound(b, pb, room, {}, 4, 0, 99, i);
        EXPECT_EQ(first.calls, second.calls);
        EXPECT_EQ(first.places, second.places);
        EXPECT_EQ(first.earned.exp, second.earned.exp);
        RoundOutcome other = PlayOneRound(b, pb, room, {}, 4, 0, 100, i);
        // Adds 1 for a round that differs in calls or experience. Two different rounds can agree
        // on both by chance, so just over half of the 20 are asked for.
        differs += other.calls != first.calls || other.earned.exp != first.earned.exp;
    }
    EXPECT_GT(differs, 10) << "another run seed should play other rounds";
}

}  // namespace
}  // namespace quill
