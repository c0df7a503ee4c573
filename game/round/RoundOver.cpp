#include "game/round/RoundOver.h"

#include "engine/node/Node.h"
#include "engine/tween/NodeTweens.h"

namespace quill {

void RoundOver::Start() {
    TarnPopup::Start();
    if (!rtPopup || !rtText) return;
    // The text rides on its ribbon: sliding the two on their own timings
    // left the words at one edge of the screen and an empty ribbon at the
    // other. It pops in once the ribbon is nearly in place instead.
    if (rtText->Parent() != rtPopup) rtText->SetParent(rtPopup);
    rtText->SetPosition({0, 0});
    rtText->SetScale(0.0f);
    rtPopup->SetPositionX(-2500);
    auto panel = engine::NewSequence(*rtPopup);
    panel->Append(engine::DoMoveX(*rtPopup, 0, 1.0)->SetEase(engine::Ease::OutBack));
    panel->AppendInterval(1.0);
    panel->Append(engine::DoMoveX(*rtPopup, 2500, 0.5)->SetEase(engine::Ease::InBack));

    auto text = engine::NewSequence(*rtText);
    text->AppendInterval(0.5);
    text->Append(engine::DoScale(*rtText, 1.0f, 0.6)->SetEase(engine::Ease::OutBack));
}

}  // namespace quill
