/*
 * Draws the engine's triangles through an SDL_Renderer, which belongs either to a window or to an
 * offscreen surface. Both factories fill an Impl and pass it to the private constructor, so a
 * finished SdlRenderer has a working renderer. A frame starts with Clear, which resets the clip
 * and the draw count, goes on with DrawTriangles and SetClip, and ends with Present.
 */
#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Owns its SDL texture. SDL_DestroyRenderer also frees the textures made on it, so these objects
// have to be destroyed before their renderer.
class SdlTexture : public Texture {
  public:
    SdlTexture(SDL_Texture* t, int w, int h) : Texture(w, h), texture(t) {}
    ~SdlTexture() override { SDL_DestroyTexture(texture); }
    SDL_Texture* texture;
};

Uint8 ToByte(float v) {
    // Adding 0.5 rounds to nearest, as the cast truncates: 0.5 gives 127.5 + 0.5 = 128, and 1
    // gives 255.5, cut to 255. The clamp keeps out-of-range colours from overflowing the byte.
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

struct SdlRenderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen only
    std::vector<SDL_Vertex> scratch;
    // The software renderer draws into the surface, so it goes first. The factories rely on this
    // destructor to release a half-built Impl when they return early.
    ~Impl() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
    // Used for triangles without a texture; textured ones take the blend mode set on the texture
    // in CreateTexture.
    SDL_SetRenderDrawBlendMode(_impl->renderer, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() = default;

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height) {
    auto impl = std::make_unique<Impl>();
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!impl->surface) {
        LogError("offscreen surface failed: ", SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) {
        LogError("software renderer failed: ", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(void* sdlWindow) {
    auto impl = std::make_unique<Impl>();
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    impl->renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Falls back to software drawing when no accelerated renderer with vsync can be had.
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        LogError("window renderer failed: ", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

Vec2 SdlRenderer::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_impl->renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::unique_ptr<Texture> SdlRenderer::CreateTexture(const PixelImage& image) {
    // An empty image gives nullptr without a log line, unlike a failure in SDL.
    if (image.Empty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(_impl->renderer, SDL_PIXELFORMAT_RGBA32,
                                       SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!t) {
        LogError("texture ", image.width, "x", image.height, " failed: ", SDL_GetError());
        return nullptr;
    }
    // The pitch of width * 4 states that the image's rows are packed without padding. SDL copies
    // the bytes, so the image need not outlive the call.
    SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return std::make_unique<SdlTexture>(t, image.width, image.height);
}

void SdlRenderer::DrawTriangles(const Texture* texture, const Vertex* vs, int n, const int* indices,
                                int ni) {
    // The buffer is kept between calls, so its memory is reused and grows only for a larger batch.
    auto& out = _impl->scratch;
    out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Vertex& v = vs[i];
        out[i].position = {v.position.x, v.position.y};
        out[i].color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)};
        out[i].tex_coord = {v.uv.x, v.uv.y};
    }
    // The cast is unchecked: the texture must come from this class's CreateTexture. A null texture
    // draws in plain vertex colours.
    SDL_Texture* t = texture ? static_cast<const SdlTexture*>(texture)->texture : nullptr;
    SDL_RenderGeometry(_impl->renderer, t, out.data(), n, indices, ni);
    ++_drawCalls;
}

void SdlRenderer::SetClip(std::optional<Rect> px) {
    if (!px) {
        SDL_RenderSetClipRect(_impl->renderer, nullptr);
        return;
    }
    SDL_Rect r{static_cast<int>(std::floor(px->x)), static_cast<int>(std::floor(px->y)),
               static_cast<int>(std::ceil(px->w)), static_cast<int>(std::ceil(px->h))};
    // SDL reads an empty rectangle as "no clip": clip to one pixel instead.
    if (r.w <= 0 || r.h <= 0) r = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(_impl->renderer, &r);
}

void SdlRenderer::Clear(Color c) {
    // A clip left over from the previous frame would otherwise still cut the draws that follow.
    SDL_RenderSetClipRect(_impl->renderer, nullptr);
    SDL_SetRenderDrawColor(_impl->renderer, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(_impl->renderer);
    _drawCalls = 0;
}

void SdlRenderer::Present() {
    SDL_RenderPresent(_impl->renderer);
}

PixelImage SdlRenderer::ReadPixels() {
    Vec2 size = OutputSize();
    PixelImage img(static_cast<int>(size.x), static_cast<int>(size.y));
    if (img.Empty()) return img;
    if (SDL_RenderReadPixels(_impl->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(),
                             img.width * 4) != 0) {
        LogError("reading pixels failed: ", SDL_GetError());
        // On failure the caller gets an empty image, not a partly filled one.
        return {};
    }
    return img;
}

}  // namespace engine
