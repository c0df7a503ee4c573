/*
 * Carries out the round's changes to its layout nodes by looking up the engine component that a
 * node holds and setting one property on it. The functions keep no state of their own, so calls on
 * different nodes don't depend on each other. SetSprite first passes its short name through
 * SpriteResource, which picks the asset folder and file name. ScrollToBottom has an inner order to
 * keep: the list gets its full height before the view moves.
 */
#include "game/ui/Widgets.h"

#include <array>
#include <string_view>

#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace quill {

// The rules run from top to bottom and the first match wins. The folder rules keep the name as
// written, so "avatar_3" becomes "art/avatars/avatar_3"; a name that matches none of them is
// rewritten for the round's folder.
std::string SpriteResource(const std::string& sprite) {
    auto starts = [&](std::string_view p) { return sprite.rfind(p, 0) == 0; };
    if (starts("avatar_")) return "art/avatars/" + sprite;
    if (starts("background_") || starts("thumbnail_")) return "art/rooms/" + sprite;
    // Compared as case-sensitive prefixes, so "item" also takes "itemBox" but not "cellItem",
    // which needs its own entry.
    static constexpr std::array<std::string_view, 3> pooledKinds = {"cellItem", "gameItem", "item"};
    // Compared as whole names: "key" is pooled, while "keyHole" falls through to
    // "art/round/key_hole".
    static constexpr std::array<std::string_view, 13> pooledNames = {"ballB",
                                                                     "ballI",
                                                                     "ballN",
                                                                     "ballG",
                                                                     "ballO",
                                                                     "buttonBlue",
                                                                     "buttonJade",
                                                                     "buttonGreen",
                                                                     "buttonYellow",
                                                                     "buttonGray",
                                                                     "key",
                                                                     "appIcon",
                                                                     "spTournamentBackground"};
    for (std::string_view p : pooledKinds) {
        if (starts(p)) return "art/sprites/" + sprite;
    }
    for (std::string_view p : pooledNames) {
        if (sprite == p) return "art/sprites/" + sprite;
    }
    // The round's own pictures are files in snake case: bingoDefault -> bingo_default.
    std::string file;
    // A capital becomes an underscore and its small letter, wherever it stands: "ballBN" gives
    // "art/round/ball_b_n", and a leading capital gives a leading underscore. Digits and existing
    // underscores pass unchanged.
    for (char c : sprite) {
        if (c >= 'A' && c <= 'Z') {
            file += '_';
            file += static_cast<char>(c - 'A' + 'a');
        } else {
            file += c;
        }
    }
    return "art/round/" + file;
}

void SetLabel(engine::Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->GetComponent<engine::Text>()) t->SetText(text);
}

std::string GetLabel(const engine::Node* node) {
    if (!node) return {};
    auto* t = node->GetComponent<engine::Text>();
    return t ? t->GetText() : std::string();
}

void SetSprite(engine::Node* node, const std::string& sprite, bool nativeSize) {
    if (!node) return;
    auto* img = node->GetComponent<engine::Image>();
    if (!img) return;
    img->SetPicture(SpriteResource(sprite));
    // Comes after SetPicture because the size is taken from the new picture.
    if (nativeSize) img->SetNativeSize();
}

void SetFill(engine::Node* node, float amount) {
    if (!node) return;
    if (auto* img = node->GetComponent<engine::Image>()) img->SetFillAmount(amount);
}

void SetInteractable(engine::Node* node, bool interactable) {
    if (!node) return;
    if (auto* b = node->GetComponent<engine::Button>()) b->SetInteractable(interactable);
}

void Show(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

void SetGrey(engine::Node* node, float amount) {
    if (!node) return;
    // The effect is a switch, not a blend: 0.5 and above turns it on, 0.49 leaves the control in
    // colour.
    if (auto* g = node->GetComponent<engine::Graphic>()) g->grayscale = amount >= 0.5f;
}

void SetTextColor(engine::Node* node, engine::Color color) {
    if (node) node->SetColor(color);
}

void SetGroupAlpha(engine::Node* node, float alpha) {
    if (!node) return;
    if (auto* g = node->GetComponent<engine::CanvasGroup>()) {
        g->alpha = alpha;
    } else {
        // A node without a canvas group gets the opacity on itself instead.
        node->SetAlpha(alpha);
    }
}

void ScrollToBottom(engine::Node* scrollView) {
    if (!scrollView) return;
    auto* view = scrollView->GetComponent<engine::ScrollView>();
    if (!view) return;
    engine::Node* content = view->content.Get();
    if (!content) return;
    // The list grows with its rows, so the view knows how far it can scroll.
    if (auto* layout = content->GetComponent<engine::LayoutGroup>()) {
        // Keeps the width and takes the height its rows ask for; the rebuild then places the rows
        // in the new size. Content without a layout group keeps its size, and the view still
        // moves.
        content->SetSize({content->Size().x, layout->PreferredSize().y});
        layout->Rebuild();
    }
    view->SetNormalizedPosition({0, 0});
}

void SetSize(engine::Node* node, float width, float height) {
    if (node) node->SetSize({width, height});
}

engine::Node* MakeFromTemplate(const std::string& name, engine::Node& parent) {
    engine::World* world = parent.GetWorld();
    // Asking first keeps an unregistered name away from Instantiate; a parent that is in no world
    // also ends here.
    if (!world || !world->GetTemplates().Has(name)) return nullptr;
    return world->GetTemplates().Instantiate(name, parent);
}

}  // namespace quill
