#pragma once
// AudioDevice on SDL_mixer (OGG and WAV). Opening the sound device may fail —
// no sound card, a server without audio, a second instance — and then this
// device runs silently (logged once per run) instead of stopping the game:
// plays still succeed or fail by whether the clip exists, and are recorded.
//
// One instance opens the mixer at a time; it owns SDL's audio subsystem
// while it lives. Effects are cached after their first load; only the
// current music track is kept loaded.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SilentAudio.h"

namespace engine {

class SdlMixerAudio : public AudioDevice {
  public:
    explicit SdlMixerAudio(std::string assetsRoot);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // Why the device is silent, empty when it opened.
    const std::string& OpenError() const { return _openError; }
    // Effects sounding right now (0 when silent).
    int PlayingEffects() const;
    // The stand-in used while silent; its records show what would have played.
    SilentAudio& Fallback() { return _fallback; }

    AudioResult LoadClip(const std::string& name) override;
    std::vector<std::string> ClipNames(const std::string& folder) const override;
    AudioResult PlayEffect(const std::string& name, float volume) override;
    AudioResult PlayMusic(const std::string& name, bool loop, float volume) override;
    void SetMusicVolume(float volume) override;
    float MusicVolume() const override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    bool IsMusicPlaying() const override;
    bool IsMusicPaused() const override;
    std::string CurrentMusic() const override;
    bool IsSilent() const override { return !_impl; }

  private:
    struct Impl;

    AudioAssets _assets;
    SilentAudio _fallback;
    std::unique_ptr<Impl> _impl;  // null while silent
    std::string _openError;
};

}  // namespace engine
