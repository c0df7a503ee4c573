#pragma once
// Lets a step routine wait for a tween: `co_await WaitForTween(t);` resumes at
// the routine point of the frame the tween completed or was killed on.
#include <utility>

#include "engine/routine/Waits.h"
#include "engine/tween/Tween.h"

namespace engine {

struct WaitForTween : WaitUntil {
    explicit WaitForTween(TweenPtr t)
        : WaitUntil([t = std::move(t)] { return !t || !t->IsActive(); }) {}
};

}  // namespace engine
