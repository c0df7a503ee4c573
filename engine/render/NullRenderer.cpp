/*
 * Hands out textures that carry just a size and a serial, and counts draw calls and triangles, at
 * three indices each.
 */
#include "engine/render/NullRenderer.h"

namespace engine {
namespace {

class NullTexture : public Texture {
  public:
    NullTexture(int w, int h) : Texture(w, h) {}
};

}  // namespace

std::unique_ptr<Texture> NullRenderer::CreateTexture(const PixelImage& image) {
    return std::make_unique<NullTexture>(image.width, image.height);
}

void NullRenderer::DrawTriangles(const Texture*, const Vertex*, int, const int*, int indexCount) {
    ++_drawCalls;
    _triangles += indexCount / 3;
}

}  // namespace engine
