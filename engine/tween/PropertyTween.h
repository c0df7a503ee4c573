#pragma once
// Tweens one value read and written through a getter and a setter; the start
// value is read when the tween starts (after its delay).
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/tween/Tween.h"

namespace engine {

inline float LerpValue(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec2 LerpValue(Vec2 a, Vec2 b, float t) {
    return Vec2::Lerp(a, b, t);
}
inline Color LerpValue(const Color& a, const Color& b, float t) {
    return Color::Lerp(a, b, t);
}

inline float SnapValue(float v) {
    return std::round(v);
}
inline Vec2 SnapValue(Vec2 v) {
    return {std::round(v.x), std::round(v.y)};
}
inline Color SnapValue(const Color& c) {
    return c;
}  // colours have no whole units

template <class T>
class PropertyTween : public Tween {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    PropertyTween(Getter get, Setter set, T to, double seconds)
        : Tween(seconds), _get(std::move(get)), _set(std::move(set)), _to(to) {}

    static std::shared_ptr<PropertyTween> Make(Getter get, Setter set, T to, double seconds) {
        return std::make_shared<PropertyTween>(std::move(get), std::move(set), to, seconds);
    }

    // Starts from a given value instead of the current one.
    std::shared_ptr<PropertyTween> SetFrom(T from) {
        _from = from;
        _fixedFrom = true;
        return std::static_pointer_cast<PropertyTween>(shared_from_this());
    }
    const T& To() const { return _to; }

  protected:
    void Begin() override {
        if (!_fixedFrom) _from = _get();
    }
    void FlipToFrom() override {
        T now = _get();
        _from = _to;
        _to = now;
        _fixedFrom = true;
        _set(_from);
    }
    void Apply(float eased, int loop, Ticks) override {
        float k = Loops() == LoopType::Incremental ? static_cast<float>(loop) + eased : eased;
        T v = LerpValue(_from, _to, k);
        _set(Snapping() ? SnapValue(v) : v);
    }

  private:
    Getter _get;
    Setter _set;
    T _from{};
    T _to;
    bool _fixedFrom = false;
};

}  // namespace engine
