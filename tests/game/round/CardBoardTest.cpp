/*
 * Checks the rules of one bingo card: dealing, daubing by tap or automatically, cell items, and
 * when a bingo can be claimed. A CardBoard reads the theme and the called numbers from a GameData,
 * writes earnings and the daub count back to it, and reports what happened to a CardView. Tests
 * therefore put a number into calledNumbers, tap the cell or run CheckAutoDaub, and then look at
 * board, data and view. That order matters, because a cell daubed before its number is called
 * never pays. Cells are indexed down the columns, so i / 5 is the column and i % 5 the row.
 */
#include "game/round/CardBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "common/util/Random.h"
#include "game/net/GameData.h"

namespace quill {
namespace {

// Column c, row r holds 15c + r + 1: cell i holds 15 * (i / 5) + i % 5 + 1.
std::array<int, CARD_CELL_COUNT> OrderedNumbers() {
    // Cell 7 is column 1, row 2, so it holds 15 + 2 + 1 = 18; the last cell, 24, holds 65. Each
    // column uses only the lowest five of its fifteen numbers, which leaves numbers such as 74 off
    // the card.
    std::array<int, CARD_CELL_COUNT> n{};
    for (int i = 0; i < CARD_CELL_COUNT; ++i) n[i] = 15 * (i / 5) + i % 5 + 1;
    return n;
}

// Cell events go into one list, so their order can be checked; charges and bingos are only
// counted, so how they fall between the daubs is not recorded.
struct RecordingView : CardView {
    std::vector<std::string> events;
    int charges = 0;
    int bingos = 0;
    // -1 means no good daub has been reported, which differs from a good daub worth 0.
    int lastExp = -1;
    void OnCellItemChanged(int i, CellItem item) override {
        events.push_back("item " + std::to_string(i) + " " +
                         std::to_string(static_cast<int>(item)));
    }
    void OnCellDaubed(int i, bool isAuto) override {
        events.push_back(std::string(isAuto ? "auto " : "daub ") + std::to_string(i));
    }
    void OnCellUndaubed(int i) override { events.push_back("undaub " + std::to_string(i)); }
    void OnChargePower() override { ++charges; }
    void OnGoodDaub(int, CellItem, int exp) override { lastExp = exp; }
    void OnBingo() override { ++bingos; }
};

class CardBoardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Items land on randomly picked cells, so a fixed seed keeps every run the same.
        Random::Seed(7);
        ThemeModel theme;
        theme.id = 10010;
        theme.daubExp = 5;
        theme.itemExp = 20;
        theme.itemCoin = 30;
        theme.itemKey = 2;
        // The top row, column B and the four corners.
        theme.winPatterns = {{0, 5, 10, 15, 20}, {0, 1, 2, 3, 4}, {0, 4, 20, 24}};
        data.currentTheme = theme;
        board.SetNumbers(OrderedNumbers());
    }
    ThemeModel& Theme() { return *data.currentTheme; }
    int NumberAt(int i) const { return board.Cell(i).number; }
    // This only extends the list in the game data; the board is not told. A tap looks the number
    // up by itself, but an automatic card also needs CheckAutoDaub.
    void Call(int index) { data.calledNumbers.push_back(NumberAt(index)); }
    void CallAndDaub(std::initializer_list<int> cells) {
        for (int i : cells) {
            Call(i);
            board.OnClick(i);
        }
    }

    // The board is built from data and the address of view, so both must be declared before it;
    // they are then also destroyed after it.
    GameData data;
    RecordingView view;
    CardBoard board{data, &view};
};

TEST(CardGridTest, DealsFiveDistinctNumbersPerColumnAndRepeatsWhenSeeded) {
    Random::Seed(42);
    auto first = CardGrid::Deal();
    for (int c = 0; c < 5; ++c) {
        std::set<int> column;
        for (int r = 0; r < 5; ++r) {
            int n = first[5 * c + r];
            EXPECT_GE(n, 15 * c + 1);
            EXPECT_LE(n, 15 * c + 15);
            // The set drops repeats, so a size of 5 below proves the column's numbers differ. For
            // column 1 the range is 16 to 30.
            column.insert(n);
        }
        EXPECT_EQ(column.size(), 5u) << "column " << c;
    }
    Random::Seed(42);
    EXPECT_EQ(CardGrid::Deal(), first);
}

TEST(CardGridTest, EveryNumberOfAColumnCanBeDealt) {
    Random::Seed(3);
    std::set<int> seen;
    // A column shows 5 of its 15 numbers, so an even deal misses a given number with chance 2/3.
    // Missing it 200 times running has a chance of about 1 in 10^35, so all 5 * 15 = 75 numbers
    // must turn up.
    for (int i = 0; i < 200; ++i) {
        auto deal = CardGrid::Deal();
        seen.insert(deal.begin(), deal.end());
    }
    EXPECT_EQ(seen.size(), 75u);
}

TEST(CardGridTest, BombNeighboursStopAtTheEdges) {
    struct Case {
        int index;
        std::vector<int> expected;
    };
    // The vectors are compared in order: left (i - 5), right (i + 5), up (i - 1), down (i + 1),
    // skipping those off the card. For cell 5, i - 1 is 4, which lies in another column and is
    // dropped.
    const Case cases[] = {
        {12, {7, 17, 11, 13}}, {0, {5, 1}},  // top-left corner: two cells
        {24, {19, 23}},                      // bottom-right corner
        {4, {9, 3}},                         // bottom of column B
        {20, {15, 21}},                      // top of column O
        {5, {0, 10, 6}},                     // top of column I: not the bottom of column B
        {9, {4, 14, 8}},                     // bottom of column I: not the top of column N
    };
    for (const Case& c : cases) EXPECT_EQ(CardGrid::BombNeighbours(c.index), c.expected) << c.index;
}

TEST_F(CardBoardTest, TheCentreIsCoveredFromTheStartAndIgnoresTaps) {
    EXPECT_TRUE(board.Cell(CARD_CENTER_INDEX).isCenter);
    EXPECT_TRUE(board.IsCovered(CARD_CENTER_INDEX));
    board.OnClick(CARD_CENTER_INDEX);
    EXPECT_FALSE(board.Cell(CARD_CENTER_INDEX).isDaub);
    EXPECT_TRUE(view.events.empty());

    // Automatic daubing must pass over the centre as well, even when the number dealt under it (33
    // here) is called.
    board.SetAutoDaub();
    data.calledNumbers.push_back(NumberAt(CARD_CENTER_INDEX));
    board.CheckAutoDaub(NumberAt(CARD_CENTER_INDEX));
    EXPECT_FALSE(board.Cell(CARD_CENTER_INDEX).isDaub);
}

TEST_F(CardBoardTest, AGoodDaubEarnsExperienceAndChargesThePower) {
    CallAndDaub({3});
    EXPECT_TRUE(board.Cell(3).isDaub);
    EXPECT_EQ(data.earnProperty.Exp(), 5);
    EXPECT_EQ(data.daubCount, 1);
    EXPECT_EQ(view.charges, 1);
    EXPECT_EQ(view.lastExp, 5);
    // Once called, a daub stays.
    board.OnClick(3);
    EXPECT_TRUE(board.Cell(3).isDaub);
}

TEST_F(CardBoardTest, AnEarlyDaubEarnsNothingAndCanBeTakenBackUntilCalled) {
    board.OnClick(3);
    // A tap daubs whether or not the number was called; covered needs both the daub and the call.
    EXPECT_TRUE(board.Cell(3).isDaub);
    EXPECT_FALSE(board.IsCovered(3));
    EXPECT_EQ(data.earnProperty.Exp(), 0);
    EXPECT_EQ(data.daubCount, 0);
    EXPECT_EQ(view.charges, 0);

    board.OnClick(3);
    EXPECT_FALSE(board.Cell(3).isDaub);
    board.OnClick(3);
    // No method of the board runs here, yet the cell becomes covered, because IsCovered looks at
    // the called numbers each time it is asked. Pay is settled only at the moment of the daub, so
    // a late call brings none.
    Call(3);
    // Called now: covered, but it never pays, and it cannot be undone.
    EXPECT_TRUE(board.IsCovered(3));
    board.OnClick(3);
    EXPECT_TRUE(board.Cell(3).isDaub);
    EXPECT_EQ(data.earnProperty.Exp(), 0);
    EXPECT_EQ(data.daubCount, 0);
}

TEST_F(CardBoardTest, CellItemsPayWhenDaubedAndAreCleared) {
    struct Case {
        CellItem item;
        int exp, coin, chest, key;
    };
    // Every good daub pays the room's 5 experience, and the item comes on top: Exp gives 5 + 20 =
    // 25, Coin adds 30 coins, Key adds 2 keys and Chest a single chest.
    const Case cases[] = {
        {CellItem::Exp, 25, 0, 0, 0}, {CellItem::Coin, 5, 30, 0, 0}, {CellItem::Chest, 5, 0, 1, 0},
        {CellItem::Key, 5, 0, 0, 2},  {CellItem::None, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own data and board, so earnings do not add up from one row to the
        // next.
        GameData d;
        d.currentTheme = Theme();
        RecordingView v;
        CardBoard b(d, &v);
        b.SetNumbers(OrderedNumbers());
        b.SetItemIndex(c.item, 7);
        d.calledNumbers.push_back(b.Cell(7).number);
        b.OnClick(7);
        EXPECT_EQ(d.earnProperty.Exp(), c.exp) << static_cast<int>(c.item);
        EXPECT_EQ(d.earnProperty.Coin(), c.coin);
        EXPECT_EQ(d.earnProperty.Chest(), c.chest);
        EXPECT_EQ(d.earnProperty.Key(), c.key);
        EXPECT_EQ(v.lastExp, c.exp);
        EXPECT_EQ(b.Cell(7).item, CellItem::None);
    }
}

// Each pattern is read in its listed order up to its first uncovered cell. If that cell is daubed,
// a wrong daub, the whole check fails, even when another pattern is complete; if it is bare, only
// that pattern is out.
TEST_F(CardBoardTest, BingoCheckExaminesCellsUpToTheFirstUncoveredOne) {
    // Patterns: top row {0,5,10,15,20}, column B {0,1,2,3,4}, corners {0,4,20,24}.
    struct Case {
        const char* name;
        std::vector<int> good;   // called, then daubed
        std::vector<int> wrong;  // daubed, never called
        bool expected;
    };
    // With the top row complete, a wrong daub on 2 spoils the claim once 1 is covered, because
    // column B is read 0, 1, 2. A wrong daub on 3 does no harm while 1 is bare, since reading
    // stops there. A wrong daub on 4 is the second corner, right after the covered 0, so it does
    // spoil it.
    const Case cases[] = {
        {"nothing daubed", {}, {}, false},
        {"one complete pattern", {0, 5, 10, 15, 20}, {}, true},
        {"incomplete pattern", {0, 5, 10, 15}, {}, false},
        {"wrong daub examined in another pattern", {0, 5, 10, 15, 20, 1}, {2}, false},
        {"wrong daub past the first uncovered cell", {0, 5, 10, 15, 20}, {3}, true},
        {"wrong daub in no pattern", {0, 5, 10, 15, 20}, {6}, true},
        {"wrong daub examined in the corners", {0, 5, 10, 15, 20}, {4}, false},
        {"wrong daub in the way of the only pattern", {0, 5, 15, 20}, {10}, false},
    };
    for (const Case& c : cases) {
        GameData d;
        d.currentTheme = Theme();
        CardBoard b(d);
        b.SetNumbers(OrderedNumbers());
        for (int i : c.good) d.calledNumbers.push_back(b.Cell(i).number);
        for (int i : c.good) b.OnClick(i);
        // These numbers are never called, so the taps leave wrong daubs.
        for (int i : c.wrong) b.OnClick(i);
        EXPECT_EQ(b.CheckBingo(), c.expected) << c.name;
    }
}

TEST_F(CardBoardTest, AFailedClaimChangesNothingAndABingoHappensOnce) {
    CallAndDaub({0, 5, 10});
    const int exp = data.earnProperty.Exp();
    EXPECT_FALSE(board.OnClickBingo());
    EXPECT_FALSE(board.IsBingo());
    EXPECT_EQ(data.earnProperty.Exp(), exp);
    EXPECT_EQ(data.daubCount, 3);

    CallAndDaub({15, 20});
    EXPECT_TRUE(board.OnClickBingo());
    EXPECT_TRUE(board.IsBingo());
    // Neither a direct Bingo nor another claim may announce the win again, so the view still
    // counts one.
    board.Bingo();
    board.OnClickBingo();
    EXPECT_EQ(view.bingos, 1);
}

TEST_F(CardBoardTest, ABombFreesItsNeighboursWithoutPayingForThem) {
    board.SetItemIndex(CellItem::Bomb, 7);
    board.SetItemIndex(CellItem::Coin, 8);  // lost under the bomb
    board.OnClick(6);                       // a wrong daub next to it
    CallAndDaub({2});                       // already covered: left alone
    const int expBefore = data.earnProperty.Exp();
    const int daubsBefore = data.daubCount;
    // Cell 7 has neighbours 2, 12, 6 and 8. Cell 2 is already covered and 12 is the centre, so
    // only 6 and 8 are freed: one daub for the bomb's cell plus two free ones. The two charges
    // come from the taps on 2 and 7; freed cells add none.
    CallAndDaub({7});

    EXPECT_EQ(board.Cell(7).item, CellItem::None);
    EXPECT_EQ(board.Cell(2).item, CellItem::None);
    for (int n : {6, 8}) EXPECT_EQ(board.Cell(n).item, CellItem::Daub) << n;
    EXPECT_TRUE(board.IsFreeDaub(6));
    // The bomb's own daub pays; each freed cell counts a daub but earns nothing.
    EXPECT_EQ(data.earnProperty.Exp(), expBefore + 5);
    EXPECT_EQ(data.earnProperty.Coin(), 0);
    EXPECT_EQ(data.daubCount, daubsBefore + 1 + 2);
    EXPECT_EQ(view.charges, 2);
}

TEST_F(CardBoardTest, ABombDoesNotSetOffAnotherBombButDoesSetOffAnInstantBingo) {
    board.SetItemIndex(CellItem::Bomb, 0);
    board.SetItemIndex(CellItem::Bomb, 5);
    board.SetItemIndex(CellItem::Instant, 1);
    // The blast reaches 5 and 1. The bomb on 5 is replaced by a free daub without going off, so
    // its neighbour 10 stays untouched. No pattern is complete at this point, so the bingo can
    // only come from the Instant item on 1.
    CallAndDaub({0});
    EXPECT_EQ(board.Cell(5).item, CellItem::Daub);
    EXPECT_FALSE(board.IsFreeDaub(10));
    EXPECT_TRUE(board.IsBingo());
    EXPECT_EQ(view.bingos, 1);
}

TEST_F(CardBoardTest, DaubingAnInstantCellGivesTheBingo) {
    // Cell 18 is in none of the room's patterns, so the item alone must give the bingo.
    board.SetItemIndex(CellItem::Instant, 18);
    CallAndDaub({18});
    EXPECT_TRUE(board.IsBingo());
    EXPECT_EQ(board.Cell(18).item, CellItem::None);
}

TEST_F(CardBoardTest, FreeDaubsCountAsDaubsAndDaubDoubleNeedsTwoCells) {
    board.SetItem(ItemType::DaubDouble);
    int daubItems = 0;
    for (int i = 0; i < CARD_CELL_COUNT; ++i) daubItems += board.Cell(i).item == CellItem::Daub;
    EXPECT_EQ(daubItems, 2);
    // Free daubs count as soon as they are placed, with no tap and no called number.
    EXPECT_EQ(data.daubCount, 2);

    // Leave a single normal cell.
    const std::vector<int> normal = board.GetNormalCells();
    const int last = normal.front();
    // A cell that holds an item is no longer normal, so coins on all the others leave a single
    // place for the next item.
    for (int i : normal) {
        if (i != last) board.SetItemIndex(CellItem::Coin, i);
    }
    ASSERT_EQ(board.GetNormalCells(), std::vector<int>{last});
    // Only one of the two daubs finds room, which takes the count from 2 to 3. With no normal cell
    // left, the two calls after that do nothing.
    board.SetItem(ItemType::DaubDouble);
    EXPECT_EQ(board.Cell(last).item, CellItem::Daub);
    EXPECT_EQ(data.daubCount, 3);
    board.SetItem(ItemType::DaubDouble);
    board.SetItem(CellItem::Exp);
    EXPECT_EQ(data.daubCount, 3);
}

TEST_F(CardBoardTest, PowerItemsMapToCellItems) {
    struct Case {
        ItemType type;
        CellItem cell;
        int count;
    };
    // The count is the number of cells that hold an item afterwards. A bomb fills just one,
    // because it goes off when its cell is daubed, not when it is placed. None and Shop have no
    // cell item and must leave the card empty.
    const Case cases[] = {
        {ItemType::Coin, CellItem::Coin, 1},       {ItemType::Chest, CellItem::Chest, 1},
        {ItemType::DaubSingle, CellItem::Daub, 1}, {ItemType::DaubDouble, CellItem::Daub, 2},
        {ItemType::Bomb, CellItem::Bomb, 1},       {ItemType::Instant, CellItem::Instant, 1},
        {ItemType::None, CellItem::None, 0},       {ItemType::Shop, CellItem::None, 0},
    };
    for (const Case& c : cases) {
        GameData d;
        d.currentTheme = Theme();
        CardBoard b(d);
        b.SetNumbers(OrderedNumbers());
        b.SetItem(c.type);
        int placed = 0;
        for (int i = 0; i < CARD_CELL_COUNT; ++i) {
            if (b.Cell(i).item != CellItem::None) {
                EXPECT_EQ(b.Cell(i).item, c.cell) << static_cast<int>(c.type);
                ++placed;
            }
        }
        EXPECT_EQ(placed, c.count) << static_cast<int>(c.type);
    }
}

TEST_F(CardBoardTest, AFreeDaubOverAnInstantItemGivesTheBingo) {
    board.SetItemIndex(CellItem::Instant, 3);
    // A free daub replaces the item under it, but an Instant still takes effect; coins and bombs
    // covered this way are lost.
    board.SetItemIndex(CellItem::Daub, 3);
    EXPECT_TRUE(board.IsBingo());
}

TEST_F(CardBoardTest, DefaultItemsAreThreeInNormalRoomsAndSometimesFourInTournaments) {
    board.SetDefaultItems();
    std::multiset<CellItem> items;
    for (int i = 0; i < CARD_CELL_COUNT; ++i) {
        if (board.Cell(i).item != CellItem::None) items.insert(board.Cell(i).item);
    }
    EXPECT_EQ(items, (std::multiset<CellItem>{CellItem::Exp, CellItem::Coin, CellItem::Chest}));
    EXPECT_EQ(board.Cell(CARD_CENTER_INDEX).item, CellItem::None);

    // The room's id decides which rule applies: 10010 is a normal room, 20010 a tournament.
    Theme().id = 20010;
    std::set<int> counts;
    int extraChests = 0, extraCoins = 0;
    for (int round = 0; round < 400; ++round) {
        GameData d;
        d.currentTheme = Theme();
        CardBoard b(d);
        b.SetNumbers(OrderedNumbers());
        b.SetDefaultItems();
        int n = 0, chests = 0, coins = 0;
        for (int i = 0; i < CARD_CELL_COUNT; ++i) {
            n += b.Cell(i).item != CellItem::None;
            chests += b.Cell(i).item == CellItem::Chest;
            coins += b.Cell(i).item == CellItem::Coin;
        }
        counts.insert(n);
        // Every card starts with one chest and one coin, so only what goes beyond one is the
        // tournament's extra item.
        extraChests += chests - 1;
        extraCoins += coins - 1;
    }
    EXPECT_EQ(counts, (std::set<int>{3, 4}));
    // 70 % a chest; of the rest, 40 % a coin (12 % in all).
    EXPECT_NEAR(extraChests / 400.0, 0.70, 0.07);
    EXPECT_NEAR(extraCoins / 400.0, 0.12, 0.05);
}

TEST_F(CardBoardTest, NoItemIsPlacedWhenNoNormalCellIsLeft) {
    // None of these numbers is called, so the taps leave wrong daubs, and those cells too stop
    // being normal. The centre ignores its tap but was never normal.
    for (int i = 0; i < CARD_CELL_COUNT; ++i) board.OnClick(i);
    EXPECT_TRUE(board.GetNormalCells().empty());
    board.SetDefaultItems();
    for (int i = 0; i < CARD_CELL_COUNT; ++i) EXPECT_EQ(board.Cell(i).item, CellItem::None);
    // Valid cells are 0 to 24, so both indices lie just outside and must be ignored.
    board.SetItemIndex(CellItem::Coin, 25);
    board.SetItemIndex(CellItem::Coin, -1);
}

TEST_F(CardBoardTest, AnAutoDaubCardDaubsOneCellPerCallSilentlyAndClaimsByItself) {
    board.SetAutoDaub();
    // On an automatic card a tap does nothing, so the player cannot leave a wrong daub that would
    // spoil the claim.
    board.OnClick(0);
    EXPECT_FALSE(board.Cell(0).isDaub);

    for (int i : {0, 5, 10, 15}) {
        Call(i);
        board.CheckAutoDaub(NumberAt(i));
        EXPECT_TRUE(board.Cell(i).isDaub);
    }
    EXPECT_EQ(view.events.back(), "auto 15");
    EXPECT_EQ(data.daubCount, 4);
    EXPECT_EQ(view.charges, 4);
    EXPECT_FALSE(board.IsBingo());
    // A number the card lacks daubs nothing.
    data.calledNumbers.push_back(74);
    board.CheckAutoDaub(74);
    EXPECT_EQ(data.daubCount, 4);

    // Cell 20 completes the top row, and CheckAutoDaub claims the bingo in the same call, without
    // OnClickBingo.
    Call(20);
    board.CheckAutoDaub(NumberAt(20));
    EXPECT_TRUE(board.IsBingo());
    EXPECT_EQ(view.bingos, 1);
}

TEST_F(CardBoardTest, AnAutoDaubCardClaimsRightAfterAFreeDaubCompletesAPattern) {
    board.SetAutoDaub();
    // Corners 0, 4, 20 called and daubed; 24 is the only normal cell left free of items.
    for (int i : {0, 4, 20}) {
        Call(i);
        board.CheckAutoDaub(NumberAt(i));
    }
    // Exp items fill every other normal cell, so the single free daub has nowhere to go but 24.
    for (int i : board.GetNormalCells()) {
        if (i != 24) board.SetItemIndex(CellItem::Exp, i);
    }
    EXPECT_FALSE(board.IsBingo());
    // 24 holds 65, which is never called: a free daub covers its cell without a call. The claim
    // must follow inside SetItem, as no CheckAutoDaub comes after it.
    board.SetItem(ItemType::DaubSingle);
    EXPECT_EQ(board.Cell(24).item, CellItem::Daub);
    EXPECT_TRUE(board.IsBingo());
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

TEST(CardBoardGameDataTest, APlayersCardFollowsTheGameDataWhenItIsReplaced) {
    GameData::Destroy();
    // Built without a GameData of its own, the board has to fetch the shared instance each time it
    // needs it; a kept reference would dangle after the Destroy below.
    CardBoard board;
    board.SetNumbers(OrderedNumbers());
    // Connecting Facebook mid-run replaces the game data; the card must not hold the old one.
    GameData::Destroy();
    GameData& fresh = GameData::Instance();
    ThemeModel room;
    room.daubExp = 5;
    fresh.currentTheme = room;
    // The tap has to find this call in the new data and pay into it, so the totals below show that
    // both reading and writing moved over.
    fresh.calledNumbers.push_back(board.Cell(3).number);
    board.OnClick(3);
    EXPECT_EQ(fresh.earnProperty.Exp(), 5);
    EXPECT_EQ(fresh.daubCount, 1);
    GameData::Destroy();
}

}  // namespace
}  // namespace quill
