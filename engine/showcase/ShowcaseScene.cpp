/*
 * Counts seconds in an endless routine and counts button presses, writing both to labels that may
 * be null.
 */
#include "engine/showcase/ShowcaseScene.h"

#include <string>

#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/ui/Text.h"

namespace engine {

void ShowcaseScene::Start() {
    StartRoutine(CountSeconds());
}

Routine ShowcaseScene::CountSeconds() {
    for (int s = 0;; ++s) {
        // The text is set before the wait, so 0 shows straight away.
        if (clock) clock->SetText("Routine: " + std::to_string(s) + " s");
        co_await WaitSeconds(1);
    }
}

void ShowcaseScene::OnClickPress() {
    ++presses;
    if (counter) counter->SetText("Pressed <SIZE=40>" + std::to_string(presses) + "</SIZE> times");
}

}  // namespace engine
