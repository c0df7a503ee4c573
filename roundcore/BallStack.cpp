/*
 * Shuffles 1..75 once, hands the numbers out from the front, and maps numbers and rack places to
 * pictures and positions.
 */
#include "roundcore/BallStack.h"

#include <numeric>
#include <vector>

#include "roundcore/RuleRandom.h"

namespace quill {

BallStack::BallStack() {
    std::vector<int> all(75);
    std::iota(all.begin(), all.end(), 1);
    rules::Shuffle(all);
    _numbers.assign(all.begin(), all.end());
}

int BallStack::Take() {
    const int n = _numbers.front();
    _numbers.pop_front();
    return n;
}

const char* BallStack::BallSprite(int number) {
    static const char* const names[] = {"ballB", "ballI", "ballN", "ballG", "ballO"};
    // 15 gives 14 / 15 = 0, the B ball, and 16 gives 1; the clamps keep other numbers inside the
    // table.
    int column = (number - 1) / 15;
    if (column < 0) column = 0;
    if (column > 4) column = 4;
    return names[column];
}

float BallStack::BallX(int i) {
    if (i == 0) return -200.f;
    if (i == 1) return -92.f;
    return 100.f * static_cast<float>(i) - 195.f;
}

}  // namespace quill
