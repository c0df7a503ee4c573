/*
 * Wraps an SDL_ttf font handle that Open loads and the other methods query or render with. A Font
 * is built only around a handle that opened, so those methods use it unchecked. Render changes the
 * handle's outline for a moment despite being const, so calls on one Font must not overlap between
 * threads.
 */
#include "engine/resource/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "engine/log/Log.h"

namespace engine {

struct Font::Impl {
    TTF_Font* font = nullptr;
    ~Impl() {
        // Null when opening failed and Open drops the half-built Impl.
        if (font) TTF_CloseFont(font);
    }
};

Font::Font(std::unique_ptr<Impl> impl, int size) : _impl(std::move(impl)), _size(size) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Open(const std::string& path, int pixelSize) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        LogError("font system failed: ", TTF_GetError());
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // A size of zero or less is opened as 1.
    impl->font = TTF_OpenFont(path.c_str(), std::max(1, pixelSize));
    if (!impl->font) {
        LogError("font ", path, " failed: ", TTF_GetError());
        return nullptr;
    }
    return std::shared_ptr<Font>(new Font(std::move(impl), pixelSize));
}

int Font::LineHeight() const {
    return TTF_FontLineSkip(_impl->font);
}
int Font::Ascent() const {
    return TTF_FontAscent(_impl->font);
}

Vec2 Font::Measure(const std::string& utf8) const {
    int w = 0, h = 0;
    // Empty text has no width but keeps the height of a line.
    if (utf8.empty()) return {0, static_cast<float>(TTF_FontHeight(_impl->font))};
    TTF_SizeUTF8(_impl->font, utf8.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

PixelImage Font::Render(const std::string& utf8, int outline) const {
    if (utf8.empty()) return {};
    TTF_SetFontOutline(_impl->font, outline);
    SDL_Surface* s =
        TTF_RenderUTF8_Blended(_impl->font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    // The outline stays set on the handle, so it is reset before the failure check; otherwise
    // later measuring would include it.
    TTF_SetFontOutline(_impl->font, 0);
    if (!s) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return {};
    PixelImage img(rgba->w, rgba->h);
    // Copied by row because the surface's pitch may exceed w * 4, while PixelImage rows have no
    // padding.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(
            img.At(0, y),
            static_cast<std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return img;
}

}  // namespace engine
