#pragma once
// A picture loaded by name: its native size in layout units (an SVG's own
// width and height, a PNG's pixels) and, when the run draws, its pixels
// rasterised at the render scale. Textures are made on first draw.
#include <memory>

#include "engine/math/Vec2.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"

namespace engine {

class Picture {
  public:
    // pixels may be empty (size-only loads); rasterScale = pixels per unit.
    Picture(Vec2 nativeSize, PixelImage pixels, float rasterScale);
    static std::shared_ptr<Picture> FromPixels(PixelImage pixels, float rasterScale = 1);

    Vec2 NativeSize() const { return _native; }
    bool HasPixels() const { return !_pixels.Empty(); }
    const PixelImage& Pixels() const { return _pixels; }
    float RasterScale() const { return _scale; }

    // Uploaded once per renderer; nullptr without pixels.
    const Texture* GetTexture(Renderer& renderer);
    // The same picture in grey (disabled looks).
    const Texture* GetGrayTexture(Renderer& renderer);

  private:
    Vec2 _native;
    PixelImage _pixels;
    float _scale;
    Renderer* _owner = nullptr;
    std::unique_ptr<Texture> _texture, _gray;
};

}  // namespace engine
