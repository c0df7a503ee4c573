#pragma once
// A called ball in the rack: its column's picture and its number. Its shine
// goes out a second after it appears.
#include "engine/node/Component.h"

namespace quill {

class Ball : public engine::Component {
public:
    engine::Node* imgBall = nullptr;
    engine::Node* txtNumber = nullptr;
    engine::Node* shine = nullptr;

    void Start() override;
    void SetNumber(int number);
    int Number() const { return _number; }

private:
    int _number = 0;
};

}  // namespace quill
