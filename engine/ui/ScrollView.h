#pragma once
// A dragged list: the node is the viewport (clipping its children), `content`
// is the child that moves. Movement stops at the content's edges; a flick
// keeps going and slows down. NormalizedPosition 0..1 runs left to right and
// bottom to top (1 = top, as lists start).
#include "engine/input/PointerHandlers.h"
#include "engine/node/Component.h"
#include "engine/node/NodeHandle.h"

namespace engine {

class ScrollView : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
  public:
    NodeHandle content;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    Vec2 Velocity() const { return _velocity; }
    void StopMovement() { _velocity = {0, 0}; }
    bool Dragging() const { return _dragging; }

    void Awake() override;
    bool RaycastTarget() const override { return true; }  // drags on empty space count
    bool AcceptsPointerAt(Vec2 world) const override;
    void BeginSubtree(RenderContext& ctx) override;
    void EndSubtree(RenderContext& ctx) override;
    void LateUpdate(double dt) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

  private:
    // How far the content can move from its resting place on each axis.
    Vec2 Range() const;
    Vec2 Clamp(Vec2 contentPos) const;
    Vec2 RestPosition() const;

    bool _dragging = false;
    Vec2 _velocity{0, 0};
    Vec2 _dragStartContent, _dragStartPointer;
    Vec2 _lastPos;
    double _lastDt = 1.0 / 60;
};

}  // namespace engine
