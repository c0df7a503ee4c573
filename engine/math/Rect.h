/*
 * Plain rectangle arithmetic, with the far edges worked out from corner and size on demand.
 */
#pragma once
#include <algorithm>

#include "engine/math/Vec2.h"

namespace engine {

// Axis-aligned rectangle: x, y is the minimum corner (bottom-left in layout
// units, top-left in pixels).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    constexpr bool operator==(const Rect&) const = default;
    constexpr float MaxX() const { return x + w; }
    constexpr float MaxY() const { return y + h; }
    constexpr Vec2 Center() const { return {x + w / 2, y + h / 2}; }
    constexpr bool Contains(Vec2 p) const {
        // All four edges count as inside, so a point on a border shared by two rectangles is in
        // both.
        return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    constexpr bool Empty() const { return w <= 0 || h <= 0; }

    static Rect Intersect(const Rect& a, const Rect& b) {
        float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        float x1 = std::min(a.MaxX(), b.MaxX()), y1 = std::min(a.MaxY(), b.MaxY());
        // Clamping keeps sizes from going negative: x spans 0..10 and 20..30 give x0 20, x1 10 and
        // width 0, which Empty reports.
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
};

}  // namespace engine
