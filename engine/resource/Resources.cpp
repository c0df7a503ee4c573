/*
 * Finds pictures and fonts below the assets root and shares them through two maps. GetPicture and
 * GetFont look in their map first and store only successful loads, so a failed name is tried again
 * on the next request. Load, GetFont and ReadText check names with SafeName before joining them to
 * the root; PathOf does no check of its own.
 */
#include "engine/resource/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/resource/PngDecode.h"
#include "engine/resource/SvgRasterizer.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// PNG width and height straight from the header, without decoding.
bool PngSize(const std::string& path, Vec2& size) {
    std::ifstream in(path, std::ios::binary);
    // The 8-byte signature, the first chunk's length and its type IHDR fill bytes 0 to 15; width
    // and height follow at 16 and 20.
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), 24)) return false;
    if (h[0] != 0x89 || h[1] != 'P' || h[12] != 'I' || h[13] != 'H') return false;
    // Big-endian: the bytes 0, 0, 1, 44 give 256 + 44 = 300.
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    size = {static_cast<float>(be(16)), static_cast<float>(be(20))};
    return true;
}

bool LoadPng(const std::string& path, PixelImage& out) {
    return DecodePngFile(path, out);
}

}  // namespace

Resources::Resources(std::string root, bool pixels, float rasterScale)
    : _root(std::move(root)), _pixels(pixels), _scale(rasterScale > 0 ? rasterScale : 1) {}

std::shared_ptr<Picture> Resources::LoadPngFile(const std::string& path) {
    PixelImage pixels;
    if (!LoadPng(path, pixels) || pixels.Empty()) return nullptr;
    return Picture::FromPixels(std::move(pixels));
}

std::string Resources::FindRoot(const char* argv0) {
    // A variable set to empty text counts as unset.
    if (const char* env = std::getenv("QUILL_ASSETS"); env && *env) return env;
    std::error_code ec;
    // On Linux this link names the running program; where it cannot be resolved, argv0 is used.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    // The first step up drops the file name, the second its folder: /opt/app/bin/game gives
    // /opt/app/assets.
    return (exe.parent_path().parent_path() / "assets").string();
}

bool Resources::SafeName(const std::string& relative) {
    if (relative.empty() || relative[0] == '/' || relative.find('\\') != std::string::npos)
        return false;
    // Compares whole path parts, so "art/../x" is refused while "a..b" passes.
    for (const auto& part : fs::path(relative)) {
        if (part == "..") return false;
    }
    return true;
}

std::string Resources::PathOf(const std::string& relative) const {
    return (fs::path(_root) / relative).string();
}

bool Resources::ReadText(const std::string& relative, std::string& out) const {
    if (!SafeName(relative)) return false;
    std::ifstream in(PathOf(relative), std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Replaces any picture of that name, and GetPicture then returns it without looking on disk.
void Resources::AddPicture(const std::string& name, std::shared_ptr<Picture> picture) {
    _pictures[name] = std::move(picture);
}

std::shared_ptr<Picture> Resources::GetPicture(const std::string& name) {
    if (auto it = _pictures.find(name); it != _pictures.end()) return it->second;
    auto p = Load(name);
    if (p) _pictures[name] = p;
    return p;
}

std::shared_ptr<Picture> Resources::Load(const std::string& name) {
    if (!SafeName(name)) {
        LogError("picture name refused: '", name, "'");
        return nullptr;
    }
    fs::path base = fs::path(_root) / name;
    std::string ext = base.extension().string();
    // The ending is appended, not swapped in, so "ball.v2" looks for "ball.v2.svg".
    std::string svg = ext == ".svg" ? base.string() : base.string() + ".svg";
    std::string png = ext == ".png" ? base.string() : base.string() + ".png";
    std::string error;
    // A name with its own .svg or .png ending tries just that kind. Once an SVG exists, a failure
    // to read it does not fall back to the PNG.
    if (ext != ".png" && fs::exists(svg)) {
        Vec2 size;
        PixelImage pixels;
        bool ok = _pixels ? SvgRasterizer::Rasterize(svg, _scale, pixels, size, error)
                          : SvgRasterizer::ReadSize(svg, size, error);
        if (ok) return std::make_shared<Picture>(size, std::move(pixels), _scale);
    } else if (ext != ".svg" && fs::exists(png)) {
        Vec2 size;
        PixelImage pixels;
        if (_pixels ? LoadPng(png, pixels) : PngSize(png, size)) {
            // PngSize has already filled in the size when pixels are not decoded. A PNG has scale
            // 1, one pixel per unit.
            if (_pixels)
                size = {static_cast<float>(pixels.width), static_cast<float>(pixels.height)};
            return std::make_shared<Picture>(size, std::move(pixels), 1);
        }
        error = "unreadable PNG";
    } else {
        error = "not found";
    }
    // The lookup inserts false for a new name, so the first failure is logged and repeats are
    // silent.
    if (!_missing[name]) {
        _missing[name] = true;
        LogError("picture '", name, "': ", error);
    }
    return nullptr;
}

std::shared_ptr<Font> Resources::GetFont(const std::string& name, int pixelSize) {
    // Each pixel size of a font is a separate entry.
    auto key = std::make_pair(name, pixelSize);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    if (!SafeName(name)) return nullptr;
    auto f = Font::Open(PathOf("fonts/" + name + ".ttf"), pixelSize);
    if (f) _fonts[key] = f;
    return f;
}

void Resources::UnloadUnused() {
    // A count of 1 means the map is the sole owner. This also drops pictures from AddPicture,
    // which cannot be reloaded unless a file has that name.
    std::erase_if(_pictures, [](auto& kv) { return kv.second.use_count() == 1; });
    std::erase_if(_fonts, [](auto& kv) { return kv.second.use_count() == 1; });
}

}  // namespace engine
