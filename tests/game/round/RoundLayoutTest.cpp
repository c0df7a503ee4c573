/*
 * Checks the round's plain calculations without building a scene: where cards go on their pages,
 * the order and pictures of the balls, and which places the summary shows. Layout results depend
 * on the arguments alone, while the ball order comes from the shared Random and is repeatable
 * after seeding. Expected values are written out as coordinates and lists, so a changed layout
 * constant fails here first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "common/util/Random.h"
#include "game/round/BallStack.h"
#include "game/round/CardLayout.h"
#include "game/round/SummaryPlaces.h"

namespace quill {
namespace {

TEST(CardLayoutTest, CardsPerPageAndPagesByCountAndMode) {
    struct Case {
        int cards;
        bool six;
        int perPage, pageMax;
    };
    // pageMax is the last page index: 7 cards at 4 per page need two pages, giving 1. In six mode
    // the page size does not simply grow with the count: 5 and 6 cards use six per page, 7 and 9
    // drop to four, and 10 goes back to six.
    const Case cases[] = {
        {1, false, 1, 0}, {2, false, 2, 0}, {3, false, 2, 1}, {6, false, 2, 2}, {2, true, 2, 0},
        {3, true, 4, 0},  {4, true, 4, 0},  {5, true, 6, 0},  {6, true, 6, 0},  {7, true, 4, 1},
        {9, true, 4, 2},  {10, true, 6, 1}, {12, true, 6, 1},
    };
    for (const Case& c : cases) {
        auto l = CardLayout::Arrange(c.cards, c.six, 1.775f);
        EXPECT_EQ(l.cardPerPage, c.perPage) << c.cards << (c.six ? " six" : "");
        EXPECT_EQ(l.cardPageMax, c.pageMax) << c.cards << (c.six ? " six" : "");
        EXPECT_EQ(l.ShowPageButtons(), c.pageMax > 0);
    }
}

TEST(CardLayoutTest, PlacesCardsByTheirSlotOnThePage) {
    auto two = CardLayout::Arrange(3, false, 1.775f);
    EXPECT_EQ(two.cards[0].position, (engine::Vec2{-200, 0}));
    EXPECT_EQ(two.cards[1].position, (engine::Vec2{194, 0}));
    // Card 2 is the first slot of page 1, so it repeats card 0's x and sits 600 lower.
    EXPECT_EQ(two.cards[2].position, (engine::Vec2{-200, -600}));
    // The smaller third argument moves the left column from -200 to -186.
    EXPECT_EQ(CardLayout::Arrange(3, false, 1.5f).cards[2].position, (engine::Vec2{-186, -600}));
    EXPECT_EQ(CardLayout::Arrange(1, false, 1.5f).cards[0].position, (engine::Vec2{50, 0}));

    auto four = CardLayout::Arrange(7, true, 1.775f);
    EXPECT_EQ(four.cards[3].position, (engine::Vec2{147, -132}));
    // Index 6 is slot 2 of page 1: the lower row's -132 less a page height of 528 gives -660.
    EXPECT_EQ(four.cards[6].position, (engine::Vec2{-75, -660}));
    EXPECT_EQ(four.cards[6].scale, (engine::Vec2{0.55f, 0.52f}));

    auto six = CardLayout::Arrange(10, true, 1.775f);
    EXPECT_EQ(six.cards[5].position, (engine::Vec2{258, -132}));
    // Index 9 is slot 3 of page 1, the start of the lower row when there are six per page.
    EXPECT_EQ(six.cards[9].position, (engine::Vec2{-186, -660}));

    // Offsets grow by 528 per page in six mode and by 600 otherwise, so page 2 is at 1200.
    EXPECT_EQ(CardLayout::PageOffset(1, true), 528.f);
    EXPECT_EQ(CardLayout::PageOffset(2, false), 1200.f);
}

TEST(BallStackTest, CallsEachNumberOnceInASeededOrder) {
    // Seeding again right before the second constructor gives both stacks the same order. The
    // takes below alternate, so drawing at Take time instead would make them differ.
    Random::Seed(77);
    BallStack a;
    Random::Seed(77);
    BallStack b;
    std::vector<int> called;
    while (!a.Empty()) {
        called.push_back(a.Take());
        EXPECT_EQ(b.Take(), called.back());
    }
    std::vector<int> sorted = called;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(75);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(sorted, all);
    // Sorting proved that every number appears once; this proves the order is shuffled.
    EXPECT_NE(called, all);
}

TEST(BallStackTest, BallPicturesAndRackSlots) {
    // Fifteen numbers share a letter, so the rows test the edges: 15 is still B, 16 is I, 45 is N
    // and 46 is G.
    const std::pair<int, const char*> sprites[] = {{1, "ballB"},  {15, "ballB"}, {16, "ballI"},
                                                   {45, "ballN"}, {46, "ballG"}, {61, "ballO"},
                                                   {75, "ballO"}};
    for (auto [n, name] : sprites) EXPECT_STREQ(BallStack::BallSprite(n), name) << n;
    // The slots are not evenly spaced: the first gap is 108 and the second 97, so one step size
    // would not reproduce them.
    EXPECT_EQ(BallStack::BallX(0), -200.f);
    EXPECT_EQ(BallStack::BallX(1), -92.f);
    EXPECT_EQ(BallStack::BallX(2), 5.f);
    EXPECT_EQ(BallStack::BallX(4), 205.f);
}

TEST(SummaryPlacesTest, ShowsTheFourWorstPlacesBestFirstAndLeavesTheListSorted) {
    struct Case {
        std::vector<int> places, sorted, shown;
    };
    // Traced for the last row: sorting worst first gives 9, 5, 3, 2, 1; the first four are kept
    // and reversed to 2, 3, 5, 9, and place 1 is left out.
    const Case cases[] = {
        {{4}, {4}, {4}},
        {{9, 2, 5}, {9, 5, 2}, {2, 5, 9}},
        {{1, 2, 3, 5, 9}, {9, 5, 3, 2, 1}, {2, 3, 5, 9}},
    };
    // Copied and not referenced, because Arrange sorts the list it is given and the table is
    // const.
    for (Case c : cases) {
        EXPECT_EQ(SummaryPlaces::Arrange(c.places), c.shown);
        EXPECT_EQ(c.places, c.sorted);
    }
    EXPECT_EQ(SummaryPlaces::PlaceText(1), "1<SIZE=20>st</SIZE>");
    // 12 takes "th" although it ends in 2, while 23 follows its last digit.
    EXPECT_EQ(SummaryPlaces::PlaceText(12), "12<SIZE=20>th</SIZE>");
    EXPECT_EQ(SummaryPlaces::PlaceText(23), "23<SIZE=20>rd</SIZE>");
}

}  // namespace
}  // namespace quill
