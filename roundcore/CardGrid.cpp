/*
 * Deals a card column by column and finds the cells around a bomb.
 */
#include "roundcore/CardGrid.h"

#include <numeric>

#include "roundcore/RuleRandom.h"

namespace quill {

std::array<int, CARD_CELL_COUNT> CardGrid::Deal() {
    std::array<int, CARD_CELL_COUNT> numbers{};
    for (int c = 0; c < 5; ++c) {
        std::vector<int> column(15);
        std::iota(column.begin(), column.end(), 15 * c + 1);
        rules::Shuffle(column);
        for (int row = 0; row < 5; ++row) numbers[5 * c + row] = column[row];
    }
    return numbers;
}

std::vector<int> CardGrid::BombNeighbours(int index, int cellCount) {
    std::vector<int> out;
    if (index - 5 >= 0) out.push_back(index - 5);
    if (index + 5 < cellCount) out.push_back(index + 5);
    // Index 10 is the top of column 2: 9 % 5 = 4 shows that the cell before it is the bottom of
    // column 1, so it is left out.
    if (index - 1 >= 0 && (index - 1) % 5 != 4) out.push_back(index - 1);
    if ((index + 1) % 5 != 0 && index + 1 < cellCount) out.push_back(index + 1);
    return out;
}

}  // namespace quill
