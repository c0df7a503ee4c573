#pragma once
// Routes pointer events to components. One pointer at a time (the game is
// played with one finger).
//
// Press: the topmost hit node's nearest down-or-click handler gets
// OnPointerDown. Moving past the drag threshold (window pixels) starts a drag
// on the nearest drag handler; if that is another node than the pressed one,
// the press is handed over: the pressed node gets OnPointerUp and no click.
// Release: OnPointerUp, then OnPointerClick if the release is over the same
// click handler, then OnEndDrag.
#include <functional>

#include "engine/input/InputEvent.h"
#include "engine/input/PointerHandlers.h"
#include "engine/math/Affine2D.h"

namespace engine {

class Node;

class EventSystem {
  public:
    // The default threshold: about what fingers wobble on a press.
    static constexpr float DEFAULT_DRAG_THRESHOLD = 10;

    void SetDragThreshold(float pixels) { _dragThreshold = pixels; }
    float DragThreshold() const { return _dragThreshold; }

    // screenToWorld maps window pixels to world units.
    void Process(const InputEvent& e, Node& root, const Affine2D& screenToWorld);
    // Topmost node hit at a world point (respecting masks and canvas groups).
    static Node* Raycast(Node& root, Vec2 world);

    // A press and release at a world point, handled at once as a finger's
    // would be (keyboard presses of a focused control). Nothing while a real
    // press is held.
    void Tap(Node& root, Vec2 world);

    bool Pressing() const { return _down; }
    // Lets a handler abandon the current press (a popup closing under it).
    void CancelPress();

  private:
    void Down(Node& root);
    void Move(Node& root);
    void Up(Node& root);
    void UpdateHover(Node* hit);

    float _dragThreshold = DEFAULT_DRAG_THRESHOLD;
    bool _down = false;
    PointerEventData _data;
    NodeHandle _pressTarget;
    NodeHandle _clickTarget;
    NodeHandle _dragTarget;
    NodeHandle _hover;
};

}  // namespace engine
