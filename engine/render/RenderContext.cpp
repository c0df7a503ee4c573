/*
 * Turns drawing in local units into pixel triangles, and walks the node tree that issues it.
 * DrawTree finds the matrix above the root, then DrawNode multiplies in each node's own matrix and
 * runs its components around its children. Clip and alpha are stacks in the context, so whatever a
 * component pushes in BeginSubtree must be popped in EndSubtree, or it would spill over to later
 * siblings.
 */
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"

namespace engine {

RenderContext::RenderContext(Renderer& renderer, const Affine2D& view)
    : _renderer(renderer), _view(view), _transform(view) {}

// Takes the lengths of (a, b) and (c, d), so flips and rotation do not matter: (2, 0) and (0, -3)
// give 3.
float RenderContext::PixelsPerUnit() const {
    float sx = std::sqrt(_transform.a * _transform.a + _transform.b * _transform.b);
    float sy = std::sqrt(_transform.c * _transform.c + _transform.d * _transform.d);
    return std::max(sx, sy);
}

void RenderContext::PushClip(const Rect& local) {
    Vec2 p[4] = {_transform.Apply({local.x, local.y}), _transform.Apply({local.MaxX(), local.y}),
                 _transform.Apply({local.MaxX(), local.MaxY()}),
                 _transform.Apply({local.x, local.MaxY()})};
    // All four corners count, since a rotated or flipped transform can make any of them the
    // outermost.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    Rect r{x0, y0, x1 - x0, y1 - y0};
    // Each entry already includes those beneath it, so the top one is enough: 0..100 followed by
    // 50..150 stores 50..100. PopClip can therefore just send the new top again.
    if (!_clips.empty()) r = Rect::Intersect(r, _clips.back());
    _clips.push_back(r);
    _renderer.SetClip(r);
}

void RenderContext::PopClip() {
    if (_clips.empty()) return;
    _clips.pop_back();
    if (_clips.empty()) {
        _renderer.SetClip(std::nullopt);
    } else {
        _renderer.SetClip(_clips.back());
    }
}

void RenderContext::DrawRect(const Texture* texture, const Rect& r, const Rect& uv, Color color) {
    color.a *= GroupAlpha();
    // Tested after the group's alpha is applied: 0.1 in a group of 0.01 is 0.001, and no draw call
    // is made.
    if (color.a <= 0.002f) return;
    // uv y runs down the picture while local y runs up: the top edge (MaxY)
    // takes the picture's first row.
    Vertex v[4] = {
        {_transform.Apply({r.x, r.MaxY()}), color, {uv.x, uv.y}},
        {_transform.Apply({r.MaxX(), r.MaxY()}), color, {uv.MaxX(), uv.y}},
        {_transform.Apply({r.MaxX(), r.y}), color, {uv.MaxX(), uv.MaxY()}},
        {_transform.Apply({r.x, r.y}), color, {uv.x, uv.MaxY()}},
    };
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    _renderer.DrawTriangles(texture, v, 4, idx, 6);
}

// The vertices come by value, so they can be transformed in place without touching the caller's.
void RenderContext::DrawLocalTriangles(const Texture* texture, std::vector<Vertex> vs,
                                       const std::vector<int>& indices) {
    for (auto& v : vs) {
        v.position = _transform.Apply(v.position);
        v.color.a *= GroupAlpha();
    }
    if (vs.empty() || indices.empty()) return;
    _renderer.DrawTriangles(texture, vs.data(), static_cast<int>(vs.size()), indices.data(),
                            static_cast<int>(indices.size()));
}

namespace {

void DrawNode(Node& n, RenderContext& ctx, const Affine2D& parent) {
    if (!n.ActiveSelf() || n.IsDestroyed()) return;
    Affine2D m = parent * n.LocalToParent();
    ctx.SetTransform(m);
    // By index, without a copy: drawing does not add components, and if one
    // did, indexing would still be safe.
    const auto& comps = n.Components();
    auto live = [](const Component* c) { return c->Enabled() && !c->IsDestroyed(); };
    // All components begin before any draws, so a clip or alpha pushed by a later component also
    // covers earlier ones on the same node.
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (live(comps[i].get())) comps[i]->BeginSubtree(ctx);
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (live(comps[i].get())) {
            // Set again for each component, as an earlier one may have changed it.
            ctx.SetTransform(m);
            comps[i]->Draw(ctx);
        }
    }
    for (std::size_t i = 0; i < n.ChildCount(); ++i) DrawNode(*n.Child(i), ctx, m);
    // The children left their own transforms in the context.
    ctx.SetTransform(m);
    // Ends run in reverse so that pops match the pushes.
    for (std::size_t i = comps.size(); i-- > 0;) {
        if (live(comps[i].get())) comps[i]->EndSubtree(ctx);
    }
}

}  // namespace

void DrawTree(Node& root, RenderContext& context) {
    Affine2D parentToPixels = context.View();
    if (Node* p = root.Parent()) parentToPixels = context.View() * p->LocalToWorld();
    DrawNode(root, context, parentToPixels);
}

}  // namespace engine
