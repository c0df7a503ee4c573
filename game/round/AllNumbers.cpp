/*
 * Lights a called number's cell: the picture comes on and the text turns blue, and nothing here
 * unlights it.
 */
#include "game/round/AllNumbers.h"

#include "engine/node/Node.h"
#include "game/ui/Widgets.h"

namespace quill {

void AllNumbers::MarkNumber(int number) {
    if (number < 1 || static_cast<int>(numbers.size()) < number) return;
    NumberCell& cell = numbers[number - 1];
    Show(cell.image, true);
    SetTextColor(cell.text, {2 / 255.0f, 89 / 255.0f, 194 / 255.0f, 1});
}

}  // namespace quill
