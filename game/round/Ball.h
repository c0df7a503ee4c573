#pragma once
// A called ball in the rack: its column's picture and its number. Its shine
// flares and twinkles as it appears and goes out a second later.
#include "engine/node/Component.h"

namespace quill {

class Ball : public engine::Component {
  public:
    engine::Node* imgBall = nullptr;
    engine::Node* txtNumber = nullptr;
    engine::Node* shine = nullptr;

    static constexpr double SHINE_SECONDS = 1.0;
    static constexpr double SHINE_FLARE = 0.2;
    static constexpr double SHINE_TWINKLE = 0.25;
    static constexpr double SHINE_FADE = 0.3;

    void Start() override;
    void SetNumber(int number);
    int Number() const { return _number; }

  private:
    int _number = 0;
};

}  // namespace quill
