#pragma once
// Keys and pointer as of this frame. Down/Up answers are true only in the
// frame the change arrived in.
#include <set>
#include <string>

#include "engine/input/InputEvent.h"
#include "engine/math/Vec2.h"

namespace engine {

class Input {
  public:
    // Called by the App once per frame before the updates.
    void BeginFrame();
    void Feed(const InputEvent& e, Vec2 worldPosition);

    bool GetKey(Key k) const { return _held.count(k) != 0; }
    bool GetKeyDown(Key k) const { return _down.count(k) != 0; }
    bool GetKeyUp(Key k) const { return _up.count(k) != 0; }
    // The device back key was released this frame (Escape on desktop).
    bool BackKeyReleased() const { return GetKeyUp(Key::Escape); }

    // Text typed this frame (UTF-8), for the focused input field.
    const std::string& TypedText() const { return _typed; }

    // Last pointer position in world units, and whether it is pressed.
    Vec2 PointerPosition() const { return _pointer; }
    bool PointerHeld() const { return _pointerHeld; }
    bool PointerPressedThisFrame() const { return _pressed; }
    bool PointerReleasedThisFrame() const { return _released; }

  private:
    std::set<Key> _held, _down, _up;
    std::string _typed;
    Vec2 _pointer;
    bool _pointerHeld = false;
    bool _pressed = false;
    bool _released = false;
};

}  // namespace engine
