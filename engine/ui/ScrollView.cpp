/*
 * Moves a content node within the viewport node by drag, flick or normalized position.
 * RestPosition and Range define the allowed span, and every position set here passes through
 * Clamp. During a drag OnDrag places the content while LateUpdate only measures its speed; after
 * release LateUpdate applies that velocity and lets it decay.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"
#include "engine/render/RenderContext.h"

namespace engine {

void ScrollView::Awake() {}

bool ScrollView::AcceptsPointerAt(Vec2 world) const {
    return GetNode().ContainsWorldPoint(world);
}
void ScrollView::BeginSubtree(RenderContext& ctx) {
    ctx.PushClip(GetNode().LocalRect());
}
void ScrollView::EndSubtree(RenderContext& ctx) {
    ctx.PopClip();
}

// Content rests with its top-left corner at the viewport's top-left corner.
Vec2 ScrollView::RestPosition() const {
    Node* c = content.Get();
    if (!c) return {0, 0};
    Rect vp = GetNode().LocalRect();
    Vec2 centre = vp.Center();
    Vec2 s = c->Size(), piv = c->Pivot();
    return {vp.x + s.x * piv.x - centre.x, vp.MaxY() - s.y * (1 - piv.y) - centre.y};
}

Vec2 ScrollView::Range() const {
    Node* c = content.Get();
    if (!c) return {0, 0};
    Vec2 vp = GetNode().Size();
    // Content smaller than the viewport has zero range, which pins it to its resting place.
    return {std::max(0.f, c->Size().x - vp.x), std::max(0.f, c->Size().y - vp.y)};
}

Vec2 ScrollView::Clamp(Vec2 p) const {
    Vec2 rest = RestPosition(), range = Range();
    // x moves left (negative) to show more; y moves up (positive).
    p.x = horizontal ? std::clamp(p.x, rest.x - range.x, rest.x) : rest.x;
    p.y = vertical ? std::clamp(p.y, rest.y, rest.y + range.y) : rest.y;
    return p;
}

Vec2 ScrollView::NormalizedPosition() const {
    Node* c = content.Get();
    if (!c) return {0, 1};
    Vec2 rest = RestPosition(), range = Range(), p = c->Position();
    // With no range there is nothing to divide by, so the axis reports its start: 0 for x, 1 for
    // y.
    float nx = range.x > 0 ? (rest.x - p.x) / range.x : 0;
    float ny = range.y > 0 ? 1 - (p.y - rest.y) / range.y : 1;
    return {std::clamp(nx, 0.f, 1.f), std::clamp(ny, 0.f, 1.f)};
}

void ScrollView::SetNormalizedPosition(Vec2 n) {
    Node* c = content.Get();
    if (!c) return;
    Vec2 rest = RestPosition(), range = Range();
    n = {std::clamp(n.x, 0.f, 1.f), std::clamp(n.y, 0.f, 1.f)};
    // With a vertical range of 600, n.y of 0.75 puts the content 150 above its rest.
    c->SetPosition(Clamp({rest.x - n.x * range.x, rest.y + (1 - n.y) * range.y}));
    _velocity = {0, 0};
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
    Node* c = content.Get();
    if (!c) return;
    _dragging = true;
    _velocity = {0, 0};
    // OnDrag works from these two start points rather than from frame-to-frame steps, so after a
    // pull past the edge the content lines up with the pointer again on the way back.
    _dragStartContent = c->Position();
    _dragStartPointer = GetNode().WorldToLocalPoint(e.position);
    _lastPos = c->Position();
}

void ScrollView::OnDrag(PointerEventData& e) {
    Node* c = content.Get();
    if (!c || !_dragging) return;
    Vec2 now = GetNode().WorldToLocalPoint(e.position);
    c->SetPosition(Clamp(_dragStartContent + (now - _dragStartPointer)));
}

void ScrollView::OnEndDrag(PointerEventData&) {
    _dragging = false;
}

void ScrollView::LateUpdate(double dt) {
    Node* c = content.Get();
    if (!c) return;
    if (_dragging) {
        // Velocity from how far the content went this frame.
        if (dt > 0) {
            Vec2 v = (c->Position() - _lastPos) / static_cast<float>(dt);
            // Averaging smooths jitter: a steady 100 is read as 50, 75, 87.5. A pointer held still
            // halves the velocity each frame, so a pause before release weakens the flick.
            _velocity = Vec2::Lerp(_velocity, v, 0.5f);
        }
        _lastPos = c->Position();
        return;
    }
    if (!inertia || dt <= 0) {
        _velocity = {0, 0};
        // Clamped even without movement, so content that was resized comes back into range.
        c->SetPosition(Clamp(c->Position()));
        return;
    }
    // The power makes the decay independent of frame rate: two half-second steps keep as much as
    // one full second.
    float keep = std::pow(decelerationRate, static_cast<float>(dt));
    _velocity = _velocity * keep;
    if (_velocity.Length() < 1) _velocity = {0, 0};
    Vec2 moved = Clamp(c->Position() + _velocity * static_cast<float>(dt));
    // A difference means Clamp stopped this axis at an edge, so its velocity is dropped. The sum
    // must match the one passed to Clamp, as the floats are compared exactly.
    if (moved.x != c->Position().x + _velocity.x * static_cast<float>(dt)) _velocity.x = 0;
    if (moved.y != c->Position().y + _velocity.y * static_cast<float>(dt)) _velocity.y = 0;
    c->SetPosition(moved);
    _lastPos = moved;
}

}  // namespace engine
