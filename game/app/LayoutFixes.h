#pragma once
// Corrections the program applies to screens built elsewhere until their
// layouts carry them. Each is harmless once the layout has it.
//
// The round: the power meter's glow, item picture and lights lie over its
// button and took the presses meant for it, so the offered item could never
// be fired by touch. They let presses through.
#include "engine/node/Component.h"

namespace engine {
class Node;
}

namespace quill {

// Lets presses through every picture drawn over the power button.
void LetPressesThroughPowerOverlays(engine::Node& gameSceneRoot);

// Applies the fixes to each screen as it opens.
class LayoutFixes : public engine::Component {
public:
    void Update(double dt) override;

private:
    const void* _round = nullptr;
};

}  // namespace quill
