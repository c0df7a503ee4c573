// The browser build's art comes from quillmoor-web-raster: each picture as a
// PNG at the asked scale, an empty marker under the SVG's own name, and its
// size in raster.txt, all as the desktop's rasteriser sees the SVG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/resource/PngDecode.h"
#include "engine/resource/SvgRasterizer.h"
#include "tests/TestFolder.h"

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, because opening an output stream does not create them.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Maps each picture's name to its width and height. The name runs up to the tab, so it may contain
// spaces. Numbers missing from a line read as 0, and a repeated name keeps its last size.
std::map<std::string, std::pair<float, float>> ReadManifest(const fs::path& path) {
    std::map<std::string, std::pair<float, float>> sizes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        float w = 0, h = 0;
        std::getline(fields, name, '\t');
        fields >> w >> h;
        sizes[name] = {w, h};
    }
    return sizes;
}

// Runs the built tool through the shell and returns the status from std::system, which is 0 when
// the tool succeeds. The single quotes allow spaces in the paths, but a path must not contain a
// single quote itself. The tool's output is thrown away, so a failing test shows just the status.
int RunRaster(const fs::path& in, const fs::path& out, const char* scale) {
    const std::string cmd = std::string(QUILL_BUILD_DIR) + "/bin/quillmoor-web-raster '" +
                            in.string() + "' '" + out.string() + "' " + scale + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

TEST(WebRaster, PicturesKeepTheirOwnSizeAndGetPixelsAtTheScale) {
    const fs::path root = quilltest::TestFolder("quill-web-raster");
    const fs::path in = root / "in", out = root / "out";
    Write(in / "art/a/box.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="11">)"
                                R"(<rect width="30" height="11" fill="red"/></svg>)");
    // No width or height: the view box gives the size, as on the desktop.
    Write(in / "art/b/round.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9 7">)"
                                  R"(<circle cx="4.5" cy="3.5" r="3" fill="blue"/></svg>)");
    // Not a picture, so it must not get a line in the manifest: two sizes are expected from three
    // input files.
    Write(in / "content/rooms.json", "{}");
    fs::create_directories(out);
    ASSERT_EQ(RunRaster(in, out, "1.5"), 0);

    const auto sizes = ReadManifest(out / "raster.txt");
    ASSERT_EQ(sizes.size(), 2u);
    struct Case {
        const char* name;
        float w, h;
    } cases[] = {{"art/a/box.svg", 30, 11}, {"art/b/round.svg", 9, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sizes.count(c.name));
        // The manifest keeps the unscaled size, 30 by 11 for the box, even though the PNG has more
        // pixels.
        EXPECT_EQ(sizes.at(c.name).first, c.w);
        EXPECT_EQ(sizes.at(c.name).second, c.h);
        EXPECT_TRUE(fs::exists(out / c.name));
        EXPECT_EQ(fs::file_size(out / c.name), 0u);
        engine::PixelImage png;
        // The PNG's name is the full SVG name with ".png" added, so it sits beside the empty
        // marker without replacing it.
        ASSERT_TRUE(engine::DecodePngFile((out / c.name).string() + ".png", png));
        // Part pixels round up. At 1.5 the box is 45 by 17 (from 16.5) and the round picture 14 by
        // 11 (from 13.5 and 10.5).
        EXPECT_EQ(png.width, static_cast<int>(std::ceil(c.w * 1.5f)));
        EXPECT_EQ(png.height, static_cast<int>(std::ceil(c.h * 1.5f)));
    }
    // The PNG holds what the rasteriser draws: the box is opaque red.
    engine::PixelImage box;
    ASSERT_TRUE(engine::DecodePngFile((out / "art/a/box.svg.png").string(), box));
    // The middle pixel, column 22 and row 8, lies well away from edges that scaling may blend.
    const std::uint8_t* p = box.At(box.width / 2, box.height / 2);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[3], 255);
}

TEST(WebRaster, AnUnreadablePictureFailsTheRun) {
    const fs::path root = quilltest::TestFolder("quill-web-raster-bad");
    // The only picture is broken, so the tool must report failure and leave no PNG that could pass
    // for a good one.
    Write(root / "in/art/broken.svg", "<svg this is not");
    fs::create_directories(root / "out");
    EXPECT_NE(RunRaster(root / "in", root / "out", "1"), 0);
    EXPECT_FALSE(fs::exists(root / "out/art/broken.svg.png"));
}

}  // namespace
