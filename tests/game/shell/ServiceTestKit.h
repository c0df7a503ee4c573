#pragma once
// A headless app for the shell's tests: virtual clock, no window, the
// build's assets, an in-memory preference store behind GameData and a
// recording silent sound device behind the sound managers.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/audio/SilentAudio.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/audio/SoundDevice.h"
#include "game/net/GameData.h"
#include "game/ui/Analytics.h"
#include "tests/TestFolder.h"

namespace servicetest {

inline std::string AssetsRoot() {
    return QUILL_BUILD_DIR "/assets";
}

class ServiceApp : public ::testing::Test {
  protected:
    void SetUp() override {
        quill::GameData::Destroy();
        quill::GameData::SetPreferenceStore(&prefs);
        quill::SoundDevice::Use(&audio);
        audio.SetClock([this] { return app ? app->GetWorld().GetClock().GameTime() : 0.0; });
        quill::Analytics::SetSink([this](const std::string& e) { events.push_back(e); });
        App(Pixels());
    }
    // Offscreen pixels for the tests that draw.
    virtual bool Pixels() const { return false; }
    void TearDown() override {
        app.reset();
        quill::Analytics::SetSink(nullptr);
        quill::SoundDevice::Use(nullptr);
        quill::GameData::SetPreferenceStore(nullptr);
        quill::GameData::Destroy();
    }

    // Made at set-up, and again after a test has let one go.
    engine::App& App(bool pixels = false) {
        if (!app) {
            engine::AppOptions o;
            o.headless = true;
            if (dataDir.empty()) dataDir = quilltest::TestFolder("quill-service-test");
            o.dataDir = dataDir.string();
            auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, pixels);
            app = std::make_unique<engine::App>(o, std::move(backend), AssetsRoot());
        }
        return *app;
    }
    engine::World& World() { return App().GetWorld(); }
    // A scene of that name, registered and shown.
    engine::Node& Scene(const std::string& name = "Scene_Test") {
        if (!App().Scenes().Has(name)) App().Scenes().Register(name, [](engine::Node&) {});
        App().Scenes().LoadScene(name);
        App().RunFrame();
        return *App().Scenes().CurrentRoot();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) App().RunFrame();
    }
    double Now() { return World().GetClock().GameTime(); }
    void PressKey(engine::Key key) {
        App().Headless()->Inject(engine::InputEvent::KeyDown(key));
        App().Headless()->Inject(engine::InputEvent::KeyUp(key));
        App().RunFrame();
    }
    void Click(engine::Vec2 world) {
        engine::Vec2 px = App().WorldToScreen().Apply(world);
        App().Headless()->Inject(engine::InputEvent::PointerDown(px));
        App().Headless()->Inject(engine::InputEvent::PointerUp(px));
        App().RunFrame();
    }

    engine::MemoryPreferenceStore prefs;
    engine::SilentAudio audio{AssetsRoot()};
    std::vector<std::string> events;
    std::unique_ptr<engine::App> app;
    std::filesystem::path dataDir;  // this test's, kept if the app is made again
};

}  // namespace servicetest
