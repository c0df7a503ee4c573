#pragma once
// The sound output the three sound managers play on. Start-up hands in the
// app's device (the mixer, or silence without a sound card); until then, and
// in tools that never set one, a silent device over the packaged clips.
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
