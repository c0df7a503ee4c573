// SVG in the browser build: librsvg is not there, so the build rasterises
// every picture ahead with the desktop's own rasteriser. Beside each
// "X.svg" (left empty, so lookups by name work unchanged) lies "X.svg.png",
// and <assets>/raster.txt gives each picture's own size:
//   <path below the assets root> TAB <width> TAB <height>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/resource/PngDecode.h"
#include "engine/resource/SvgRasterizer.h"

namespace engine {
namespace {

struct Manifest {
    std::string root;
    std::unordered_map<std::string, Vec2> sizes;
};

const Manifest& Sizes() {
    static const Manifest manifest = [] {
        Manifest m;
        const char* env = std::getenv("QUILL_ASSETS");
        m.root = env && *env ? env : "/assets";
        std::ifstream in(m.root + "/raster.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string path;
            float w = 0, h = 0;
            if (std::getline(fields, path, '\t') && fields >> w >> h)
                m.sizes[m.root + "/" + path] = {w, h};
        }
        return m;
    }();
    return manifest;
}

}  // namespace

bool SvgRasterizer::ReadSize(const std::string& path, Vec2& size, std::string& error) {
    const auto& sizes = Sizes().sizes;
    auto it = sizes.find(path);
    if (it == sizes.end()) {
        error = "not rasterised at build time: " + path;
        return false;
    }
    size = it->second;
    return true;
}

bool SvgRasterizer::Rasterize(const std::string& path, float, PixelImage& out, Vec2& size,
                              std::string& error) {
    if (!ReadSize(path, size, error)) return false;
    if (!DecodePngFile(path + ".png", out)) {
        error = "unreadable " + path + ".png";
        return false;
    }
    return true;
}

bool SvgRasterizer::RasterizeData(const std::string&, float, PixelImage&, Vec2&,
                                  std::string& error) {
    error = "SVG text is not drawn in the browser build";
    return false;
}

}  // namespace engine
