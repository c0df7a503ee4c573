#pragma once
// Weak reference to a node: Get() answers nullptr once the node is freed.
// Tweens, delayed calls and anything else that outlives a frame hold these.
#include <memory>

namespace engine {

class Node;

struct NodeLife {
    Node* node = nullptr;
};

template <class T = Node>
class Ref {
  public:
    Ref() = default;
    explicit Ref(std::weak_ptr<NodeLife> life) : _life(std::move(life)) {}
    template <class U>
    Ref(const Ref<U>& o) : _life(o.Life()) {}

    // The referenced node, or nullptr when freed. Ref<T> trusts that it was
    // made from a T.
    T* Get() const {
        auto l = _life.lock();
        return l ? static_cast<T*>(l->node) : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    const std::weak_ptr<NodeLife>& Life() const { return _life; }

  private:
    std::weak_ptr<NodeLife> _life;
};

using NodeHandle = Ref<Node>;

}  // namespace engine
