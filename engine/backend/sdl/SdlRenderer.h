#pragma once
// Renderer on an SDL_Renderer: a window's, or a software one drawing into a
// surface (offscreen, no display needed). SDL types stay in the .cpp.
#include <memory>

#include "engine/render/Renderer.h"

namespace engine {

class SdlRenderer : public Renderer {
  public:
    // Offscreen: a software renderer on a width x height surface.
    static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height);
    // On an existing SDL_Window* (passed as void* to keep SDL out of headers).
    static std::unique_ptr<SdlRenderer> CreateForWindow(void* sdlWindow);
    ~SdlRenderer() override;

    Vec2 OutputSize() const override;
    std::unique_ptr<Texture> CreateTexture(const PixelImage& image) override;
    void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) override;
    void SetClip(std::optional<Rect> pixels) override;
    void Clear(Color color) override;
    void Present() override;
    PixelImage ReadPixels() override;
    int DrawCalls() const override { return _drawCalls; }

  private:
    struct Impl;
    explicit SdlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
    int _drawCalls = 0;
};

}  // namespace engine
