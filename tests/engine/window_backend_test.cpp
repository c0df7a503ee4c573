// The desktop window's manners: its icon from the game's art, a minimum size,
// and SDL's own messages kept in the log rather than on the terminal.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <sstream>

#include "engine/app/App.h"
#include "engine/backend/sdl/QuietDrivers.h"
#include "engine/backend/sdl/SdlWindowBackend.h"
#include "engine/log/Log.h"
#include "engine/resource/Resources.h"
#include "tests/TestFolder.h"

namespace {

TEST(WindowBackend, TheWindowCannotShrinkBelowItsMinimum) {
    // The dummy video driver makes real SDL windows without a display.
    auto window = engine::SdlWindowBackend::Create("Quillmoor", 800, 500);
    // Without a usable video driver the test is skipped, not failed, because that says nothing
    // about the window.
    if (!window) GTEST_SKIP() << "no SDL video driver here: " << SDL_GetError();
    int w = 0, h = 0;
    window->MinimumSize(w, h);
    EXPECT_EQ(w, engine::SdlWindowBackend::MIN_WIDTH);
    EXPECT_EQ(h, engine::SdlWindowBackend::MIN_HEIGHT);
    // Nothing is checked after this call. It shows that a real window takes the icon without
    // crashing.
    window->SetWindowIcon(
        engine::App::WindowIcon(engine::Resources(QUILL_BUILD_DIR "/assets", true)));
}

TEST(WindowBackend, TheIconIsTheGamesArtAtDesktopSize) {
    engine::Resources resources(QUILL_BUILD_DIR "/assets", true);
    const engine::PixelImage icon = engine::App::WindowIcon(resources);
    ASSERT_EQ(icon.width, engine::App::WINDOW_ICON_PIXELS);
    ASSERT_EQ(icon.height, engine::App::WINDOW_ICON_PIXELS);
    // Pixels are stored row by row in four bytes each, and alpha is the last. For column 32 of row
    // 6 that is byte (6 * width + 32) * 4 + 3.
    auto alpha = [&](int x, int y) { return icon.rgba[(y * icon.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "rounded corners stay see-through";
    EXPECT_EQ(alpha(32, 32), 255);
    EXPECT_EQ(alpha(32, 6), 255);

    // With no art to load the result is an image of width 0, which callers can test for.
    engine::Resources missing(quilltest::TestFolder("quill-no-art").string(), true);
    EXPECT_EQ(engine::App::WindowIcon(missing).width, 0);
}

TEST(WindowBackend, SdlMessagesGoToTheLogFile) {
    const auto folder = quilltest::TestFolder("quill-sdl-log");
    const std::string file = (folder / "quillmoor.log").string();
    engine::Log::SetStderr(false);
    ASSERT_TRUE(engine::Log::Open(file));
    // The log file is already open here, and both messages are sent before it closes; otherwise
    // they would not be in the file read below.
    engine::RouteDriverMessagesToLog();
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "driver said %d", 7);
    // SDL_Log has no level argument and logs at info priority, hence the INFO expected below.
    SDL_Log("chatter %s", "here");
    engine::Log::Close();
    engine::Log::SetStderr(true);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(" WARNING SDL: driver said 7"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(" INFO SDL (0): chatter here"), std::string::npos) << text.str();
}

}  // namespace
