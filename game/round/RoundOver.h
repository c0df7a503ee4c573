#pragma once
// The banner that ends a round: it slides in from the left, holds, and slides
// off to the right. It stays open off screen under the popups that follow.
#include "engine/node/Component.h"

namespace quill {

class RoundOver : public engine::Component {
public:
    engine::Node* rtPopup = nullptr;
    engine::Node* rtText = nullptr;

    void Start() override;
    void OnBackButtonPressed() {}
};

}  // namespace quill
