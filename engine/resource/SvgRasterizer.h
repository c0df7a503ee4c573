#pragma once
// SVG through librsvg and cairo: full SVG (text, gradients, <use>, clip
// paths, filters), rasterised once at load.
#include <string>

#include "engine/math/Vec2.h"
#include "engine/render/PixelImage.h"

namespace engine {

class SvgRasterizer {
  public:
    // The document's own size in its pixels; false when unreadable.
    static bool ReadSize(const std::string& path, Vec2& size, std::string& error);
    // Rasterises at `scale` output pixels per document pixel, straight alpha.
    static bool Rasterize(const std::string& path, float scale, PixelImage& out, Vec2& size,
                          std::string& error);
    static bool RasterizeData(const std::string& svg, float scale, PixelImage& out, Vec2& size,
                              std::string& error);
};

}  // namespace engine
