#include "engine/ui/Button.h"

#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/Image.h"

namespace engine {

void Button::Awake() {
    // A control is pressed through its own graphic, even a label.
    if (auto* g = GetNode().GetComponent<Graphic>()) g->raycastTarget = true;
    ApplyLook();
    if (onCreated) onCreated(*this);
}

// The look is polled by the world from the first frame on, so the button
// keeps no work in the frame walk and a still subtree under it is skipped.
void Button::LateUpdate(double) {
    if (World* w = GetWorld()) {
        w->AddLatePoll(*this);
        StopLateUpdates();
    }
    ApplyLook();
}

void Button::SetInteractable(bool on) {
    _interactable = on;
    ApplyLook();
}

bool Button::IsInteractable() const {
    return _interactable && GetNode().InteractableInHierarchy();
}

int Button::AddListener(std::function<void()> fn) {
    _listeners.emplace_back(_nextId, std::move(fn));
    return _nextId++;
}

void Button::RemoveListener(int id) {
    std::erase_if(_listeners, [&](auto& l) { return l.first == id; });
}

void Button::InvokeClick() {
    // A copy: a listener may close the popup this button sits on.
    auto listeners = _listeners;
    for (auto& [id, fn] : listeners) {
        if (fn) fn();
    }
}

void Button::OnPointerDown(PointerEventData&) {
    _pressed = true;
    _inside = true;
    ApplyLook();
}

void Button::OnPointerUp(PointerEventData&) {
    _pressed = false;
    ApplyLook();
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    InvokeClick();
}

void Button::Refresh() {
    if (_seenStructure == Node::StructureGeneration()) return;
    _seenStructure = Node::StructureGeneration();
    Node& n = GetNode();
    _graphic = n.GetComponent<Graphic>();
    _image = n.GetComponent<Image>();
    _gates.clear();
    for (const Node* a = &n; a; a = a->Parent()) {
        for (const auto& c : a->Components()) {
            if (c->GatesInteraction()) _gates.push_back(c.get());
        }
    }
}

void Button::ApplyLook() {
    Refresh();
    bool enabled = _interactable;
    for (const Component* c : _gates) {
        if (c->Enabled() && !c->SubtreeInteractable()) enabled = false;
    }
    bool down = enabled && IsPressed();
    if (auto* g = _graphic) {
        g->SetStateTint(!enabled ? disabledColor : down ? pressedColor : normalColor);
        if (grayWhenDisabled) g->grayscale = !enabled;
    }
    if (auto* img = _image; img && (pressedPicture || disabledPicture)) {
        if (!_normalCaptured) {
            _normalPicture = img->GetPicture();
            _normalCaptured = true;
        }
        auto want = !enabled && disabledPicture ? disabledPicture
                    : down && pressedPicture    ? pressedPicture
                                                : _normalPicture;
        if (img->GetPicture() != want) img->SetPicture(want);
    }
}

}  // namespace engine
