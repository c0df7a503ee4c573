/*
 * Checks how RoundTally hands out the places of a round, pays the player and decides the end. An
 * accepted bingo takes the next place whoever reports it, but only the player's own, marked by the
 * first argument, changes the counters in GameData. The round ends when the places run out or when
 * the player's cards all have their bingo; Finish then succeeds once.
 */
#include "game/round/RoundTally.h"

#include <gtest/gtest.h>

#include "common/util/Random.h"
#include "game/net/GameData.h"

namespace quill {
namespace {

ThemeModel PrizeRoom() {
    ThemeModel t;
    t.bingoTicket = 10;
    t.bingoCoin = 25;
    t.winMultiplier = {3.0f, 2.0f, 1.5f};
    return t;
}

TEST(RoundTallyTest, FourPlacesForEveryTenOpponentsRoundedDown) {
    // The result is opponents * 4 / 10 in whole numbers: 7 gives 28 / 10 = 2, 24 gives 96 / 10 =
    // 9, and 2 gives none.
    const std::pair<int, int> cases[] = {{10, 4}, {7, 2},  {2, 0},  {0, 0},
                                         {5, 2},  {24, 9}, {30, 12}};
    for (auto [opponents, slots] : cases)
        EXPECT_EQ(RoundTally::SlotsFor(opponents), slots) << opponents;
}

TEST(RoundTallyTest, PlacesOneToThreePayTheMultiplierLaterPlacesTheBase) {
    struct Case {
        int rank, ticket, coin;
    };
    // Fractions are cut off: third place pays 25 * 1.5 = 37.5, which becomes 37 coins. From fourth
    // place on the base of 10 and 25 is paid.
    const Case cases[] = {{1, 30, 75}, {2, 20, 50}, {3, 15, 37}, {4, 10, 25}, {11, 10, 25}};
    for (const Case& c : cases) {
        auto prize = RoundTally::PrizeForRank(PrizeRoom(), c.rank);
        EXPECT_EQ(prize.ticket, c.ticket) << c.rank;
        EXPECT_EQ(prize.coin, c.coin) << c.rank;
    }
    // A room sent short of multipliers pays the base there rather than reading past the list.
    ThemeModel shortList = PrizeRoom();
    shortList.winMultiplier = {2.0f};
    EXPECT_EQ(RoundTally::PrizeForRank(shortList, 3).ticket, 10);
}

TEST(RoundTallyTest, ThePlayersBingoIsPaidIntoTheRoundCounters) {
    GameData data;
    data.currentTheme = PrizeRoom();
    RoundTally tally(20);  // 8 places
    // Two opponents take places 1 and 2, so the player's first bingo ranks third and the next one
    // fourth: 15 + 10 = 25 tickets.
    tally.Bingo(false, data, 0, 2);
    tally.Bingo(false, data, 0, 2);
    EXPECT_EQ(data.earnProperty.Ticket(), 0);
    EXPECT_TRUE(data.bingoPlaces.empty());

    auto out = tally.Bingo(true, data, 1, 2);
    EXPECT_TRUE(out.accepted);
    EXPECT_EQ(out.rank, 3);
    EXPECT_TRUE(out.bingoVoice == 1 || out.bingoVoice == 2);
    EXPECT_EQ(data.bingoCount, 1);
    EXPECT_EQ(data.bingoPlaces, std::vector<int>{3});
    EXPECT_EQ(data.earnProperty.Ticket(), 15);
    EXPECT_EQ(data.earnProperty.Coin(), 37);
    EXPECT_EQ(data.earnProperty.Chest(), 1);

    out = tally.Bingo(true, data, 2, 2);
    EXPECT_EQ(out.rank, 4);
    EXPECT_EQ(data.bingoPlaces, (std::vector<int>{3, 4}));
    EXPECT_EQ(data.earnProperty.Ticket(), 25);
    EXPECT_EQ(data.earnProperty.Chest(), 2);
    // Every card has its bingo: the round ends at once, places or not.
    EXPECT_EQ(out.ending, RoundTally::Ending::PerfectBingo);
    // Four of eight places are still free, so the end came from the cards, not the places.
    EXPECT_EQ(tally.RemainCount(), 4);
}

TEST(RoundTallyTest, CuesPulseAndEndingFollowThePlacesLeft) {
    GameData data;
    data.currentTheme = PrizeRoom();
    RoundTally tally(30);  // 12 places
    using C = RoundTally::Cue;
    // Of 12 places, 11, 10, 9 and 8 are left after these bingos. The cue and the pulse both start
    // at 10.
    const C expected[] = {C::None, C::FewMoreBingos, C::Hit, C::Hit};
    for (int i = 0; i < 4; ++i) {
        auto out = tally.Bingo(false, data, 0, 1);
        EXPECT_EQ(out.cue, expected[i]) << "bingo " << i + 1;
        EXPECT_EQ(out.startPulse, tally.RemainCount() == 10);
        EXPECT_EQ(out.ending, RoundTally::Ending::None);
    }
    // Declared outside the loop to keep the outcome of the last bingo, which takes place 12.
    RoundTally::Outcome out;
    while (tally.RemainCount() > 0) out = tally.Bingo(false, data, 0, 1);
    EXPECT_EQ(out.ending, RoundTally::Ending::FinishGame);
    EXPECT_EQ(out.rank, 12);
}

TEST(RoundTallyTest, ReportsAfterTheEndAreIgnoredAndTheEndHappensOnce) {
    GameData data;
    data.currentTheme = PrizeRoom();
    RoundTally tally(2);  // no places: the first bingo ends the round
    // With no places at all, the first bingo is still accepted and counted as a winner.
    auto out = tally.Bingo(false, data, 0, 1);
    EXPECT_EQ(out.ending, RoundTally::Ending::FinishGame);
    EXPECT_TRUE(tally.Finish());
    EXPECT_FALSE(tally.Finish());
    out = tally.Bingo(true, data, 1, 1);
    EXPECT_FALSE(out.accepted);
    EXPECT_EQ(tally.Winners(), 1);
    EXPECT_EQ(data.earnProperty.Ticket(), 0);
    EXPECT_EQ(data.bingoCount, 0);
}

}  // namespace
}  // namespace quill
