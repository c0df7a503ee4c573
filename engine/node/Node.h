#pragma once
// A node of the 2D scene graph. Position is the node's pivot relative to the
// parent's centre, in layout units with y growing upward; the reference
// layout is 1136 x 640. Children draw in sibling order (later on top).
//
// Lifetime: a parent owns its children, a node owns its components.
// Destroy() only marks a node; it is freed at the end of the frame, never
// while the tree is being walked. Its components, routines, delayed calls and
// tweens die with it, and Ref handles to it turn null.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/math/Affine2D.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/node/NodeHandle.h"
#include "engine/routine/RoutineOwner.h"

namespace engine {

class World;
class Component;

class Node {
  public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity and state -------------------------------------------------
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool ActiveSelf() const { return _active; }
    bool ActiveInHierarchy() const;
    // Deactivating stops the step routines of the node, its components and
    // its descendants (delayed calls and tweens keep going).
    void SetActive(bool active);

    void Destroy();
    bool IsDestroyed() const { return _destroyed; }

    // --- tree -----------------------------------------------------------------
    Node* Parent() const { return _parent; }
    std::size_t ChildCount() const { return _children.size(); }
    Node* Child(std::size_t i) const { return i < _children.size() ? _children[i].get() : nullptr; }

    // Adopts a node as the last child (drawn on top of its siblings).
    Node* AddChild(std::unique_ptr<Node> child);
    Node* CreateChild(std::string name = "Node");
    // Moves this node under another parent, keeping its local position.
    void SetParent(Node* parent);
    // Moves this node under another parent, keeping where it is on screen.
    void SetParentKeepWorld(Node* parent);

    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // "a/b/c" through child names; nullptr when absent.
    Node* Find(const std::string& path) const;
    // First descendant with that name, depth first.
    Node* FindDeep(const std::string& name) const;
    bool IsDescendantOf(const Node* ancestor) const;

    NodeHandle Handle() const { return NodeHandle(_life); }
    World* GetWorld() const { return _world; }

    // --- components ---------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const;
    // This node first, then descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& ch : _children) {
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This node first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->_parent) {
            if (T* t = n->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // --- geometry ---------------------------------------------------------------
    Vec2 Position() const { return _position; }
    void SetPosition(Vec2 p) { _position = p; }
    void SetPositionX(float x) { _position.x = x; }
    void SetPositionY(float y) { _position.y = y; }
    Vec2 Size() const { return _size; }
    void SetSize(Vec2 s) { _size = s; }
    // 0..1 within the node's own rectangle; (0.5, 0.5) is its centre.
    Vec2 Pivot() const { return _pivot; }
    void SetPivot(Vec2 p) { _pivot = p; }
    Vec2 Scale() const { return _scale; }
    void SetScale(Vec2 s) { _scale = s; }
    void SetScale(float s) { _scale = {s, s}; }
    // Degrees, counter-clockwise.
    float Rotation() const { return _rotation; }
    void SetRotation(float degrees) { _rotation = degrees; }

    // The node's own rectangle in its local space (pivot at the origin).
    Rect LocalRect() const { return {-_pivot.x * _size.x, -_pivot.y * _size.y, _size.x, _size.y}; }
    Affine2D LocalToParent() const;
    Affine2D LocalToWorld() const;
    Affine2D WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec2 WorldPosition() const { return LocalToWorld().Apply({0, 0}); }
    void SetWorldPosition(Vec2 world);
    Vec2 WorldToLocalPoint(Vec2 world) const { return WorldToLocal().Apply(world); }
    bool ContainsWorldPoint(Vec2 world) const {
        return LocalRect().Contains(WorldToLocalPoint(world));
    }

    // --- colour -----------------------------------------------------------------
    // Tint of the node's own graphic; alpha multiplies into it. Children are
    // not affected (a CanvasGroup fades a subtree).
    Color GetColor() const { return _color; }
    void SetColor(Color c) { _color = c; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float a) { _color.a = a; }

    // --- routines and delayed calls ----------------------------------------------
    // Starts a routine owned by this node; it runs to its first wait at once.
    // A node not active in the hierarchy (or outside a world) starts nothing
    // and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle) { _owned.Stop(handle); }
    void StopAllRoutines() { _owned.StopAll(); }
    std::size_t RunningRoutines() const { return _owned.Running(); }

    // Runs fn after the delay unless this node is freed first or the call is
    // cancelled. Not stopped by deactivation.
    CallId CallLater(double seconds, std::function<void()> fn);
    CallId CallLaterRealtime(double seconds, std::function<void()> fn);
    void CancelCall(CallId id);
    void CancelAllCalls();

    // --- pointer queries (from components) -------------------------------------------
    bool RaycastTarget() const;
    bool InteractableInHierarchy() const;

    // Internal to the engine.
    void AttachToWorld(World* world);
    std::vector<Node*> ChildSnapshot() const;
    std::vector<Component*> ComponentSnapshot() const;
    std::unique_ptr<Node> DetachFromParent();
    void NotifyDestroyTree();
    void FreeDestroyedComponents();
    bool HasDestroyedComponents() const { return _componentsToFree; }
    // Bumped whenever any node gains or loses a parent or a component, so
    // what a component derives from its ancestors can be kept until then.
    static std::uint64_t StructureGeneration() { return s_structureGeneration; }
    static void StructureChanged() { ++s_structureGeneration; }
    void MarkComponentToFree() { _componentsToFree = true; }
    // Bumped whenever a node is switched on or off or a component enabled or
    // disabled: with StructureGeneration, what the frame walk found quiet
    // stays quiet until either moves (WalkGeneration is their sum).
    static void ActivityChanged() { ++s_activityGeneration; }
    static std::uint64_t WalkGeneration() { return s_structureGeneration + s_activityGeneration; }
    // The frame walk's note (WalkGeneration + 1) that nothing in this subtree
    // had a Start, Update or LateUpdate to run; 0 when not known.
    std::uint64_t QuietMark() const { return _quietMark; }
    void SetQuietMark(std::uint64_t mark) { _quietMark = mark; }

  private:
    void AttachComponent(std::unique_ptr<Component> c);
    void Link(std::unique_ptr<Node> child);
    Scheduler* GetScheduler() const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    static inline std::uint64_t s_structureGeneration = 0;
    static inline std::uint64_t s_activityGeneration = 0;

    std::string _name;
    bool _active = true;
    bool _destroyed = false;
    std::uint64_t _quietMark = 0;
    bool _componentsToFree = false;
    Node* _parent = nullptr;
    World* _world = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::shared_ptr<NodeLife> _life;

    Vec2 _position{0, 0};
    Vec2 _size{100, 100};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _scale{1, 1};
    float _rotation = 0;
    Color _color = Color::White();

    RoutineOwner _owned;
};

}  // namespace engine

#include "engine/node/Component.h"

namespace engine {

template <class T>
T* Node::GetComponent() const {
    for (auto& c : _components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    }
    return nullptr;
}

template <class T>
void Node::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : _components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    }
    for (auto& ch : _children) ch->CollectInChildren(out, includeInactive);
}

}  // namespace engine
