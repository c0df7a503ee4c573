#include "game/round/Ball.h"

#include <string>

#include "engine/node/Node.h"
#include "engine/tween/NodeTweens.h"
#include "game/round/BallStack.h"
#include "game/ui/Access.h"
#include "game/ui/Widgets.h"

namespace quill {

void Ball::Start() {
    if (!shine) return;
    // The glint is a flash: reduced motion goes without it.
    if (access::ReducedMotion()) {
        shine->SetActive(false);
        return;
    }
    // The glint flares up as the ball drops in, twinkles, fades and goes out
    // a second after the ball appeared.
    shine->SetActive(true);
    shine->SetAlpha(0);
    shine->SetScale(0.6f);
    engine::DoFade(*shine, 1, SHINE_FLARE);
    engine::DoScale(*shine, 1.15f, SHINE_FLARE)->SetEase(engine::Ease::OutBack);
    engine::DoScale(*shine, 0.9f, SHINE_TWINKLE)
        ->SetDelay(SHINE_FLARE)
        ->SetEase(engine::Ease::InOutSine)
        ->SetLoops(2, engine::LoopType::Yoyo);
    engine::DoFade(*shine, 0, SHINE_FADE)->SetDelay(SHINE_SECONDS - SHINE_FADE);
    // Its rays turn a little while it lasts.
    shine->SetRotation(0);
    engine::DoRotateBy(*shine, -20, SHINE_SECONDS);
    engine::NodeHandle s = shine->Handle();
    CallLater(SHINE_SECONDS, [s] {
        if (auto* n = s.Get()) n->SetActive(false);
    });
}

void Ball::SetNumber(int number) {
    _number = number;
    SetSprite(imgBall, BallStack::BallSprite(number), true);
    SetLabel(txtNumber, std::to_string(number));
}

}  // namespace quill
