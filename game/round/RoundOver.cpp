#include "game/round/RoundOver.h"

#include "engine/node/Node.h"
#include "engine/tween/NodeTweens.h"

namespace quill {

void RoundOver::Start() {
    TarnPopup::Start();
    if (!rtPopup || !rtText) return;
    rtPopup->SetPositionX(-2500);
    rtText->SetPositionX(-2500);
    auto panel = engine::NewSequence(*rtPopup);
    panel->Append(engine::DoMoveX(*rtPopup, 0, 1.0)->SetEase(engine::Ease::OutBack));
    panel->AppendInterval(1.0);
    panel->Append(engine::DoMoveX(*rtPopup, 2500, 0.5)->SetEase(engine::Ease::InBack));

    auto text = engine::NewSequence(*rtText);
    text->AppendInterval(0.5);
    text->Append(engine::DoMoveX(*rtText, 0, 0.6)->SetEase(engine::Ease::OutBack));
    // Leaves together with the panel, two seconds in.
    text->AppendInterval(2.0 - 1.1);
    text->Append(engine::DoMoveX(*rtText, 2500, 0.3)->SetEase(engine::Ease::InBack));
}

}  // namespace quill
