#pragma once
// The popup that opens a round: ready, three, two, one, go, a second each.
// It lasts six seconds and closes as the first number is called.
#include <array>

#include "engine/routine/Routine.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class GameCountdown : public TarnPopup {
  public:
    std::array<engine::Node*, 5> imgReadys{};

    void Start() override;
    // The back key cannot skip the countdown.
    void OnBackButtonPressed() override {}

    engine::Routine CountDown();
};

}  // namespace quill
