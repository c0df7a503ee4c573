#pragma once
// Interfaces a component implements to receive pointer events. The event
// system finds the topmost node under the pointer and hands each kind of
// event to the nearest node (itself or an ancestor) with a component that
// implements that kind.
#include "engine/math/Vec2.h"
#include "engine/node/NodeHandle.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;        // world units, y up
    Vec2 pressPosition;   // where the press began
    Vec2 delta;           // movement since the last event
    Vec2 screenPosition;  // window pixels, y down
    Vec2 pressScreenPosition;
    bool dragging = false;
    NodeHandle pressed;  // the node that received the press
    NodeHandle hit;      // the topmost node under the pointer now
};

struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData&) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData&) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData&) = 0;
};
// Enter and exit are reported while the pointer is pressed (touch screens).
struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData&) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData&) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEventData&) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData&) = 0;
};

}  // namespace engine
