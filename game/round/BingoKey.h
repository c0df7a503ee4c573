#pragma once
// The claim key of keyboard play: B presses the BINGO button of the card
// holding the keyboard focus, or else of the first card on screen whose
// button can be pressed, as a tap on it would. Does nothing while keyboard
// play is off.
#include "engine/node/Component.h"

namespace quill {

class Card;
class GameScene;

class BingoKey : public engine::Component {
  public:
    GameScene* scene = nullptr;

    void Update(double dt) override;

    // The card B claims on now; nullptr when no button can be pressed.
    Card* Target() const;
};

}  // namespace quill
