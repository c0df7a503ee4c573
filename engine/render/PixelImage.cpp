/*
 * Replaces the red, green and blue of each pixel with their weighted sum.
 */
#include "engine/render/PixelImage.h"

namespace engine {

PixelImage Grayscale(const PixelImage& image) {
    PixelImage out = image;
    for (std::size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        // The weights add up to 1, so white gives 255.5, cut to 255.
        auto y = static_cast<std::uint8_t>(0.299 * out.rgba[i] + 0.587 * out.rgba[i + 1] +
                                           0.114 * out.rgba[i + 2] + 0.5);
        out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = y;
    }
    return out;
}

}  // namespace engine
