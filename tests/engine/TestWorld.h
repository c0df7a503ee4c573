#pragma once
// Drives a World frame by frame at exactly 60 fps, as the headless back end
// does, without any window or sound.
#include "engine/node/World.h"

namespace enginetest {

inline void Frame(engine::World& w, engine::Ticks ticks = engine::TICKS_PER_FRAME) {
    w.BeginFrame(ticks);
    w.RunPreUpdate();
    w.UpdateTree();
    w.StepTweens();
    w.RunRoutines();
    w.LateUpdateTree();
    w.RunEndOfFrame();
    w.FreeDestroyed();
}

inline void Frames(engine::World& w, int n) {
    for (int i = 0; i < n; ++i) Frame(w);
}

}  // namespace enginetest
