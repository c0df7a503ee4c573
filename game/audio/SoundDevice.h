#pragma once
// The sound output the three sound managers play on: the one handed in, or
// else, when first asked, the mixer for a windowed app (silent by itself
// without a sound card) and a silent device for headless runs and tools.
namespace engine {
class AudioDevice;
}

namespace quill {

class SoundDevice {
  public:
    static engine::AudioDevice& Current();
    // Not owned; it must outlive the managers that took it. nullptr restores
    // the silent default.
    static void Use(engine::AudioDevice* device);
};

}  // namespace quill
