#pragma once
// State handed down the tree while drawing: the current node's transform to
// window pixels, the alpha of enclosing canvas groups, and the clip of
// enclosing masks. Widgets draw through it in their node's local units.
#include <vector>

#include "engine/math/Affine2D.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/Renderer.h"

namespace engine {

class Node;

class RenderContext {
  public:
    // view maps world units (y up) to window pixels (y down).
    RenderContext(Renderer& renderer, const Affine2D& view);

    Renderer& GetRenderer() { return _renderer; }
    const Affine2D& View() const { return _view; }
    // The node being drawn: its local units to pixels.
    const Affine2D& Transform() const { return _transform; }
    void SetTransform(const Affine2D& t) { _transform = t; }
    // Units to pixels of the current transform (the larger axis), for
    // rasterising text and pictures sharply.
    float PixelsPerUnit() const;

    float GroupAlpha() const { return _alpha.back(); }
    void PushAlpha(float alpha) { _alpha.push_back(_alpha.back() * alpha); }
    void PopAlpha() {
        if (_alpha.size() > 1) _alpha.pop_back();
    }

    // Clips to the bounding box of a local rectangle (masks under rotation
    // clip to that box).
    void PushClip(const Rect& local);
    void PopClip();

    // A rectangle in local units with a texture region (uv 0..1, v down).
    void DrawRect(const Texture* texture, const Rect& local, const Rect& uv, Color color);
    // Triangles in local units.
    void DrawLocalTriangles(const Texture* texture, std::vector<Vertex> localVertices,
                            const std::vector<int>& indices);

  private:
    Renderer& _renderer;
    Affine2D _view;
    Affine2D _transform;
    std::vector<float> _alpha{1.f};
    std::vector<Rect> _clips;
};

// Draws the active part of the tree below root (root included) in sibling order.
void DrawTree(Node& root, RenderContext& context);

}  // namespace engine
