/*
 * Builds the nodes of popups and scenes from a few small pieces and plays the popups' opening and
 * closing. Picture and Label make a child node and set it up; the larger builders call them and
 * then adjust the node they get back. The helpers that show a node or change its text or picture
 * accept a null node, so a layout may lack a part.
 */
#include "game/ui/PopupParts.h"

#include "engine/node/Node.h"
#include "engine/resource/Resources.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/TarnPopup.h"

namespace quill::parts {

engine::Node* Picture(engine::Node& parent, const std::string& name, const std::string& resource,
                      engine::Vec2 at) {
    engine::Node* n = parent.CreateChild(name);
    auto* img = n->AddComponent<engine::Image>();
    // The native size is taken only when the picture was set; otherwise the node keeps the size it
    // was created with.
    if (img->SetPicture(resource)) img->SetNativeSize();
    n->SetPosition(at);
    return n;
}

engine::Node* Label(engine::Node& parent, const std::string& name, const std::string& text,
                    engine::Vec2 at, float size, engine::Color color, engine::Vec2 box, bool wrap) {
    engine::Node* n = parent.CreateChild(name);
    auto* t = n->AddComponent<engine::Text>();
    t->SetFont(engine::BOLD_FONT);
    t->SetFontSize(size);
    t->SetWrap(wrap);
    t->SetText(text);
    n->SetColor(color);
    n->SetSize(box);
    n->SetPosition(at);
    return n;
}

// Starts with empty text; the caller fills in the number later, for example through SetText.
engine::Node* Figure(engine::Node& parent, const std::string& name, engine::Vec2 at, float size,
                     engine::Vec2 box) {
    engine::Node* n = Label(parent, name, "", at, size, engine::Color::White(), box);
    auto* rim = n->AddComponent<engine::Outline>();
    rim->effectColor = PLUM;
    rim->effectDistance = {2, -2};
    return n;
}

// Hands back the node it was given so the call can wrap a builder. The node must not be null, but
// it may lack a graphic.
engine::Node* Still(engine::Node* n) {
    if (auto* g = n->GetComponent<engine::Graphic>()) g->raycastTarget = false;
    return n;
}

engine::Button* PictureButton(engine::Node& parent, const std::string& name,
                              const std::string& resource, engine::Vec2 at,
                              std::function<void()> onClick, const std::string& caption,
                              float captionSize) {
    engine::Node* n = Picture(parent, name, resource, at);
    auto* b = n->AddComponent<engine::Button>();
    // An empty function is not added as a listener, so a button may be built first and wired up
    // later.
    if (onClick) b->AddListener(std::move(onClick));
    if (!caption.empty()) {
        // The caption's box is the button's own size, so Picture must have sized the node before
        // this.
        engine::Node* l =
            Label(*n, "caption", caption, {0, 2}, captionSize, engine::Color::White(), n->Size());
        l->AddComponent<engine::Outline>()->effectColor = PLUM.WithAlpha(0.8f);
    }
    return b;
}

engine::Button* SpriteButton(engine::Node& parent, const std::string& name,
                             const std::string& sprite, engine::Vec2 at, engine::Vec2 size,
                             const std::string& caption, std::function<void()> onClick) {
    engine::Node* n = parent.CreateChild(name);
    n->AddComponent<engine::Image>()->SetPicture("art/sprites/" + sprite);
    // The given size is used instead of the picture's native one, so one background serves buttons
    // of many sizes.
    n->SetSize(size);
    n->SetPosition(at);
    auto* b = n->AddComponent<engine::Button>();
    if (onClick) b->AddListener(std::move(onClick));
    // Made even for an empty caption, so the "caption" child is there to be given text later.
    engine::Node* l = Label(*n, "caption", caption, {0, 2}, 28, engine::Color::White(), size);
    l->AddComponent<engine::Outline>()->effectColor = PLUM.WithAlpha(0.8f);
    return b;
}

engine::Node* Veil(engine::Node& root, float alpha) {
    engine::Node* n = root.CreateChild("veil");
    n->AddComponent<engine::Image>();  // no picture: a flat colour that catches presses
    n->SetColor(engine::Color::Black().WithAlpha(alpha));
    n->SetSize({2400, 1400});  // wider than any screen shape
    return n;
}

engine::Node* Frame(engine::Node& root, const std::string& title) {
    engine::Node* frame = Picture(root, "rtPopup", "art/round/popup_frame");
    // Replaces the native size Picture has set, so content can be laid out against 640 x 440
    // whatever the art measures.
    frame->SetSize({640, 440});
    // The frame's top edge is at 440 / 2 = 220, so a heading centred at 186 and 50 high fills 161
    // to 211, just inside it.
    engine::Node* heading =
        Label(*frame, "txtTitle", title, {0, 186}, 36, engine::Color::White(), {560, 50});
    heading->AddComponent<engine::Outline>()->effectColor = PLUM;
    return frame;
}

void Show(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

void SetText(engine::Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->GetComponent<engine::Text>()) t->SetText(text);
}

// A missing node and a node without text both give an empty string, the same as an empty label.
std::string GetText(const engine::Node* node) {
    if (!node) return "";
    auto* t = node->GetComponent<engine::Text>();
    return t ? t->GetText() : "";
}

void SetPicture(engine::Node* node, const std::string& resource) {
    if (!node) return;
    if (auto* img = node->GetComponent<engine::Image>()) img->SetPicture(resource);
}

void PlayOpen(engine::Node* panel) {
    if (!panel) return;
    // Set at once so the panel does not show at full size first; out-back then carries it slightly
    // past 1 before it settles.
    panel->SetScale(0.6f);
    engine::DoScale(*panel, 1, 0.25)->SetEase(engine::Ease::OutBack);
}

void PlayClose(TarnPopup& popup, engine::Node* panel, bool& closing) {
    if (popup.IsClosed() || closing) return;
    // Marked before the animation starts, so a second press on the close button during the 0.2
    // seconds is turned away above.
    closing = true;
    if (!panel || !panel->GetWorld()) {
        popup.Close();
        return;
    }
    // An opening animation may still be running and would pull the scale the other way.
    engine::KillTweens(*panel);
    TarnPopup* target = &popup;
    engine::NodeHandle owner = popup.GetNode().Handle();
    engine::DoScale(*panel, 0, 0.2)->SetEase(engine::Ease::InBack)->OnComplete([target, owner] {
        // The popup may be destroyed while the panel shrinks, so its handle is tested before the
        // plain pointer is used.
        if (owner) target->Close();
    });
}

}  // namespace quill::parts
