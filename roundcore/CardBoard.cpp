#include "roundcore/CardBoard.h"

#include <algorithm>

#include "common/records/Define.h"
#include "roundcore/RuleRandom.h"

namespace quill {

RoundCounters& (*CardBoard::defaultData)() = nullptr;

RoundCounters& CardBoard::Data() const {
    if (_data) return *_data;
    // A board of no round at all (a card alone in a test) plays on its own.
    static RoundCounters none;
    return defaultData ? defaultData() : none;
}

const ThemeModel& CardBoard::Theme() const {
    // Outside a room (a card on its own in a tool) the card plays to no patterns.
    static const ThemeModel none;
    return Data().currentTheme ? *Data().currentTheme : none;
}

void CardBoard::Deal() {
    SetNumbers(CardGrid::Deal());
}

void CardBoard::SetNumbers(const std::array<int, CARD_CELL_COUNT>& numbers) {
    _cells.assign(CARD_CELL_COUNT, CardCell{});
    for (int i = 0; i < CARD_CELL_COUNT; ++i) _cells[i].number = numbers[i];
    // The centre keeps its dealt number; it never matters.
    _cells[CARD_CENTER_INDEX].isCenter = true;
}

bool CardBoard::IsFreeDaub(int index) const {
    const CardCell& c = _cells[index];
    return c.isCenter || c.item == CellItem::Daub;
}

bool CardBoard::IsValidNumber(int index) const {
    const auto& called = Data().calledNumbers;
    if (!_callsOnlyGrow)
        return std::find(called.begin(), called.end(), _cells[index].number) != called.end();
    // The calls only grow within a round; a shorter list is a new round.
    if (called.size() < _calledSeen) {
        _called = {};
        _calledSeen = 0;
    }
    for (; _calledSeen < called.size(); ++_calledSeen) {
        const int n = called[_calledSeen];
        if (n >= 0 && n < 128) _called[n >> 6] |= std::uint64_t{1} << (n & 63);
    }
    const int n = _cells[index].number;
    return n >= 0 && n < 128 && (_called[n >> 6] >> (n & 63) & 1) != 0;
}

bool CardBoard::IsCovered(int index) const {
    return IsFreeDaub(index) || (_cells[index].isDaub && IsValidNumber(index));
}

std::vector<int> CardBoard::GetNormalCells() const {
    std::vector<int> out;
    for (int i = 0; i < CellCount(); ++i) {
        const CardCell& c = _cells[i];
        if (c.item == CellItem::None && !c.isDaub && !c.isCenter) out.push_back(i);
    }
    return out;
}

void CardBoard::PlaceItem(int index, CellItem item) {
    CardCell& cell = _cells[index];
    if (_view) _view->OnCellItemChanged(index, item);
    if (item == CellItem::Daub) {
        // A free daub over an instant bingo still gives the bingo.
        if (cell.item == CellItem::Instant) Bingo();
        Data().daubCount += 1;
    }
    cell.item = item;
}

void CardBoard::SetItem(CellItem item) {
    std::vector<int> normal = GetNormalCells();
    if (normal.empty()) return;
    rules::Shuffle(normal);
    PlaceItem(normal[0], item);
}

void CardBoard::SetItem(ItemType item) {
    switch (item) {
        case ItemType::Coin:
            SetItem(CellItem::Coin);
            break;
        case ItemType::Chest:
            SetItem(CellItem::Chest);
            break;
        case ItemType::DaubSingle:
            SetItem(CellItem::Daub);
            break;
        case ItemType::DaubDouble: {
            // Both from one shuffle, so they land on two different cells.
            std::vector<int> normal = GetNormalCells();
            rules::Shuffle(normal);
            for (std::size_t i = 0; i < normal.size() && i < 2; ++i)
                PlaceItem(normal[i], CellItem::Daub);
            break;
        }
        case ItemType::Bomb:
            SetItem(CellItem::Bomb);
            break;
        case ItemType::Instant:
            SetItem(CellItem::Instant);
            break;
        case ItemType::None:
        case ItemType::Shop:
            break;
    }
    // Between calls nothing else would notice a pattern a free daub completed.
    if (_isAutoDaub && !_isBingo && CheckBingo()) Bingo();
}

void CardBoard::SetItemIndex(CellItem item, int index) {
    if (index < 0 || index >= CellCount()) return;
    PlaceItem(index, item);
}

void CardBoard::SetDefaultItems() {
    SetItem(CellItem::Exp);
    SetItem(CellItem::Coin);
    SetItem(CellItem::Chest);
    if (Theme().id > Define::THEME_RANGE_TOURNAMENT) {
        if (rules::Range(0, 99) < 70) {
            SetItem(CellItem::Chest);
        } else if (rules::Range(0, 99) < 40) {
            SetItem(CellItem::Coin);
        }
    }
}

void CardBoard::OnClick(int index) {
    if (_isAutoDaub) return;
    const CardCell& cell = _cells[index];
    if (cell.isDaub || cell.item == CellItem::Daub || cell.isCenter) {
        // Only a daub made too early can be taken back.
        if (!IsValidNumber(index) && !cell.isCenter) UnDaub(index);
        return;
    }
    Daub(index, false);
}

void CardBoard::Daub(int index, bool isAutoDaub) {
    _cells[index].isDaub = true;
    if (_view) _view->OnCellDaubed(index, isAutoDaub);
    // A wrong daub earns nothing, not even once its number comes up.
    if (!IsValidNumber(index)) return;
    if (_view) _view->OnChargePower();

    const ThemeModel& theme = Theme();
    EarnProperty& earn = Data().earnProperty;
    earn.SetExp(earn.Exp() + theme.daubExp);
    Data().daubCount += 1;

    const CellItem item = _cells[index].item;
    switch (item) {
        case CellItem::Exp:
            earn.SetExp(earn.Exp() + theme.itemExp);
            break;
        case CellItem::Chest:
            earn.SetChest(earn.Chest() + 1);
            break;
        case CellItem::Key:
            earn.SetKey(earn.Key() + theme.itemKey);
            break;
        case CellItem::Coin:
            earn.SetCoin(earn.Coin() + theme.itemCoin);
            break;
        case CellItem::Bomb:
            Bomb(index);
            break;
        case CellItem::Instant:
            Bingo();
            break;
        case CellItem::None:
        case CellItem::Daub:
            break;
    }
    if (item != CellItem::None) PlaceItem(index, CellItem::None);

    const int exp = theme.daubExp + (item == CellItem::Exp ? theme.itemExp : 0);
    if (_view) _view->OnGoodDaub(index, item, exp);
}

void CardBoard::UnDaub(int index) {
    _cells[index].isDaub = false;
    if (_view) _view->OnCellUndaubed(index);
}

void CardBoard::CheckAutoDaub(int number) {
    if (!_isAutoDaub || _isBingo) return;
    for (int i = 0; i < CellCount(); ++i) {
        const CardCell& c = _cells[i];
        if (c.number == number && !c.isDaub && c.item != CellItem::Daub && !c.isCenter) {
            Daub(i, true);
            break;
        }
    }
    if (CheckBingo()) Bingo();
}

bool CardBoard::CheckBingo() const {
    int count = 0;
    bool spoiled = false;
    for (const auto& pattern : Theme().winPatterns) {
        bool complete = true;
        for (int index : pattern) {
            // A pattern naming a cell the card lacks can never be complete.
            if (index < 0 || index >= CellCount()) {
                complete = false;
                break;
            }
            const CardCell& c = _cells[index];
            if (c.isDaub && !IsFreeDaub(index) && !IsValidNumber(index)) spoiled = true;
            // Cells past the first uncovered one are never looked at.
            if (!IsCovered(index)) {
                complete = false;
                break;
            }
        }
        if (complete) ++count;
    }
    return count > 0 && !spoiled;
}

bool CardBoard::OnClickBingo() {
    if (!CheckBingo()) return false;
    Bingo();
    return true;
}

void CardBoard::Bingo() {
    if (_isBingo) return;
    _isBingo = true;
    if (_view) _view->OnBingo();
}

void CardBoard::Bomb(int cellIndex) {
    for (int n : CardGrid::BombNeighbours(cellIndex, CellCount())) {
        if (IsFreeDaub(n) || IsCovered(n)) continue;
        PlaceItem(n, CellItem::Daub);
    }
}

}  // namespace quill
