#pragma once
// The rules of one of the player's cards, apart from its looks: the dealt
// numbers, daubs, cell items, the claim check, bombs and auto-daub. The
// `Card` component owns one and draws what it reports through `CardView`;
// the tutorial drives one with fixed numbers and items.
//
// Everything the player earns from cells goes straight into the round
// counters handed in (`daubCount`, `earnProperty`); which numbers count as
// called is read from its `calledNumbers` at each step.
#include <array>
#include <cstdint>
#include <vector>

#include "common/records/Enums.h"
#include "roundcore/CardGrid.h"
#include "roundcore/RoundCounters.h"

namespace quill {

struct CardCell {
    int number = 0;
    bool isDaub = false;
    bool isCenter = false;
    CellItem item = CellItem::None;
};

// What the card's screen shows at each step. The rules call these in the
// order the steps happen; every hook defaults to doing nothing.
class CardView {
  public:
    virtual ~CardView() = default;
    // A cell's item changed (None hides it; Daub also hides the number).
    virtual void OnCellItemChanged(int /*index*/, CellItem /*item*/) {}
    // The daub mark went on; a player's own daub makes its sound here.
    virtual void OnCellDaubed(int /*index*/, bool /*isAutoDaub*/) {}
    virtual void OnCellUndaubed(int /*index*/) {}
    // A daub of a called number: charge the power meter.
    virtual void OnChargePower() {}
    // A daub of a called number: flash the ring, then float "+{exp} EXP".
    // collected is the item the cell gave up (None if it held none).
    virtual void OnGoodDaub(int /*index*/, CellItem /*collected*/, int /*exp*/) {}
    // The card's one bingo: hide the cells, report it to the round.
    virtual void OnBingo() {}
};

class CardBoard {
  public:
    // Plays on the counters defaultData answers, looked up at each step (the
    // game sets it to its GameData, which is replaced when Facebook is
    // connected mid-run).
    explicit CardBoard(CardView* view = nullptr) : _view(view) {}
    // Plays on given counters, which must outlive the board (tools, tests).
    explicit CardBoard(RoundCounters& data, CardView* view = nullptr) : _data(&data), _view(view) {}
    static RoundCounters& (*defaultData)();
    void SetView(CardView* view) { _view = view; }

    // Deals by 75-ball rules and marks the free centre.
    void Deal();
    // Lays out given numbers (index order) instead of dealing.
    void SetNumbers(const std::array<int, CARD_CELL_COUNT>& numbers);

    int CellCount() const { return static_cast<int>(_cells.size()); }
    const CardCell& Cell(int index) const { return _cells[index]; }

    // The counters' calls are only ever appended to (or cleared) while the
    // board plays: it may keep them as a set instead of searching the list.
    void SetCallsOnlyGrow() { _callsOnlyGrow = true; }

    bool IsFreeDaub(int index) const;
    bool IsValidNumber(int index) const;
    bool IsCovered(int index) const;
    // A called number the player still has to daub on this cell.
    bool WantsDaub(int index) const {
        const CardCell& c = _cells[index];
        return !c.isCenter && !c.isDaub && c.item != CellItem::Daub && IsValidNumber(index);
    }
    // Item-free, undaubed, non-centre cells in index order.
    std::vector<int> GetNormalCells() const;

    // Cell.SetItem: puts an item on a cell as it stands, with its side
    // effects (a Daub counts as a daub and sets off an Instant under it).
    void PlaceItem(int index, CellItem item);
    // On a random normal cell; nothing when none is left.
    void SetItem(CellItem item);
    // A power item's cell items on random normal cells, then an auto-daub
    // card claims if a free daub completed a pattern.
    void SetItem(ItemType item);
    // Ignored outside the card.
    void SetItemIndex(CellItem item, int index);
    // Exp, Coin, Chest, and in tournament rooms a chance of one more.
    void SetDefaultItems();

    // The player's tap on a cell.
    void OnClick(int index);
    void Daub(int index, bool isAutoDaub);
    void UnDaub(int index);

    void SetAutoDaub() { _isAutoDaub = true; }
    bool IsAutoDaub() const { return _isAutoDaub; }
    // Called for every number before the column light; daubs at most one cell.
    void CheckAutoDaub(int number);

    // True when a pattern is complete and no examined cell is a wrong daub.
    bool CheckBingo() const;
    // The claim button: true if it was a bingo, false if the penalty is due.
    bool OnClickBingo();
    // At most once per card.
    void Bingo();
    bool IsBingo() const { return _isBingo; }

    void Bomb(int cellIndex);

  private:
    const ThemeModel& Theme() const;
    RoundCounters& Data() const;

    RoundCounters* _data = nullptr;
    CardView* _view;
    std::vector<CardCell> _cells;
    bool _isAutoDaub = false;
    bool _isBingo = false;
    bool _callsOnlyGrow = false;
    // The called numbers as a set, caught up with calledNumbers when read.
    mutable std::array<std::uint64_t, 2> _called{};
    mutable std::size_t _calledSeen = 0;
};

}  // namespace quill
