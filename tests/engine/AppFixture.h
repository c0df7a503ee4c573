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
#include "tests/TestFolder.h"

namespace enginetest {

inline std::unique_ptr<engine::App> MakeApp(bool pixels) {
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = quilltest::TestFolder("quill-engine-test").string();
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
