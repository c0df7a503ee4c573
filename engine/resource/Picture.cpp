/*
 * Keeps a picture's pixels and makes its normal and grey textures on request, for one renderer at
 * a time.
 */
#include "engine/resource/Picture.h"

namespace engine {

Picture::Picture(Vec2 nativeSize, PixelImage pixels, float rasterScale)
    : _native(nativeSize), _pixels(std::move(pixels)), _scale(rasterScale) {}

std::shared_ptr<Picture> Picture::FromPixels(PixelImage pixels, float rasterScale) {
    // 200 pixels at scale 2 measure 100 units. Read before the pixels are moved away.
    Vec2 size{pixels.width / rasterScale, pixels.height / rasterScale};
    return std::make_shared<Picture>(size, std::move(pixels), rasterScale);
}

const Texture* Picture::GetTexture(Renderer& r) {
    if (_pixels.Empty()) return nullptr;
    // Textures belong to the renderer that made them, so a different one discards both.
    if (_owner != &r) {
        _texture.reset();
        _gray.reset();
        _owner = &r;
    }
    if (!_texture) _texture = r.CreateTexture(_pixels);
    return _texture.get();
}

const Texture* Picture::GetGrayTexture(Renderer& r) {
    if (_pixels.Empty()) return nullptr;
    // Called for its renderer check, which drops a grey texture made elsewhere.
    GetTexture(r);
    if (!_gray) _gray = r.CreateTexture(Grayscale(_pixels));
    return _gray.get();
}

}  // namespace engine
