#pragma once
// AudioDevice on the page's WebAudio context. Browsers keep sound off until
// the player touches the page: the context is resumed by the first tap, key
// or click, and what is played before that is simply not heard. Clips are
// decoded once from the asset files; music plays from a decoded buffer,
// looped or once, and pauses where it was.
#include <string>
#include <vector>

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

class WebAudio : public AudioDevice {
  public:
    explicit WebAudio(std::string assetsRoot);

    AudioResult LoadClip(const std::string& name) override;
    std::vector<std::string> ClipNames(const std::string& folder) const override;
    AudioResult PlayEffect(const std::string& name, float volume) override;
    AudioResult PlayMusic(const std::string& name, bool loop, float volume) override;
    void SetMusicVolume(float volume) override;
    float MusicVolume() const override { return _musicVolume; }
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    bool IsMusicPlaying() const override;
    bool IsMusicPaused() const override { return !_music.empty() && _paused; }
    std::string CurrentMusic() const override { return _music; }
    bool IsSilent() const override { return !_available; }

  private:
    AudioResult Resolve(const std::string& name, std::string& path) const;

    AudioAssets _assets;
    bool _available = false;
    std::string _music;
    bool _paused = false;
    float _musicVolume = 1;
};

}  // namespace engine
