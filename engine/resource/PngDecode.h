#pragma once
// Decodes a PNG file to straight RGBA. Each back end brings its decoder
// (SDL_image on the desktop, stb_image in the browser).
#include <string>

#include "engine/render/PixelImage.h"

namespace engine {

bool DecodePngFile(const std::string& path, PixelImage& out);

}  // namespace engine
