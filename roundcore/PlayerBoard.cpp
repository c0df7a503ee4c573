#include "roundcore/PlayerBoard.h"

#include "common/records/ThemeModel.h"
#include "roundcore/RuleRandom.h"

namespace quill {

PlayerBoard::PlayerBoard() {
    _cells.reserve(CARD_CELL_COUNT);
    for (int number : CardGrid::Deal()) {
        PlayerCell cell;
        cell.number = number;
        _cells.push_back(cell);
    }
    _cells[CARD_CENTER_INDEX].FreeDaub();
}

float PlayerBoard::DrawReactionDelay() {
    // The shared source draws integers only; 24 bits of one draw give an
    // even spread over the range in single precision.
    const float unit = static_cast<float>(rules::Next() >> 40) / 16777216.0f;
    return 2.0f + 3.0f * unit;
}

PlayerBoard::Reaction PlayerBoard::React(int number, const ThemeModel& theme) {
    Reaction r;
    // The charge alone decides; with playerPower 0 it fires even while cooling.
    if (_power >= theme.playerPower) {
        r.powerFired = true;
        if (rules::Range(0, 999) < theme.playerFree) {
            r.freeDaubIndex = rules::Range(0, CARD_CELL_COUNT - 1);
            _cells[r.freeDaubIndex].FreeDaub();
        } else if (rules::Range(0, 999) < theme.playerInstant) {
            r.instantClaim = true;
        }
        _power = 0;
        isCoolTime = true;
    }

    // Only daubs charge the power, and none while it cools down.
    for (PlayerCell& cell : _cells) {
        if (cell.number == number) {
            cell.Daub();
            if (!isCoolTime) _power += 1;
            break;
        }
    }

    r.completePatterns = CountCompletePatterns(theme.winPatterns);
    if (r.completePatterns > 0) r.patternClaim = rules::Range(0, 999) > theme.playerMiss;
    return r;
}

int PlayerBoard::CountCompletePatterns(const std::vector<std::vector<int>>& patterns) const {
    int count = 0;
    for (const auto& pattern : patterns) {
        bool complete = true;
        for (int index : pattern) {
            if (index < 0 || index >= CARD_CELL_COUNT ||
                !(_cells[index].IsDaub() || _cells[index].IsFreeDaub())) {
                complete = false;
                break;
            }
        }
        if (complete) ++count;
    }
    return count;
}

}  // namespace quill
