#include "game/round/RoundWidgets.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"

namespace quill {

// The engine's widgets are not in yet: until they are, the texts and pictures
// live only in the layout, and these keep the round's logic independent of
// them.
void SetLabel(engine::Node* node, const std::string& text) {
    (void)node;
    (void)text;
}

std::string GetLabel(const engine::Node*) { return {}; }

void SetSprite(engine::Node* node, const std::string& sprite, bool nativeSize) {
    (void)node;
    (void)sprite;
    (void)nativeSize;
}

void SetFill(engine::Node* node, float amount) {
    (void)node;
    (void)amount;
}

void SetInteractable(engine::Node* node, bool interactable) {
    (void)node;
    (void)interactable;
}

void Show(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

void SetGrey(engine::Node* node, float amount) {
    (void)node;
    (void)amount;
}

void SetTextColor(engine::Node* node, engine::Color color) {
    if (node) node->SetColor(color);
}

void SetGroupAlpha(engine::Node* node, float alpha) {
    if (node) node->SetAlpha(alpha);
}

void ScrollToBottom(engine::Node* scrollView) { (void)scrollView; }

void SetSize(engine::Node* node, float width, float height) {
    if (node) node->SetSize({width, height});
}

engine::Node* MakeFromTemplate(const std::string& name, engine::Node& parent) {
    engine::World* world = parent.GetWorld();
    if (!world || !world->GetTemplates().Has(name)) return nullptr;
    return world->GetTemplates().Instantiate(name, parent);
}

}  // namespace quill
