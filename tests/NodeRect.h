#pragma once
// Where a node's rectangle lands in another node's space (a popup's root, a
// panel), whatever the moves and scales between them: for the checks that
// a text sits inside its plate or that two buttons keep apart.
#include <algorithm>

#include "engine/math/Rect.h"
#include "engine/node/Node.h"

namespace quilltest {

// Any rectangle of n's own space (its box, the glyphs of its label) carried
// into `space`.
inline engine::Rect BoundsIn(const engine::Rect& r, const engine::Node& n,
                             const engine::Node& space) {
    const engine::Affine2D m = space.WorldToLocal() * n.LocalToWorld();
    // All four corners: a turned node's box is wider than its own.
    const engine::Vec2 corners[] = {m.Apply({r.x, r.y}), m.Apply({r.MaxX(), r.y}),
                                    m.Apply({r.x, r.MaxY()}), m.Apply({r.MaxX(), r.MaxY()})};
    engine::Vec2 lo = corners[0], hi = corners[0];
    for (const engine::Vec2& p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

inline engine::Rect RectIn(const engine::Node& n, const engine::Node& space) {
    return BoundsIn(n.LocalRect(), n, space);
}

inline bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.MaxX() <= outer.MaxX() + slack && inner.MaxY() <= outer.MaxY() + slack;
}

inline bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return !engine::Rect::Intersect(a, b).Empty();
}

}  // namespace quilltest
