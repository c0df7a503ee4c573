/*
 * Saves RGBA pixels as a PNG through SDL_image, logging the cause of each failure.
 */
#include <SDL.h>
#include <SDL_image.h>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

bool SavePng(const PixelImage& image, const std::string& path) {
    if (image.Empty()) {
        LogError("no picture to save at ", path);
        return false;
    }
    // The surface borrows the image's memory instead of copying it, and freeing the surface leaves
    // those pixels alone. Rows are packed, hence the pitch of width * 4.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        LogError("PNG surface failed: ", SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) LogError("could not write ", path, ": ", IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
