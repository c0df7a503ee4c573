#pragma once
// The physics the shop's bubbles float in: round bodies without gravity
// inside four walls (the popup's panel), pushing each other apart. Positions
// are layout units from the field's centre; the simulation steps at a fixed
// 60 Hz however the frames fall. The tournament's reward chest floats its
// items in one too (a seam: it needs nothing else of the shop).
#include <memory>
#include <vector>

#include "engine/math/Vec2.h"

class b2World;
class b2Body;

namespace quill {

class BubbleField {
  public:
    BubbleField(engine::Vec2 size, float radius);
    ~BubbleField();
    BubbleField(const BubbleField&) = delete;
    BubbleField& operator=(const BubbleField&) = delete;

    // A new bubble at `at` (clamped inside the walls); its id.
    int Add(engine::Vec2 at);
    // A push of `force` (layout units per second, given over one step).
    void Push(int id, engine::Vec2 force);
    // Stops a bubble where it is and takes it out of the collisions.
    void Release(int id);
    void Step(double seconds);

    engine::Vec2 Position(int id) const;
    bool Floating(int id) const;
    engine::Vec2 Size() const { return _size; }
    float Radius() const { return _radius; }
    int Count() const { return static_cast<int>(_bodies.size()); }

  private:
    engine::Vec2 _size;
    float _radius;
    std::unique_ptr<b2World> _world;
    std::vector<b2Body*> _bodies;
    double _carry = 0;
};

}  // namespace quill
