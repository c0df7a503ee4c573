#pragma once
// The device back key (Escape) of a scene: once released, it goes to the top
// popup when one is open; otherwise the scene's own action runs (none for
// the start-up and tutorial scenes).
#include <functional>

#include "engine/node/Component.h"

namespace quill {

class BackKey : public engine::Component {
  public:
    std::function<void()> onBackWithoutPopup;

    void Update(double dt) override;
    // What one release of the key does.
    void Press();
};

}  // namespace quill
