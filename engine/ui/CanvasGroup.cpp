/*
 * Scales the alpha of a subtree by a push that must be matched by a pop, and fades that value with
 * a tween.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/node/Node.h"
#include "engine/render/RenderContext.h"
#include "engine/tween/NodeTweens.h"

namespace engine {

void CanvasGroup::BeginSubtree(RenderContext& ctx) {
    ctx.PushAlpha(alpha);
}
void CanvasGroup::EndSubtree(RenderContext& ctx) {
    ctx.PopAlpha();
}

TweenPtr DoFade(CanvasGroup& group, float alpha, double seconds) {
    // The closures keep this bare pointer, so the group must outlive their use.
    CanvasGroup* g = &group;
    auto t = PropertyTween<float>::Make([g] { return g->alpha; },
                                        [g](const float& a) { g->alpha = a; }, alpha, seconds);
    return StartTween(group.GetNode(), t);
}

}  // namespace engine
