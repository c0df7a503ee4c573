#pragma once
// Fades, freezes or hides from pointers a whole subtree.
#include "engine/node/Component.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup : public Component {
  public:
    float alpha = 1;             // multiplies everything drawn below
    bool interactable = true;    // false: controls below ignore the player
    bool blocksRaycasts = true;  // false: pointers pass through the subtree

    void BeginSubtree(RenderContext& ctx) override;
    void EndSubtree(RenderContext& ctx) override;
    bool BlocksRaycasts() const override { return blocksRaycasts; }
    bool SubtreeInteractable() const override { return interactable; }
    bool GatesInteraction() const override { return true; }
};

TweenPtr DoFade(CanvasGroup& group, float alpha, double seconds);

}  // namespace engine
