/*
 * Walks the round's node tree and turns off press handling on whatever is drawn over the power
 * button. The component compares the current round scene with the last one it saw, so the walk
 * runs once per change of scene, not every frame.
 */
#include "game/app/LayoutFixes.h"

#include "engine/node/Node.h"
#include "engine/ui/Graphic.h"
#include "game/app/Taps.h"
#include "game/data/Static.h"
#include "game/round/GameScene.h"

namespace quill {
namespace {

void NoRaycast(engine::Node& node) {
    for (const auto& c : node.Components()) {
        if (auto* g = dynamic_cast<engine::Graphic*>(c.get())) g->raycastTarget = false;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) NoRaycast(*node.Child(i));
}

}  // namespace

void LetPressesThroughPowerOverlays(engine::Node& root) {
    engine::Node* button = taps::FindActive(root, "btnPower");
    engine::Node* meter = button ? button->Parent() : nullptr;
    // No active button, or one without a parent, leaves the tree untouched.
    if (!meter) return;
    // Siblings after the button draw over it.
    for (std::size_t i = button->SiblingIndex() + 1; i < meter->ChildCount(); ++i) NoRaycast(*meter->Child(i));
}

void LayoutFixes::Update(double) {
    GameScene* scene = Static::gameScene;
    if (scene == _round) return;
    // Stored even when null, so leaving a round arms the next one.
    _round = scene;
    if (scene) LetPressesThroughPowerOverlays(scene->GetNode());
}

}  // namespace quill
