#pragma once
// Draws nothing and keeps only counts: headless runs that never look at
// pixels, and tests of what the tree would draw.
#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
  public:
    explicit NullRenderer(Vec2 size) : _size(size) {}

    Vec2 OutputSize() const override { return _size; }
    std::unique_ptr<Texture> CreateTexture(const PixelImage& image) override;
    void DrawTriangles(const Texture*, const Vertex*, int, const int*, int indexCount) override;
    void SetClip(std::optional<Rect>) override {}
    void Clear(Color) override {
        _drawCalls = 0;
        _triangles = 0;
    }
    void Present() override {}
    PixelImage ReadPixels() override { return {}; }
    int DrawCalls() const override { return _drawCalls; }
    int Triangles() const { return _triangles; }

  private:
    Vec2 _size;
    int _drawCalls = 0;
    int _triangles = 0;
};

}  // namespace engine
