// Promotion pictures come as SVG; the picture loader draws them in full.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/resource/Picture.h"
#include "game/shell/picture/TarnPicture.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

TEST(TarnPictureSvgTest, ReadsSvgAndRefusesABrokenOne) {
    engine::Log::SetStderr(false);
    const std::filesystem::path folder = quilltest::TestFolder("quill-picture");
    // Drawn through <use>, as the promotion art is: a loader that only knows
    // plain shapes leaves it blank.
    std::ofstream(folder / "icon.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")"
           R"( width="40" height="24"><defs><rect id="r" width="40" height="24" fill="#ff0000"/>)"
           R"(</defs><use xlink:href="#r"/></svg>)";
    std::ofstream(folder / "broken.svg") << "<svg";

    std::shared_ptr<engine::Picture> icon, broken;
    bool brokenDone = false;
    TarnPicture::Fetch("file://" + (folder / "icon.svg").string(),
                       [&](std::shared_ptr<engine::Picture> p) { icon = std::move(p); });
    TarnPicture::Fetch("file://" + (folder / "broken.svg").string(),
                       [&](std::shared_ptr<engine::Picture> p) {
                           broken = std::move(p);
                           brokenDone = true;
                       });
    std::filesystem::remove_all(folder);
    engine::Log::Close();

    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->NativeSize().x, 40);
    EXPECT_EQ(icon->NativeSize().y, 24);
    ASSERT_TRUE(icon->HasPixels());
    EXPECT_EQ(icon->Pixels().At(5, 5)[0], 255);
    EXPECT_EQ(icon->Pixels().At(5, 5)[3], 255);
    EXPECT_TRUE(brokenDone);
    EXPECT_EQ(broken, nullptr);
}

}  // namespace
}  // namespace quill
