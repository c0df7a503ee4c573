/*
 * Sorts events into lasting state (held keys, pointer) and per-frame state. BeginFrame clears only
 * the per-frame part, so it has to run before the frame's events are fed, or they would be lost.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::BeginFrame() {
    _down.clear();
    _up.clear();
    _typed.clear();
    _pressed = _released = false;
}

void Input::Feed(const InputEvent& e, Vec2 world) {
    switch (e.type) {
        case InputType::KeyDown:
            // Held and down are separate sets, so a key pressed and let go within one frame still
            // reports both changes.
            _held.insert(e.key);
            _down.insert(e.key);
            break;
        case InputType::KeyUp:
            _held.erase(e.key);
            _up.insert(e.key);
            break;
        case InputType::PointerDown:
            _pointer = world;
            _pointerHeld = _pressed = true;
            break;
        case InputType::PointerUp:
            _pointer = world;
            _pointerHeld = false;
            _released = true;
            break;
        case InputType::PointerMove:
            _pointer = world;
            break;
        case InputType::TextInput:
            _typed += e.text;
            break;
        case InputType::FocusLost:
            // Keys let go while we were away would otherwise stick.
            _held.clear();
            break;
        default:
            break;
    }
}

}  // namespace engine
