#pragma once
// One simulated opponent of the round: a component with no looks over one of
// the rules' hidden cards (a `PlayerBoard` of the round's `RoundCore`, which
// reacts to every call on the round's clock and reports the claims).
#include "engine/node/Component.h"
#include "game/round/PlayerBoard.h"
#include "roundcore/RoundCore.h"

namespace quill {

class Player : public engine::Component {
  public:
    void Bind(RoundCore* core, int index) {
        _core = core;
        _index = index;
    }

    // The claim; an opponent claims once, however many of its reactions and
    // powers find a bingo.
    void Bingo() {
        if (_core) _core->OpponentBingo(_index);
    }

    bool IsBingo() const { return _core && Board().isBingo; }
    bool IsCoolTime() const { return _core && Board().isCoolTime; }
    const PlayerBoard& Board() const { return _core->Opponent(_index); }

  private:
    RoundCore* _core = nullptr;
    int _index = 0;
};

}  // namespace quill
