#pragma once
// A one-line text field: a click focuses it and opens text input; typing
// goes into its Text node, Backspace removes a character, Enter (or a click
// elsewhere) ends the edit. characterLimit counts characters, not bytes.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/PointerHandlers.h"
#include "engine/node/Component.h"
#include "engine/node/NodeHandle.h"

namespace engine {

class InputField : public Component, public PointerClickHandler {
  public:
    NodeHandle textNode;         // shows the text (has a Text)
    NodeHandle placeholderNode;  // shown while the text is empty
    int characterLimit = 0;      // 0: no limit
    bool interactable = true;
    std::vector<std::function<void(const std::string&)>> onValueChanged;
    std::vector<std::function<void(const std::string&)>> onEndEdit;

    const std::string& GetText() const { return _text; }
    void SetText(const std::string& text);
    bool Focused() const { return _focused; }
    void Focus();
    void Unfocus();

    void Awake() override;
    void OnDisable() override { Unfocus(); }
    void Update(double) override;
    void OnPointerClick(PointerEventData&) override;

  private:
    void Show();
    std::string _text;
    bool _focused = false;
    bool _focusedThisFrame = false;
};

// Number of UTF-8 characters in a text.
std::size_t Utf8Length(const std::string& s);

}  // namespace engine
