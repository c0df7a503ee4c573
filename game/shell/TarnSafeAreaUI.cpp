/*
 * Resizes and moves a node once, at Start, from the facts that deviceFacts supplies.
 */
#include "game/shell/TarnSafeAreaUI.h"

#include "engine/node/Node.h"

namespace quill {

void TarnSafeAreaUI::Start() {
    if (deviceFacts) Apply(deviceFacts());
}

void TarnSafeAreaUI::Apply(const engine::DeviceFacts& facts) {
    const engine::ScreenRect& area = facts.safeArea;
    engine::Node& node = GetNode();
    engine::Node* parent = node.Parent();
    // The screen sizes are divisors below, so zero or negative ones leave the layout alone.
    if (area.y == 0 || !parent || facts.screenWidth <= 0 || facts.screenHeight <= 0) return;
    const float w = static_cast<float>(facts.screenWidth);
    const float h = static_cast<float>(facts.screenHeight);
    // Shares of the screen, from 0 to 1. Safe area y 100 and height 1700 on a 2000-high screen
    // give 0.05 to 0.9; in a parent 1000 high that is size 850 and lower edge -450, so a pivot of
    // 0.5 puts the node at y -25.
    const engine::Vec2 anchorMin{area.x / w, area.y / h};
    const engine::Vec2 anchorMax{(area.x + area.width) / w, (area.y + area.height) / h};
    const engine::Vec2 p = parent->Size();
    const engine::Vec2 size{(anchorMax.x - anchorMin.x) * p.x, (anchorMax.y - anchorMin.y) * p.y};
    // Positions are the pivot's, relative to the parent's centre.
    const engine::Vec2 lowerLeft{anchorMin.x * p.x - p.x / 2, anchorMin.y * p.y - p.y / 2};
    node.SetSize(size);
    node.SetPosition(
        {lowerLeft.x + node.Pivot().x * size.x, lowerLeft.y + node.Pivot().y * size.y});
}

}  // namespace quill
