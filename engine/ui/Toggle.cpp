/*
 * Flips an on/off control on a click and lets a group turn its other toggles off. A click that may
 * act goes through SetIsOn, which stores the value, updates the checkmark, tells the group and
 * then calls the listeners. Toggles and groups hold raw pointers to each other, so OnDestroy on
 * either side has to break the link.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/node/Node.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::Awake() {
    if (auto* g = GetNode().GetComponent<Graphic>()) g->raycastTarget = true;
    ShowCheckmark();
}

void Toggle::SetIsOn(bool on) {
    if (_on == on) return;
    _on = on;
    ShowCheckmark();
    if (on && _group) _group->NotifyOn(this);
    // Works on a copy, so a listener may add or remove listeners without breaking the loop.
    auto listeners = onValueChanged;
    for (auto& fn : listeners) {
        if (fn) fn(on);
    }
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _on = on;
    ShowCheckmark();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (_group) _group->Unregister(this);
    _group = group;
    if (_group) {
        _group->Register(this);
        if (_on) _group->NotifyOn(this);
    }
}

void Toggle::OnDestroy() {
    if (_group) _group->Unregister(this);
    _group = nullptr;
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!interactable || !GetNode().InteractableInHierarchy()) return;
    if (_on && _group && !_group->allowSwitchOff) return;
    SetIsOn(!_on);
}

void Toggle::ShowCheckmark() {
    if (Node* c = checkmark.Get()) c->SetActive(_on);
}

void ToggleGroup::Register(Toggle* t) {
    if (std::find(_toggles.begin(), _toggles.end(), t) == _toggles.end()) _toggles.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    std::erase(_toggles, t);
}

void ToggleGroup::NotifyOn(Toggle* on) {
    for (Toggle* t : std::vector<Toggle*>(_toggles)) {
        if (t != on && t->IsOn()) t->SetIsOn(false);
    }
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : _toggles) {
        if (t->IsOn()) return t;
    }
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
    for (Toggle* t : std::vector<Toggle*>(_toggles)) t->SetIsOn(false);
}

void ToggleGroup::OnDestroy() {
    // The list is moved out first because SetGroup(nullptr) calls Unregister, which would
    // otherwise erase from the vector being walked.
    auto toggles = std::move(_toggles);
    _toggles.clear();
    for (Toggle* t : toggles) t->SetGroup(nullptr);
}

}  // namespace engine
