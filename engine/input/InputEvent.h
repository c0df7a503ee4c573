#pragma once
// Input as the back ends report it: positions in window pixels (y down).
#include <string>

#include "engine/math/Vec2.h"

namespace engine {

enum class Key {
    Unknown,
    Escape,  // also the phone's back key
    Enter,
    Backspace,
    Delete,
    Tab,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    W,
    A,
    S,
    D,
    B,      // the round's claim key
    Shift,  // either shift key (Shift-Tab)
};

enum class InputType {
    PointerDown,
    PointerUp,
    PointerMove,
    KeyDown,
    KeyUp,
    TextInput,  // typed text (UTF-8), separate from key presses
    FocusGained,
    FocusLost,
    Quit,
};

struct InputEvent {
    InputType type = InputType::PointerMove;
    Vec2 position;  // pointer events, window pixels
    int pointerId = 0;
    Key key = Key::Unknown;
    std::string text;  // TextInput

    static InputEvent PointerDown(Vec2 px, int id = 0) {
        return {InputType::PointerDown, px, id, Key::Unknown, {}};
    }
    static InputEvent PointerUp(Vec2 px, int id = 0) {
        return {InputType::PointerUp, px, id, Key::Unknown, {}};
    }
    static InputEvent PointerMove(Vec2 px, int id = 0) {
        return {InputType::PointerMove, px, id, Key::Unknown, {}};
    }
    static InputEvent KeyDown(Key k) { return {InputType::KeyDown, {}, 0, k, {}}; }
    static InputEvent KeyUp(Key k) { return {InputType::KeyUp, {}, 0, k, {}}; }
    static InputEvent Text(std::string t) {
        return {InputType::TextInput, {}, 0, Key::Unknown, std::move(t)};
    }
};

}  // namespace engine
