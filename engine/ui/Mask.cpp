/*
 * Limits drawing and pointer hits to the node's rectangle, pairing each clip pushed in
 * BeginSubtree with a pop in EndSubtree.
 */
#include "engine/ui/Mask.h"

#include "engine/node/Node.h"
#include "engine/render/RenderContext.h"

namespace engine {

void Mask::BeginSubtree(RenderContext& ctx) {
    ctx.PushClip(GetNode().LocalRect());
}
void Mask::EndSubtree(RenderContext& ctx) {
    ctx.PopClip();
}
bool Mask::AcceptsPointerAt(Vec2 world) const {
    return GetNode().ContainsWorldPoint(world);
}

}  // namespace engine
