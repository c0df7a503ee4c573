#pragma once
// An App on a headless back end the test can push input into. With pixels,
// frames are drawn offscreen and can be read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"

namespace enginetest {

inline std::unique_ptr<engine::App> MakeApp(bool pixels) {
    engine::AppOptions o;
    o.headless = true;
    auto dir = std::filesystem::temp_directory_path() /
               ("quill-engine-test-" + std::to_string(::getpid()));
    o.dataDir = dir.string();
    // One data folder per test process, removed when it exits.
    static struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } cleanup{dir};
    auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, pixels);
    return std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
}

// World point to window pixels for the default 1136 x 640 surface.
inline engine::Vec2 ToScreen(engine::App& app, engine::Vec2 world) {
    return app.WorldToScreen().Apply(world);
}

inline void Click(engine::App& app, engine::Vec2 world) {
    app.Headless()->Inject(engine::InputEvent::PointerDown(ToScreen(app, world)));
    app.Headless()->Inject(engine::InputEvent::PointerUp(ToScreen(app, world)));
    app.RunFrame();
}

}  // namespace enginetest
