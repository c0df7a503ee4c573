/*
 * Stands in for a sound device by keeping only state: the effect and music calls check the name
 * through LoadClip, then append a record to _plays. Music also sets _music and _paused, from which
 * the header's playing and paused queries are answered. A clip exists if it was added by hand or
 * is found under the assets root.
 */
#include "engine/audio/SilentAudio.h"

#include <algorithm>

#include "engine/audio/AudioVolume.h"

namespace engine {

SilentAudio::SilentAudio(std::string assetsRoot) : _assets(std::move(assetsRoot)) {}

AudioResult SilentAudio::LoadClip(const std::string& name) {
    // Hand-added clips are matched first, so they work with an empty root and skip the name check.
    if (_extraClips.count(name)) return AudioResult::Ok();
    if (!AudioAssets::ValidName(name)) return AudioResult::Fail("not a clip name: '" + name + "'");
    if (_assets.Root().empty() || _assets.PathOf(name).empty())
        return AudioResult::Fail("no audio clip " + name);
    return AudioResult::Ok();
}

std::vector<std::string> SilentAudio::ClipNames(const std::string& folder) const {
    std::vector<std::string> names;
    if (!_assets.Root().empty()) names = _assets.NamesIn(folder);
    const std::string prefix = folder + "/";
    for (const std::string& extra : _extraClips) {
        // Keeps direct children only: for folder "sfx", "sfx/hit" passes but "sfx/ui/hit" has a
        // further slash and is left out.
        if (extra.compare(0, prefix.size(), prefix) == 0 &&
            extra.find('/', prefix.size()) == std::string::npos)
            names.push_back(extra);
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first; a clip both on
    // disk and added by hand is then listed once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int SilentAudio::PlayCount(const std::string& name) const {
    return static_cast<int>(std::count_if(
        _plays.begin(), _plays.end(), [&](const AudioPlay& play) { return play.name == name; }));
}

AudioResult SilentAudio::PlayEffect(const std::string& name, float volume) {
    if (AudioResult loaded = LoadClip(name); !loaded) return loaded;
    _plays.push_back({AudioKind::Effect, name, Now(), AudioVolume::Clamp(volume), false});
    return AudioResult::Ok();
}

AudioResult SilentAudio::PlayMusic(const std::string& name, bool loop, float volume) {
    // A failed load returns before any state changes, so the current track keeps playing.
    if (AudioResult loaded = LoadClip(name); !loaded) return loaded;
    _music = name;
    _paused = false;
    _musicVolume = AudioVolume::Clamp(volume);
    _plays.push_back({AudioKind::Music, name, Now(), _musicVolume, loop});
    return AudioResult::Ok();
}

void SilentAudio::SetMusicVolume(float volume) {
    _musicVolume = AudioVolume::Clamp(volume);
}

void SilentAudio::PauseMusic() {
    // Without a track there is nothing to pause, and the flag stays false.
    if (!_music.empty()) _paused = true;
}

void SilentAudio::ResumeMusic() {
    _paused = false;
}

void SilentAudio::StopMusic() {
    _music.clear();
    _paused = false;
}

}  // namespace engine
