#pragma once
// An AudioDevice that plays nothing and records every play, for tests,
// headless runs and machines without a sound card. It knows the clips of its
// assets folder (and any added by hand), so a missing clip fails exactly as
// it would with a real device.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

enum class AudioKind { Effect, Music };

struct AudioPlay {
    AudioKind kind = AudioKind::Effect;
    std::string name;
    double time = 0;  // the clock's reading when played (seconds)
    float volume = 1;
    bool loop = false;  // music only
};

class SilentAudio : public AudioDevice {
  public:
    // assetsRoot may be empty: then only clips added with AddClip exist.
    explicit SilentAudio(std::string assetsRoot = "");

    // The time stamped on each play; the App passes its game clock. Without
    // one every play is stamped 0.
    void SetClock(std::function<double()> clock) { _clock = std::move(clock); }
    // Makes a clip exist without a file.
    void AddClip(const std::string& name) { _extraClips.insert(name); }

    const std::vector<AudioPlay>& Plays() const { return _plays; }
    // Number of recorded plays of one name (effects and music alike).
    int PlayCount(const std::string& name) const;
    void ClearPlays() { _plays.clear(); }

    AudioResult LoadClip(const std::string& name) override;
    std::vector<std::string> ClipNames(const std::string& folder) const override;
    AudioResult PlayEffect(const std::string& name, float volume) override;
    AudioResult PlayMusic(const std::string& name, bool loop, float volume) override;
    void SetMusicVolume(float volume) override;
    float MusicVolume() const override { return _musicVolume; }
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    // A silent track never runs out: it plays until stopped or replaced.
    bool IsMusicPlaying() const override { return !_music.empty() && !_paused; }
    bool IsMusicPaused() const override { return !_music.empty() && _paused; }
    std::string CurrentMusic() const override { return _music; }
    bool IsSilent() const override { return true; }

  private:
    double Now() const { return _clock ? _clock() : 0.0; }

    AudioAssets _assets;
    std::set<std::string> _extraClips;
    std::function<double()> _clock;
    std::vector<AudioPlay> _plays;
    std::string _music;
    bool _paused = false;
    float _musicVolume = 1;
};

}  // namespace engine
