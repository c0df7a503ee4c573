/*
 * Loads a PNG through SDL_image and converts it to RGBA bytes; out is assigned only once both
 * steps have succeeded.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/resource/PngDecode.h"

namespace engine {

bool DecodePngFile(const std::string& path, PixelImage& out) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out = PixelImage(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because the surface's pitch may exceed width * 4.
        std::memcpy(
            out.At(0, y),
            static_cast<std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace engine
