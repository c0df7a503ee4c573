#include "game/audio/SoundDevice.h"

#include <memory>

#include "engine/audio/SilentAudio.h"
#include "game/util/AssetPaths.h"

namespace quill {
namespace {
engine::AudioDevice* g_device = nullptr;
}

engine::AudioDevice& SoundDevice::Current() {
    if (g_device) return *g_device;
    static engine::SilentAudio fallback(AssetPaths::Root());
    return fallback;
}

void SoundDevice::Use(engine::AudioDevice* device) { g_device = device; }

}  // namespace quill
