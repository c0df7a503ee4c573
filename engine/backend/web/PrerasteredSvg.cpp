// SVG in the browser build: librsvg is not there, so the build rasterises
// every picture ahead with the desktop's own rasteriser. Beside each
// "X.svg" (left empty, so lookups by name work unchanged) lies "X.svg.png",
// and <assets>/raster.txt gives each picture's own size:
//   <path below the assets root> TAB <width> TAB <height>
// SVG that arrives while the game runs (promotion pictures from the server)
// is drawn by the browser itself, which answers later: the first ask starts
// it and fails, asks after it has finished get the picture.
#include <emscripten.h>
#include <sys/stat.h>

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

// Pictures the browser drew: SVG path -> its size, its modification time
// then, and the PNG the browser wrote.
struct Drawn {
    Vec2 size;
    long mtime = 0;
    std::string png;
    bool ready = false;
};
std::unordered_map<std::string, Drawn>& DrawnByBrowser() {
    static std::unordered_map<std::string, Drawn> drawn;
    return drawn;
}

long ModifiedAt(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_mtime) : -1;
}

EM_JS(void, quill_svg_draw, (const char* svgPath, const char* pngPath), {
    var svg = UTF8ToString(svgPath), png = UTF8ToString(pngPath);
    var fail = function() {
        Module["_quill_svg_drawn"](svgPath, 0, 0);
    };
    var bytes;
    try {
        bytes = FS.readFile(svg);
    } catch (e) {
        return;
    }
    var url = URL.createObjectURL(new Blob([bytes], {
        type:
            "image/svg+xml"
    }));
    var img = new Image();
    img.onload = function() {
        URL.revokeObjectURL(url);
        var w = img.naturalWidth || img.width, h = img.naturalHeight || img.height;
        if (!w || !h) return fail();
        var canvas = document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        canvas.getContext("2d").drawImage(img, 0, 0, w, h);
        canvas.toBlob(
            function(blob) {
                if (!blob) return fail();
                blob.arrayBuffer().then(function(buffer) {
                    FS.writeFile(png, new Uint8Array(buffer));
                    Module["_quill_svg_drawn"](svgPath, w, h);
                });
            },
            "image/png");
    };
    img.onerror = function() {
        URL.revokeObjectURL(url);
        fail();
    };
    img.src = url;
});

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void quill_svg_drawn(const char* svgPath, int w, int h) {
    auto it = DrawnByBrowser().find(svgPath);
    if (it == DrawnByBrowser().end()) return;
    if (w <= 0 || h <= 0) {
        DrawnByBrowser().erase(it);
        return;
    }
    it->second.size = {static_cast<float>(w), static_cast<float>(h)};
    it->second.ready = true;
}

namespace {

// The browser's picture of an SVG file that is not in the manifest; starts
// drawing it when there is none for the file as it is now.
bool DrawnPicture(const std::string& path, PixelImage& out, Vec2& size, std::string& error) {
    const long mtime = ModifiedAt(path);
    if (mtime < 0) {
        error = "cannot read " + path;
        return false;
    }
    auto& drawn = DrawnByBrowser();
    auto it = drawn.find(path);
    if (it != drawn.end() && it->second.mtime == mtime) {
        if (it->second.ready && DecodePngFile(it->second.png, out)) {
            size = it->second.size;
            return true;
        }
        error = "the browser is still drawing " + path;
        return false;
    }
    static int next = 0;
    Drawn d;
    d.mtime = mtime;
    d.png = "/tmp/quill-svg-" + std::to_string(next++) + ".png";
    // The key must stay alive until the browser answers: it is the map's own.
    auto [slot, fresh] = drawn.insert_or_assign(path, d);
    quill_svg_draw(slot->first.c_str(), slot->second.png.c_str());
    error = "the browser is drawing " + path;
    return false;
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
    if (!Sizes().sizes.count(path)) return DrawnPicture(path, out, size, error);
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
