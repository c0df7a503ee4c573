#pragma once
// "POPUP_LEVEL_UP": the new level in large digits after a round that raised
// it, reported to the level leaderboard. Continue (or the back key) leads on:
// to the tournament lobby after a tournament round, to the room-unlock popup
// when the new level opens a classic room, else to card selection of the
// room just played, whatever the ticket balance.
//
// A seam: the round's reward popup opens this popup after a report that raised
// the level, so round code may include this header (and nothing else of the
// lobby).
#include <string>
#include <vector>

#include "common/records/ThemeModel.h"
#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class LevelUpPopup : public TarnPopup {
  public:
    static constexpr const char* POPUP_UNLOCK_THEME = "POPUP_UNLOCK_THEME";

    engine::Node* levelParent = nullptr;  // lays the digits out side by side
    // Digit pictures, index = digit.
    std::vector<std::string> spLevelNums;
    // The level before the round (set by the opener before the popup
    // starts); 0 when unknown: one level up.
    int fromLevel = 0;

    void Start() override;
    void Continue();
    void OnBackButtonPressed() override { Continue(); }

    // The digit pictures that spell a level, left to right.
    static std::vector<int> Digits(int level);
    // Each level reached, in turn: a round that raised two levels shows both.
    static std::vector<int> LevelsReached(int fromLevel, int level);
    // The classic rooms those levels open, in list order.
    static std::vector<ThemeModel> RoomsOpened(const std::vector<ThemeModel>& rooms, int fromLevel,
                                               int level);
    static constexpr double LEVEL_STEP_SECONDS = 0.7;

  private:
    void ShowLevel(int level);
    engine::Routine coStepLevels(std::vector<int> levels);
    bool _continued = false;
};

}  // namespace quill
