// PNG in and out with stb_image: the browser build has no SDL_image.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstring>

#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/resource/PngDecode.h"

namespace engine {

// The 4 asks stb_image for RGBA whatever the file holds, so the copy relies on rgba being width *
// height * 4 bytes. If loading fails, out keeps its old contents.
bool DecodePngFile(const std::string& path, PixelImage& out) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) return false;
    out = PixelImage(w, h);
    std::memcpy(out.rgba.data(), data, out.rgba.size());
    stbi_image_free(data);
    return true;
}

// An empty image counts as a failure and writes no file. Rows are packed, hence the stride of
// width * 4.
bool SavePng(const PixelImage& image, const std::string& path) {
    if (image.Empty() || !stbi_write_png(path.c_str(), image.width, image.height, 4,
                                         image.rgba.data(), image.width * 4)) {
        LogError("could not write ", path);
        return false;
    }
    return true;
}

}  // namespace engine
