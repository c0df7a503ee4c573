#pragma once
// Makes its child from a template each time it is enabled and destroys it
// each time it is disabled, so a heavy subtree exists only while shown.
#include <string>

#include "engine/node/Component.h"

namespace quill {

class TarnAutoLoader : public engine::Component {
  public:
    TarnAutoLoader() = default;
    // The template comes in with the component: enabling follows at once.
    explicit TarnAutoLoader(std::string prefab) : prefabForLoad(std::move(prefab)) {}

    std::string prefabForLoad;
    engine::Node* child = nullptr;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace quill
