#pragma once
// The engine's sound output: one-shot effects that may overlap, and one music
// track at a time. Clips are named by their path under the assets' "sound"
// folder without extension ("sfx/Daub" is sound/sfx/Daub.ogg, or .wav).
//
// Main thread only. Volumes are 0 (silent) to 1 (full); values outside are
// clamped. A missing or unreadable clip is a failure value, never a crash,
// and leaves whatever plays untouched.
#include <string>
#include <vector>

namespace engine {

struct AudioResult {
    bool ok = true;
    std::string error;  // why, when !ok

    static AudioResult Ok() { return {}; }
    static AudioResult Fail(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // Loads a clip ahead of its first play (plays load on demand otherwise).
    virtual AudioResult LoadClip(const std::string& name) = 0;
    // Names of the clips in a folder under "sound", e.g. ClipNames("sfx")
    // gives {"sfx/Button", "sfx/Daub", …}, sorted; empty if no such folder.
    virtual std::vector<std::string> ClipNames(const std::string& folder) const = 0;

    // Plays a clip once, over whatever else plays (the same clip included).
    virtual AudioResult PlayEffect(const std::string& name, float volume) = 0;

    // Starts a track from its beginning, replacing the current one (also when
    // it is the same track, or paused). loop: repeat without end.
    virtual AudioResult PlayMusic(const std::string& name, bool loop, float volume) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual float MusicVolume() const = 0;
    virtual void PauseMusic() = 0;   // no-op without a track
    virtual void ResumeMusic() = 0;  // no-op unless paused
    virtual void StopMusic() = 0;    // forgets the track
    // A track is sounding: started, not paused, not stopped, not run out.
    virtual bool IsMusicPlaying() const = 0;
    virtual bool IsMusicPaused() const = 0;
    // Name of the current track (playing or paused), empty when none.
    virtual std::string CurrentMusic() const = 0;

    // True when nothing is heard whatever is played (no sound device).
    virtual bool IsSilent() const = 0;
};

}  // namespace engine
