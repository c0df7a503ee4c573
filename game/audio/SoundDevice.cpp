#include "game/audio/SoundDevice.h"

#include <memory>

#include "common/util/AssetPaths.h"
#include "engine/app/App.h"
#include "engine/audio/SilentAudio.h"
#include "engine/backend/PlatformParts.h"

namespace quill {
namespace {
engine::AudioDevice* g_device = nullptr;

std::unique_ptr<engine::AudioDevice> MakeDefault() {
    engine::App* app = engine::App::Current();
    if (app && !app->Options().headless) return engine::MakeSoundOutput(app->GetResources().Root());
    return std::make_unique<engine::SilentAudio>(app ? app->GetResources().Root()
                                                     : AssetPaths::Root());
}
}  // namespace

engine::AudioDevice& SoundDevice::Current() {
    if (g_device) return *g_device;
    // Made once and never freed: the managers hold it to the very end, and
    // closing the mixer after SDL has shut down at exit would be worse.
    static engine::AudioDevice* fallback = MakeDefault().release();
    return *fallback;
}

void SoundDevice::Use(engine::AudioDevice* device) {
    g_device = device;
}

}  // namespace quill
