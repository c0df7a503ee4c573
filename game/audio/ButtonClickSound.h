#pragma once
// Plays the click effect when its object is clicked, unless the object's
// button is disabled. An object without a button always clicks.
#include "engine/input/PointerHandlers.h"
#include "engine/node/Component.h"

namespace engine {
class Button;
}

namespace quill {

class ButtonClickSound : public engine::Component, public engine::PointerClickHandler {
  public:
    engine::Button* button = nullptr;

    void Start() override;
    void OnPointerClick(engine::PointerEventData&) override;
};

}  // namespace quill
