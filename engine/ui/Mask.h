#pragma once
// Clips the node's children to its rectangle, for drawing and for pointers.
// Under rotation the clip is the rectangle's bounding box.
#include "engine/node/Component.h"

namespace engine {

class Mask : public Component {
  public:
    void BeginSubtree(RenderContext& ctx) override;
    void EndSubtree(RenderContext& ctx) override;
    bool AcceptsPointerAt(Vec2 world) const override;
};

}  // namespace engine
