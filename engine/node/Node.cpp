/*
 * Keeps the node tree consistent while game callbacks run in the middle of changes to it. Each
 * node owns its children and components, and a structural change bumps a shared generation counter
 * that the world's frame walk compares before skipping a quiet subtree. Adding, moving or
 * switching a node compares its effective activity before and after, and tells the components only
 * when that flipped. Destroy() marks and queues; the world later calls NotifyDestroyTree, detaches
 * the node and lets the destructor free it.
 */
#include "engine/node/Node.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/node/World.h"

namespace engine {
namespace {

// Runs when a subtree's effective activity flips.
void ChangeActive(Node* n, bool nowActive) {
    if (!nowActive) n->StopAllRoutines();
    // A snapshot, because OnEnable and OnDisable may add components. One added here is not
    // visited, and needs no visit: AttachComponent gives it its own OnEnable.
    for (Component* c : n->ComponentSnapshot()) {
        if (!c->Enabled() || c->IsDestroyed()) continue;
        if (nowActive) {
            c->OnEnable();
        } else {
            c->StopAllRoutines();
            c->OnDisable();
        }
    }
    for (Node* ch : n->ChildSnapshot()) {
        // A child switched off itself was inactive before and stays so, and that shields
        // everything below it.
        if (ch->ActiveSelf()) ChangeActive(ch, nowActive);
    }
}

}  // namespace

Node::Node(std::string name) : _name(std::move(name)), _life(std::make_shared<NodeLife>()) {
    _life->node = this;
}

Node::~Node() {
    // Handles must turn null first, so nothing run by the teardown below can reach a
    // half-destroyed node through a Ref.
    _life->node = nullptr;
    _owned.CancelAll(GetScheduler());
    // Children first, then components: a component's destructor may still
    // look at its own node, never at freed children of it.
    _children.clear();
    _components.clear();
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent) {
        if (!n->_active) return false;
    }
    return true;
}

void Node::SetActive(bool active) {
    if (_active == active) return;
    // Outdates the quiet marks, so the next frame walk looks into this subtree again.
    ActivityChanged();
    bool parentActive = !_parent || _parent->ActiveInHierarchy();
    _active = active;
    // Under an inactive parent the flag changes but effective activity stays false, so no
    // callbacks run. They come when the ancestor is switched on.
    if (parentActive) ChangeActive(this, active);
}

void Node::Destroy() {
    // A second call stops here, so the node is queued only once.
    if (_destroyed) return;
    _destroyed = true;
    StopAllRoutines();
    for (auto& c : _components) c->StopAllRoutines();
    if (_world) _world->QueueFree(this);
}

void Node::Link(std::unique_ptr<Node> child) {
    Node* raw = child.get();
    raw->_parent = this;
    ++s_structureGeneration;
    _children.push_back(std::move(child));
    raw->AttachToWorld(_world);
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    if (child->_parent) {
        LogError("Node::AddChild: '", child->_name, "' already has a parent");
        return nullptr;
    }
    // A parentless node with its own switch on already counts as active. Adding it under an active
    // parent therefore calls nothing, while an inactive parent brings OnDisable.
    bool was = child->ActiveInHierarchy();
    Node* raw = child.get();
    Link(std::move(child));
    bool now = raw->ActiveInHierarchy();
    if (was != now) ChangeActive(raw, now);
    return raw;
}

Node* Node::CreateChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

std::unique_ptr<Node> Node::DetachFromParent() {
    if (!_parent) return nullptr;
    auto& siblings = _parent->_children;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
    // Ownership moves out before the erase, which would otherwise delete this node. _world stays
    // set, so a node freed right afterwards still reaches the scheduler in its destructor.
    std::unique_ptr<Node> me = std::move(*it);
    siblings.erase(it);
    _parent = nullptr;
    ++s_structureGeneration;
    return me;
}

void Node::AttachToWorld(World* world) {
    _world = world;
    for (auto& c : _children) c->AttachToWorld(world);
}

void Node::SetParent(Node* parent) {
    if (!parent || parent == _parent) return;
    // Such a move would close a loop, and every walk up the parents would run for ever.
    if (parent == this || parent->IsDescendantOf(this)) {
        LogError("Node::SetParent: '", _name, "' cannot move under its own subtree");
        return;
    }
    if (!_parent) {
        LogError("Node::SetParent: '", _name, "' has no parent to be taken from; use AddChild");
        return;
    }
    bool was = ActiveInHierarchy();
    parent->Link(DetachFromParent());
    bool now = ActiveInHierarchy();
    if (was != now) ChangeActive(this, now);
}

void Node::SetParentKeepWorld(Node* parent) {
    if (!parent) return;
    Vec2 worldPos = WorldPosition();
    SetParent(parent);
    // SetParent may have refused, and then the position must stay as it was. Only the position is
    // kept: rotation and scale now act under the new parent.
    if (_parent == parent) SetWorldPosition(worldPos);
}

std::size_t Node::SiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<std::size_t>(
        std::find_if(s.begin(), s.end(), [&](auto& c) { return c.get() == this; }) - s.begin());
}

void Node::SetSiblingIndex(std::size_t index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    std::size_t from = SiblingIndex();
    // The index is the final place, counted with the node already taken out. In A B C D, moving A
    // to 2 leaves B C D and inserts to give B C A D.
    index = std::min(index, s.size() - 1);
    if (from == index) return;
    auto me = std::move(s[from]);
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(from));
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), std::move(me));
}

void Node::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(_parent->_children.size() - 1);
}
void Node::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

Node* Node::Find(const std::string& path) const {
    if (path.empty()) return nullptr;
    const Node* cur = this;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Node* next = nullptr;
        // The first sibling with the name wins, and there is no way back: if it lacks the rest of
        // the path, a later namesake is not tried.
        for (auto& c : cur->_children) {
            if (c->_name == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) return const_cast<Node*>(cur);
        start = slash + 1;
    }
}

Node* Node::FindDeep(const std::string& name) const {
    // All direct children are compared before any is descended into, so a direct child beats a
    // deeper match under an earlier sibling.
    for (auto& c : _children) {
        if (c->_name == name) return c.get();
    }
    for (auto& c : _children) {
        if (Node* n = c->FindDeep(name)) return n;
    }
    return nullptr;
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    for (const Node* n = _parent; n; n = n->_parent) {
        if (n == ancestor) return true;
    }
    return false;
}

void Node::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->Attach(this);
    _components.push_back(std::move(c));
    ++s_structureGeneration;
    // Awake runs with the component already owned and attached, so it can look up its node and
    // siblings. It may also disable or destroy the component, hence the checks afterwards.
    raw->Awake();
    if (raw->Enabled() && ActiveInHierarchy() && !raw->IsDestroyed()) raw->OnEnable();
}

std::vector<Component*> Node::ComponentSnapshot() const {
    std::vector<Component*> out;
    out.reserve(_components.size());
    for (auto& c : _components) out.push_back(c.get());
    return out;
}

void Node::FreeDestroyedComponents() {
    // Cleared first, so a component destroyed during the OnDestroy calls below can queue this node
    // again.
    _componentsToFree = false;
    std::vector<std::unique_ptr<Component>> dead;
    for (auto& c : _components) {
        // Moved to a separate list so that OnDestroy may change _components freely; the objects
        // are freed on return.
        if (c->IsDestroyed()) dead.push_back(std::move(c));
    }
    std::erase(_components, nullptr);
    ++s_structureGeneration;
    for (auto& c : dead) {
        if (c->TakeDestroyNotice()) c->OnDestroy();
    }
}

Affine2D Node::LocalToParent() const {
    // Positions are relative to the parent's centre, which sits away from the
    // parent's pivot when that pivot is off-centre.
    Vec2 offset{0, 0};
    if (_parent) {
        offset = {(0.5f - _parent->_pivot.x) * _parent->_size.x,
                  (0.5f - _parent->_pivot.y) * _parent->_size.y};
    }
    // The rightmost applies first: scale, rotate, then translate. With a 100 x 100 parent whose
    // pivot is (0, 0), the offset is (50, 50), so position (0, 0) lands on its centre.
    return Affine2D::Translate(offset + _position) * Affine2D::Rotate(_rotation) *
           Affine2D::Scale(_scale);
}

Affine2D Node::LocalToWorld() const {
    Affine2D m = LocalToParent();
    for (const Node* p = _parent; p; p = p->_parent) m = p->LocalToParent() * m;
    return m;
}

void Node::SetWorldPosition(Vec2 world) {
    if (!_parent) {
        _position = world;
        return;
    }
    Vec2 inParent = _parent->WorldToLocal().Apply(world);
    // Undoes the offset of LocalToParent: under that same parent, the parent-space point (70, 50)
    // becomes position (20, 0).
    Vec2 offset{(0.5f - _parent->_pivot.x) * _parent->_size.x,
                (0.5f - _parent->_pivot.y) * _parent->_size.y};
    _position = inParent - offset;
}

bool Node::RaycastTarget() const {
    for (auto& c : _components) {
        if (c->Enabled() && !c->IsDestroyed() && c->RaycastTarget()) return true;
    }
    return false;
}

bool Node::InteractableInHierarchy() const {
    for (const Node* n = this; n; n = n->_parent) {
        for (auto& c : n->_components) {
            // One enabled component that refuses, here or on an ancestor, blocks the whole
            // subtree.
            if (c->Enabled() && !c->SubtreeInteractable()) return false;
        }
    }
    return true;
}

Scheduler* Node::GetScheduler() const {
    return _world ? &_world->GetScheduler() : nullptr;
}

RoutineHandle Node::StartRoutine(Routine routine) {
    if (!_world || _destroyed || !ActiveInHierarchy()) {
        LogWarning("routine not started: node '", _name, "' is inactive or outside the world");
        return {};
    }
    return _owned.Start(GetScheduler(), std::move(routine));
}

CallId Node::CallLater(double seconds, std::function<void()> fn) {
    // Game time follows the clock's scale: at 0.5, a delay of 1 second takes 2 real seconds.
    return _owned.CallLater(GetScheduler(), TimeKind::Game, seconds, std::move(fn));
}
CallId Node::CallLaterRealtime(double seconds, std::function<void()> fn) {
    return _owned.CallLater(GetScheduler(), TimeKind::Real, seconds, std::move(fn));
}
void Node::CancelCall(CallId id) {
    _owned.Cancel(GetScheduler(), id);
}
void Node::CancelAllCalls() {
    _owned.CancelAll(GetScheduler());
}

std::vector<Node*> Node::ChildSnapshot() const {
    std::vector<Node*> out;
    out.reserve(_children.size());
    for (auto& c : _children) out.push_back(c.get());
    return out;
}

void Node::NotifyDestroyTree() {
    // Set before any OnDestroy runs, so a Destroy() on this node from a callback returns at once
    // instead of queuing it again. Parents are told before their children, while the whole subtree
    // still exists.
    _destroyed = true;
    StopAllRoutines();
    for (Component* c : ComponentSnapshot()) {
        c->StopAllRoutines();
        c->MarkDestroyed();
        if (c->TakeDestroyNotice()) c->OnDestroy();
    }
    for (Node* ch : ChildSnapshot()) ch->NotifyDestroyTree();
}

}  // namespace engine
