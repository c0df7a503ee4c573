#pragma once
// After a round with at least one bingo: how many bingos the player made and
// at which places, then on to the reward popup.
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class SummaryPopup : public TarnPopup {
  public:
    static constexpr const char* SUMMARY_BINGO_CARD = "SUMMARY_BINGO_CARD";
    static constexpr const char* POPUP_REWARD = "POPUP_REWARD";

    engine::Node* rtContinueButton = nullptr;
    engine::Node* imgBingoCount = nullptr;
    // The picture for n bingos at n - 1.
    std::vector<std::string> spBingoCountNums = {"num_1", "num_2", "num_3", "num_4", "num_5",
                                                 "num_6", "num_7", "num_8", "num_9"};
    // The title's parts; the sixth is the plural's and shows from two bingos.
    std::vector<engine::Node*> bingoTexts;
    engine::Node* cardPlaceParent = nullptr;

    void Start() override;
    // The back key does nothing here.
    void OnBackButtonPressed() override {}
    // Bound to the continue button.
    void Continue();

    engine::Routine ShowSummary();

    // The place cards, left to right, once shown.
    std::vector<int> ShownPlaces() const;

  private:
    std::vector<engine::Node*> _cards;
};

}  // namespace quill
