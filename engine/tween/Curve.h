#pragma once
// A designer's curve: keyframes joined by cubic Hermite segments, as animation
// tools store them. Used as a custom easing (the wheel's spin curve).
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class Curve {
  public:
    Curve() = default;
    explicit Curve(std::vector<Keyframe> keys);

    // Clamped outside the first and last key. An empty curve is the identity,
    // so an unset custom ease behaves as linear.
    float Evaluate(float t) const;
    bool Empty() const { return _keys.empty(); }
    const std::vector<Keyframe>& Keys() const { return _keys; }

    static Curve Linear();

  private:
    std::vector<Keyframe> _keys;  // sorted by time
};

}  // namespace engine
