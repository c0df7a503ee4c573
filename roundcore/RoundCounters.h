#pragma once
// What one round is played in and what it has counted so far: the room, the
// cards bought, the called numbers, the places taken and the earned and used
// counters. The game's data carries one (GameData derives from it); the
// simulator gives each of its rounds its own.
#include <optional>
#include <vector>

#include "common/records/RoundProperties.h"
#include "common/records/ThemeModel.h"

namespace quill {

struct RoundCounters {
    std::optional<ThemeModel> currentTheme;
    int cardCount = 0;
    int autoDaubCount = 0;
    int bingoCount = 0;
    int daubCount = 0;
    std::vector<int> bingoPlaces;  // winner places taken this round, 1 = first
    std::vector<int> calledNumbers;
    EarnProperty earnProperty;
    UsedProperty usedProperty;

    // Counters of a fresh round (the room and the cards stay).
    void ClearRound() {
        calledNumbers.clear();
        bingoPlaces.clear();
        earnProperty.Clear();
        usedProperty.Clear();
        bingoCount = 0;
        daubCount = 0;
    }
};

}  // namespace quill
