#pragma once
// One simulated opponent of the round: a component with no looks, playing
// its hidden card (`PlayerBoard`) against every called number and reporting
// its bingo to the round scene in `Static::gameScene`.
#include "engine/node/Component.h"
#include "engine/routine/Routine.h"
#include "game/round/PlayerBoard.h"

namespace quill {

class Player : public engine::Component {
  public:
    // The reaction to one called number. The round scene starts one per
    // opponent per call; two of them may overlap for a moment.
    engine::Routine CheckNumber(int number);

    // The claim; an opponent claims once, however many of its routines and
    // powers find a bingo.
    void Bingo();

    bool IsBingo() const { return _board.isBingo; }
    bool IsCoolTime() const { return _board.isCoolTime; }
    const PlayerBoard& Board() const { return _board; }

  private:
    PlayerBoard _board;
};

}  // namespace quill
