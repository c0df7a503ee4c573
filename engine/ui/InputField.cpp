/*
 * Edits one line of text from the frame's keyboard input while the field has focus. Typing and
 * Backspace both build a new string and hand it to SetText, which filters it, updates the display
 * nodes through Show and then calls onValueChanged. Focus and Unfocus switch the backend's text
 * input on and off, and Unfocus passes the text to onEndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/app/App.h"
#include "engine/input/EventSystem.h"
#include "engine/node/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {

// Continuation bytes look like 10xxxxxx, so counting the other bytes counts characters: C3 A9 is
// two bytes but one character.
std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

namespace {

// Removes bytes from the end until a non-continuation byte has gone, so a multi-byte character
// leaves as a whole.
void PopUtf8(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

void InputField::Awake() {
    if (auto* g = GetNode().GetComponent<Graphic>()) g->raycastTarget = true;
    Show();
}

void InputField::SetText(const std::string& text) {
    std::string t;
    // Whole characters only, up to the limit.
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The first byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A byte that
        // fits no pattern counts as one, which keeps the loop moving.
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 1;
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) break;
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        t.append(text, i, len);
        i += len;
        ++count;
    }
    if (t == _text) return;
    _text = std::move(t);
    Show();
    // Iterates a copy, because a listener that adds or removes listeners would invalidate
    // iteration over the member.
    auto listeners = onValueChanged;
    for (auto& fn : listeners) fn(_text);
}

void InputField::Focus() {
    if (_focused || !interactable) return;
    _focused = true;
    _focusedThisFrame = true;
    if (App* app = App::Current()) app->GetBackend().SetTextInput(true);
}

void InputField::Unfocus() {
    if (!_focused) return;
    // Cleared before the listeners run, so a listener that calls Unfocus again returns at once.
    _focused = false;
    if (App* app = App::Current()) app->GetBackend().SetTextInput(false);
    auto listeners = onEndEdit;
    for (auto& fn : listeners) fn(_text);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (interactable && GetNode().InteractableInHierarchy()) Focus();
}

void InputField::Update(double) {
    App* app = App::Current();
    if (!_focused || !app) return;
    const Input& in = app->GetInput();
    // A press anywhere else ends the edit (the press that focused us does not).
    if (in.PointerPressedThisFrame() && !_focusedThisFrame &&
        !GetNode().ContainsWorldPoint(in.PointerPosition())) {
        Unfocus();
        return;
    }
    _focusedThisFrame = false;
    if (!in.TypedText().empty()) SetText(_text + in.TypedText());
    if (in.GetKeyDown(Key::Backspace) && !_text.empty()) {
        std::string t = _text;
        PopUtf8(t);
        SetText(t);
    }
    // Checked last, so text typed in the same frame is already in _text when onEndEdit runs.
    if (in.GetKeyDown(Key::Enter)) Unfocus();
}

void InputField::Show() {
    if (Node* t = textNode.Get()) {
        if (auto* text = t->GetComponent<Text>()) text->SetText(_text);
    }
    if (Node* p = placeholderNode.Get()) p->SetActive(_text.empty());
}

}  // namespace engine
