/*
 * Plays an opponent's hidden card one called number at a time. React lets a full charge fire
 * first, then daubs the number, counts the complete patterns and draws whether to claim. Covered
 * cells are kept twice, as flags in _cells and as bits in _covered, and a change must reach both
 * or the two React overloads would count differently.
 */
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
    _covered = std::uint32_t{1} << CARD_CENTER_INDEX;
}

float PlayerBoard::DrawReactionDelay() {
    // The shared source draws integers only; 24 bits of one draw give an
    // even spread over the range in single precision.
    const float unit = static_cast<float>(rules::Next() >> 40) / 16777216.0f;
    return 2.0f + 3.0f * unit;
}

void PlayerBoard::PowerAndDaub(int number, const ThemeModel& theme, Reaction& r) {
    // The charge alone decides; with playerPower 0 it fires even while cooling.
    if (_power >= theme.playerPower) {
        r.powerFired = true;
        // Both chances are out of 1000, and the instant one is drawn only when the free daub
        // fails: with 300 and 500 it comes to 0.7 x 0.5 = 35 %.
        if (rules::Range(0, 999) < theme.playerFree) {
            // The cell may already be covered, in which case the power changes nothing on the
            // card.
            r.freeDaubIndex = rules::Range(0, CARD_CELL_COUNT - 1);
            _cells[r.freeDaubIndex].FreeDaub();
            _covered |= std::uint32_t{1} << r.freeDaubIndex;
        } else if (rules::Range(0, 999) < theme.playerInstant) {
            r.instantClaim = true;
        }
        _power = 0;
        // Set before the daub below, so the call that fires the power does not charge it again.
        isCoolTime = true;
    }

    // Only daubs charge the power, and none while it cools down.
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        PlayerCell& cell = _cells[i];
        // The numbers on a card are distinct, so the first match is the one. The free centre keeps
        // its number and still charges the power when called.
        if (cell.number == number) {
            cell.Daub();
            _covered |= std::uint32_t{1} << i;
            if (!isCoolTime) _power += 1;
            break;
        }
    }
}

void PlayerBoard::DrawClaim(const ThemeModel& theme, Reaction& r) {
    // With no complete pattern nothing is drawn, and several complete ones share a single draw.
    if (r.completePatterns > 0) r.patternClaim = rules::Range(0, 999) > theme.playerMiss;
}

PlayerBoard::Reaction PlayerBoard::React(int number, const ThemeModel& theme) {
    Reaction r;
    PowerAndDaub(number, theme, r);
    r.completePatterns = CountCompletePatterns(theme.winPatterns);
    DrawClaim(theme, r);
    return r;
}

PlayerBoard::Reaction PlayerBoard::React(int number, const ThemeModel& theme,
                                         const std::vector<std::uint32_t>& masks) {
    Reaction r;
    PowerAndDaub(number, theme, r);
    for (std::uint32_t m : masks) r.completePatterns += (_covered & m) == m;
    DrawClaim(theme, r);
    return r;
}

std::vector<std::uint32_t> PlayerBoard::PatternMasks(
    const std::vector<std::vector<int>>& patterns) {
    std::vector<std::uint32_t> out;
    out.reserve(patterns.size());
    for (const auto& pattern : patterns) {
        std::uint32_t m = 0;
        // Cells 0, 6 and 12 give 1 + 64 + 4096 = 4161. Cells use bits 0..24 only, so bit 31 is
        // never covered.
        for (int index : pattern)
            m |= index >= 0 && index < CARD_CELL_COUNT ? std::uint32_t{1} << index : 1u << 31;
        out.push_back(m);
    }
    return out;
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
