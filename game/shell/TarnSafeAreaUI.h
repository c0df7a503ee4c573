#pragma once
// Fits its node to the device's safe area (inside notches and rounded
// corners) when it starts. A device without insets at the bottom (safe area
// y 0) keeps the layout as built.
#include <functional>

#include "engine/device/DeviceFacts.h"
#include "engine/node/Component.h"

namespace quill {

class TarnSafeAreaUI : public engine::Component {
  public:
    // Where the device facts come from; start-up points it at the device
    // bridge. Unset: a screen without insets.
    static inline std::function<engine::DeviceFacts()> deviceFacts;

    void Start() override;
    // Covers, within the parent, the same share of it that the safe area
    // covers of the screen.
    void Apply(const engine::DeviceFacts& facts);
};

}  // namespace quill
