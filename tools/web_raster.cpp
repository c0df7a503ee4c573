// quillmoor-web-raster ASSETS OUT SCALE: rasterises every SVG below ASSETS
// with the game's own rasteriser for the browser build, which has none.
// Writes OUT/<path>.png at SCALE pixels per unit, an empty OUT/<path> so
// pictures are still found by name, and OUT/raster.txt with each picture's
// own size (see engine/backend/web/PrerasteredSvg.cpp).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/resource/SvgRasterizer.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: quillmoor-web-raster ASSETS OUT SCALE\n");
        return 2;
    }
    const fs::path in = argv[1], out = argv[2];
    const float scale = std::strtof(argv[3], nullptr);
    if (scale <= 0) return 2;
    std::vector<fs::path> svgs;
    for (const auto& e : fs::recursive_directory_iterator(in))
        if (e.is_regular_file() && e.path().extension() == ".svg") svgs.push_back(e.path());
    std::sort(svgs.begin(), svgs.end());
    std::ofstream manifest(out / "raster.txt");
    int failed = 0;
    for (const fs::path& svg : svgs) {
        const std::string rel = fs::relative(svg, in).generic_string();
        engine::PixelImage pixels;
        engine::Vec2 size;
        std::string error;
        fs::create_directories((out / rel).parent_path());
        if (!engine::SvgRasterizer::Rasterize(svg.string(), scale, pixels, size, error) ||
            !engine::SavePng(pixels, (out / rel).string() + ".png")) {
            std::fprintf(stderr, "%s: %s\n", rel.c_str(), error.c_str());
            ++failed;
            continue;
        }
        std::ofstream{out / rel};
        manifest << rel << '\t' << size.x << '\t' << size.y << '\n';
    }
    std::printf("%zu pictures, %d failed\n", svgs.size() - failed, failed);
    return failed ? 1 : 0;
}
