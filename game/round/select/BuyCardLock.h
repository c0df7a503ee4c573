#pragma once
// The lock of one card-count button: a room sells only up to its maximum
// number of cards, and the buttons above it are shown chained and grey.
#include "engine/node/Component.h"

namespace quill {

class BuyCardLock : public engine::Component {
  public:
    // Outline colour of a locked button: RGB (70, 70, 70).
    static constexpr float LOCKED_GREY = 70.0f / 255.0f;

    engine::Node* button = nullptr;   // the card button
    engine::Node* outline = nullptr;  // node carrying the button's outline effect
    engine::Node* imgLock = nullptr;  // chains and padlock over the button

    // Locked: the button takes no presses, its outline turns dark grey and
    // every picture under it draws in grey. Unlocked leaves it as built.
    void SetLock(bool isLocked);
    bool IsLocked() const { return _isLocked; }

  private:
    bool _isLocked = false;
};

}  // namespace quill
