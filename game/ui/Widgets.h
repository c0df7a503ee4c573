#pragma once
// The few widget operations the round's components make on their layout
// nodes: a label's text, an image's picture and fill, a button's state. Each
// acts on the widget component of the node and does nothing for a node
// without one (or no node at all), so a round without looks runs headless.
#include <string>

#include "engine/math/Color.h"

namespace engine {
class Node;
}

namespace quill {

// The assets path of a sprite-pool name ("ballB" -> "art/sprites/ballB").
std::string SpriteResource(const std::string& sprite);

void SetLabel(engine::Node* node, const std::string& text);
std::string GetLabel(const engine::Node* node);
// A picture of the sprite pool by name; with nativeSize the node takes its size.
void SetSprite(engine::Node* node, const std::string& sprite, bool nativeSize = true);
void SetFill(engine::Node* node, float amount);
void SetInteractable(engine::Node* node, bool interactable);
void Show(engine::Node* node, bool shown);
// The grey-out effect of a control: 1 greyed, 0 normal.
void SetGrey(engine::Node* node, float amount);
void SetTextColor(engine::Node* node, engine::Color color);
// A canvas group's opacity over its whole subtree.
void SetGroupAlpha(engine::Node* node, float alpha);
void ScrollToBottom(engine::Node* scrollView);
void SetSize(engine::Node* node, float width, float height);
// A subtree from a registered template, last under parent; nullptr, quietly,
// when the template is not registered (a round without looks).
engine::Node* MakeFromTemplate(const std::string& name, engine::Node& parent);

}  // namespace quill
