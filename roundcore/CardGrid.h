#pragma once
// The numbering every card shares: 25 cells, index = 5 x column + row, with
// columns B I N G O = 0..4 left to right and rows 0..4 top to bottom. The
// opponents' hidden cards use it too, so the room's patterns fit both.
#include <array>
#include <vector>

namespace quill {

inline constexpr int CARD_CELL_COUNT = 25;
inline constexpr int CARD_CENTER_INDEX = 12;

struct CardGrid {
    // Five distinct numbers per column from 15c + 1 .. 15c + 15, in index
    // order. Each column is one shuffle of the records library's source, B
    // first, so a seeded deal repeats.
    static std::array<int, CARD_CELL_COUNT> Deal();

    // The up, down, left and right neighbours a bomb on this cell reaches,
    // in the order left column, right column, row above, row below. Edges
    // do not wrap.
    static std::vector<int> BombNeighbours(int index, int cellCount = CARD_CELL_COUNT);

    // The column light a called number turns on: B = 0 .. O = 4.
    static int ColumnOf(int number) { return (number - 1) / 15; }
};

}  // namespace quill
