#pragma once
// A picture of the sprite pool, named by its resource ("art/sprites/ballB")
// and loaded only when first drawn or asked for, so making the pool costs no
// rasterising. The engine's resources keep one copy per name.
#include <memory>
#include <string>

namespace engine {
class Node;
class Picture;
}  // namespace engine

namespace quill {

class Sprite {
  public:
    Sprite() = default;
    explicit Sprite(std::string resource) : _resource(std::move(resource)) {}

    const std::string& Resource() const { return _resource; }
    bool Empty() const { return _resource.empty(); }
    // The running app's picture; nullptr without an app or a file.
    std::shared_ptr<engine::Picture> Get() const;
    // Shows the sprite in the node's image; false without either.
    bool ApplyTo(engine::Node* node) const;

    bool operator==(const Sprite&) const = default;

  private:
    std::string _resource;
};

}  // namespace quill
