/*
 * Turns raw pointer events into handler calls on the nodes of a tree. Process converts the
 * position to world units, refreshes the shared _data, then runs Down, Move or Up, the last two
 * only while a press is held. Down picks the press, click and drag targets, and the later steps
 * work from those handles instead of choosing anew. Handlers get _data by reference and may call
 * CancelPress, which empties the handles in the middle of a step.
 */
#include "engine/input/EventSystem.h"

#include "engine/node/Node.h"

namespace engine {
namespace {

// Climbs from the given node towards the root and returns the first one with an enabled,
// undestroyed component of type H. A node whose only H is disabled is passed over, so the event
// falls to an ancestor.
template <class H>
Node* HandlerNode(Node* from) {
    for (Node* n = from; n; n = n->Parent()) {
        for (Component* c : n->ComponentSnapshot()) {
            if (c->Enabled() && !c->IsDestroyed() && dynamic_cast<H*>(c)) return n;
        }
    }
    return nullptr;
}

template <class H, class F>
void Send(Node* n, F&& f) {
    if (!n || n->IsDestroyed()) return;
    for (Component* c : n->ComponentSnapshot()) {
        // Checked just before each call, since an earlier handler in this loop may have disabled
        // or destroyed a later component.
        if (!c->Enabled() || c->IsDestroyed()) continue;
        if (auto* h = dynamic_cast<H*>(c)) f(*h);
    }
}

Node* RaycastNode(Node& n, Vec2 world) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return nullptr;
    for (auto& c : n.Components()) {
        if (!c->Enabled() || c->IsDestroyed()) continue;
        // A refusal here rules out the children too, because it comes before the loop over them.
        if (!c->BlocksRaycasts() || !c->AcceptsPointerAt(world)) return nullptr;
    }
    // Later siblings are tried first and children before their parent. The parent's own bounds are
    // tested last, so a child can be hit outside its parent's rectangle.
    for (std::size_t i = n.ChildCount(); i-- > 0;) {
        if (Node* hit = RaycastNode(*n.Child(i), world)) return hit;
    }
    if (n.RaycastTarget() && n.ContainsWorldPoint(world)) return &n;
    return nullptr;
}

}  // namespace

Node* EventSystem::Raycast(Node& root, Vec2 world) {
    return RaycastNode(root, world);
}

void EventSystem::CancelPress() {
    // Nothing is sent to the dropped targets: no up, exit or end-drag call.
    _down = false;
    _pressTarget = {};
    _clickTarget = {};
    _dragTarget = {};
    _hover = {};
}

void EventSystem::Process(const InputEvent& e, Node& root, const Affine2D& screenToWorld) {
    if (e.type != InputType::PointerDown && e.type != InputType::PointerUp &&
        e.type != InputType::PointerMove)
        return;
    Vec2 world = screenToWorld.Apply(e.position);
    _data.delta = world - _data.position;
    _data.position = world;
    _data.screenPosition = e.position;
    _data.pointerId = e.pointerId;
    if (e.type == InputType::PointerDown) Down(root);
    if (e.type == InputType::PointerMove && _down) Move(root);
    if (e.type == InputType::PointerUp && _down) Up(root);
}

void EventSystem::Tap(Node& root, Vec2 world) {
    if (_down) return;
    _data.delta = {0, 0};
    _data.position = world;
    _data.pointerId = 0;
    Down(root);
    Up(root);
}

void EventSystem::UpdateHover(Node* hit) {
    Node* enter = HandlerNode<PointerEnterHandler>(hit);
    Node* old = _hover.Get();
    if (enter == old) return;
    if (old) Send<PointerExitHandler>(old, [&](auto& h) { h.OnPointerExit(_data); });
    _hover = enter ? enter->Handle() : NodeHandle{};
    if (enter) Send<PointerEnterHandler>(enter, [&](auto& h) { h.OnPointerEnter(_data); });
}

void EventSystem::Down(Node& root) {
    Node* hit = Raycast(root, _data.position);
    _down = true;
    _data.pressPosition = _data.position;
    _data.pressScreenPosition = _data.screenPosition;
    _data.delta = {0, 0};
    _data.dragging = false;
    _data.hit = hit ? hit->Handle() : NodeHandle{};
    Node* press = HandlerNode<PointerDownHandler>(hit);
    Node* click = HandlerNode<PointerClickHandler>(hit);
    // A down handler anywhere up the chain wins over a nearer click handler; the click node stands
    // in only when there is none.
    if (!press) press = click;
    _pressTarget = press ? press->Handle() : NodeHandle{};
    _clickTarget = click ? click->Handle() : NodeHandle{};
    Node* drag = HandlerNode<DragHandler>(hit);
    if (!drag) drag = HandlerNode<BeginDragHandler>(hit);
    _dragTarget = drag ? drag->Handle() : NodeHandle{};
    _data.pressed = _pressTarget;
    UpdateHover(hit);
    Send<PointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(_data); });
}

void EventSystem::Move(Node& root) {
    Node* hit = Raycast(root, _data.position);
    _data.hit = hit ? hit->Handle() : NodeHandle{};
    UpdateHover(hit);
    Node* drag = _dragTarget.Get();
    if (!drag) return;
    if (!_data.dragging) {
        // Measured from the press point, in window pixels: with a threshold of 10, a move of (6,
        // 8) has length 10 and starts the drag, while (6, 7) does not.
        if ((_data.screenPosition - _data.pressScreenPosition).Length() < _dragThreshold) return;
        _data.dragging = true;
        Node* press = _pressTarget.Get();
        if (press && press != drag) {
            // The drag wins: a button inside a scroll view must not also click.
            Send<PointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(_data); });
            _pressTarget = {};
            _clickTarget = {};
            _data.pressed = {};
        }
        Send<BeginDragHandler>(drag, [&](auto& h) { h.OnBeginDrag(_data); });
    }
    // The handle is read again because OnBeginDrag may have cancelled the press.
    Send<DragHandler>(_dragTarget.Get(), [&](auto& h) { h.OnDrag(_data); });
}

void EventSystem::Up(Node& root) {
    Node* hit = Raycast(root, _data.position);
    _data.hit = hit ? hit->Handle() : NodeHandle{};
    _down = false;
    Node* press = _pressTarget.Get();
    Send<PointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(_data); });
    // Read after OnPointerUp, so a handler that cancels the press there also prevents the click.
    Node* click = _clickTarget.Get();
    if (click && HandlerNode<PointerClickHandler>(hit) == click) {
        Send<PointerClickHandler>(click, [&](auto& h) { h.OnPointerClick(_data); });
    }
    if (_data.dragging)
        Send<EndDragHandler>(_dragTarget.Get(), [&](auto& h) { h.OnEndDrag(_data); });
    // Sends the exit at release, since hover lasts only as long as the press.
    UpdateHover(nullptr);
    _data.dragging = false;
    _pressTarget = _clickTarget = _dragTarget = {};
}

}  // namespace engine
