/*
 * Shows five images in turn and speaks a word with each, then closes the popup; Start launches the
 * routine that does it.
 */
#include "game/round/GameCountdown.h"

#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/round/RoundHost.h"

namespace quill {

void GameCountdown::Start() {
    TarnPopup::Start();
    StartRoutine(CountDown());
}

engine::Routine GameCountdown::CountDown() {
    static const char* const voices[] = {"Ready", "Three", "Two", "One", "Go"};
    co_await engine::WaitSeconds(1);
    for (int i = 0; i < 5; ++i) {
        if (engine::Node* img = imgReadys[i]) {
            // The sequence takes 0.3 + 0.2 + 0.3 = 0.8 s, so an image is gone before the next one
            // starts a second later.
            auto seq = engine::NewSequence(*img);
            seq->Append(engine::DoScale(*img, 1.0f, 0.3)->SetEase(engine::Ease::OutBack));
            seq->AppendInterval(0.2);
            seq->Append(engine::DoScale(*img, 0.0f, 0.3));
        }
        RoundHost::Current().PlayVoice(voices[i]);
        co_await engine::WaitSeconds(1);
    }
    Close();
}

}  // namespace quill
