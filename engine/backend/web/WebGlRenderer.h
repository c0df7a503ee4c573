#pragma once
// The Renderer on the page's canvas through WebGL (GLES2 calls): one shader
// for textured and flat triangles, straight-alpha blending as the desktop's
// SDL renderer does, clip rectangles as scissor boxes.
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class WebGlRenderer : public Renderer {
  public:
    // nullptr when the page gives no WebGL context.
    static std::unique_ptr<WebGlRenderer> Create(const char* canvasSelector);
    ~WebGlRenderer() override;

    // The canvas's drawing buffer changed size.
    void Resize(int width, int height);

    Vec2 OutputSize() const override { return {float(_width), float(_height)}; }
    std::unique_ptr<Texture> CreateTexture(const PixelImage& image) override;
    void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void SetClip(std::optional<Rect> pixels) override;
    void Clear(Color color) override;
    void Present() override {}
    PixelImage ReadPixels() override;
    int DrawCalls() const override { return _drawCalls; }

  private:
    WebGlRenderer() = default;
    bool Init();

    int _context = 0;
    int _width = 0, _height = 0;
    unsigned _program = 0, _vbo = 0, _ibo = 0, _white = 0;
    int _uView = -1;
    int _drawCalls = 0;
    std::vector<float> _vertexScratch;
    std::vector<unsigned short> _indexScratch;
};

}  // namespace engine
