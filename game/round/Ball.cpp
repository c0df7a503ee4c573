#include "game/round/Ball.h"

#include <string>

#include "engine/node/Node.h"
#include "game/round/BallStack.h"
#include "game/ui/Widgets.h"

namespace quill {

void Ball::Start() {
    if (!shine) return;
    engine::NodeHandle s = shine->Handle();
    CallLater(1.0, [s] {
        if (auto* n = s.Get()) n->SetActive(false);
    });
}

void Ball::SetNumber(int number) {
    _number = number;
    SetSprite(imgBall, BallStack::BallSprite(number), true);
    SetLabel(txtNumber, std::to_string(number));
}

}  // namespace quill
