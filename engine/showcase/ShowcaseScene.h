#pragma once
// The behaviour of the showcase: counts seconds, reacts to its button.
#include "engine/node/Component.h"

namespace engine {

class Text;

class ShowcaseScene : public Component {
  public:
    Text* clock = nullptr;    // seconds since the scene started
    Text* counter = nullptr;  // presses of the button
    int presses = 0;

    void Start() override;
    void OnClickPress();

  private:
    Routine CountSeconds();
};

}  // namespace engine
