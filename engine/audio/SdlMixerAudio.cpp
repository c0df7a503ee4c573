/*
 * Plays effects and music through SDL_mixer while _impl exists, and hands calls to the silent
 * fallback when it does not. The constructor settles which of the two applies for the object's
 * whole life. Effects go through LoadClip into a cache and then onto a free channel, while music
 * has a single slot whose old track is released when a new one takes over. SDL_mixer's state is
 * global, so a process-wide flag keeps a second instance from opening or closing it.
 */
#include "engine/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "engine/audio/AudioVolume.h"
#include "engine/backend/sdl/QuietDrivers.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr int FIRST_CHANNELS = 16;
// The pool doubles from 16 through 32, 64 and 128 up to this limit.
constexpr int MAX_CHANNELS = 256;
bool g_mixerOpen = false;
bool g_silenceLogged = false;

}  // namespace

// Exists only while the mixer is open, and owns the loaded chunks and the music track.
struct SdlMixerAudio::Impl {
    std::map<std::string, Mix_Chunk*> chunks;
    Mix_Music* music = nullptr;
    std::string musicName;
    float musicVolume = 1;
    int channels = FIRST_CHANNELS;

    // The order matters: playback is halted before its data is freed, and the data is freed before
    // the mixer and the audio subsystem close. Clearing the flag last lets a later instance open
    // the mixer.
    ~Impl() {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (music) Mix_FreeMusic(music);
        for (auto& [name, chunk] : chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_mixerOpen = false;
    }

    // A free channel, growing the pool when every one is busy.
    int FreeChannel() {
        for (int i = 0; i < channels; ++i)
            if (!Mix_Playing(i)) return i;
        if (channels >= MAX_CHANNELS) return -1;
        int first = channels;
        // The old count is the index of the first new channel: with 0 to 15 busy the pool grows to
        // 32 and channel 16 is returned. If it did not grow, the caller gets -1.
        channels = Mix_AllocateChannels(channels * 2);
        return channels > first ? first : -1;
    }
};

SdlMixerAudio::SdlMixerAudio(std::string assetsRoot) : _assets(assetsRoot), _fallback(assetsRoot) {
    if (g_mixerOpen) {
        // _impl stays null here, so destroying this instance leaves the other one's mixer alone.
        _openError = "the mixer is already open in this process";
    } else if (RouteDriverMessagesToLog(), SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _openError = std::string("no audio device: ") + SDL_GetError();
    } else {
        // Missing OGG support is only a warning, since WAV clips can still play.
        if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
            LogWarning("SDL_mixer has no OGG support here; only WAV clips will play");
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            // The message is copied before the cleanup calls below, which might replace it.
            _openError = std::string("cannot open audio: ") + Mix_GetError();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            g_mixerOpen = true;
            // Created only after a successful open, because its destructor closes the mixer.
            _impl = std::make_unique<Impl>();
            Mix_AllocateChannels(FIRST_CHANNELS);
        }
    }
    if (!_impl && !g_silenceLogged) {
        g_silenceLogged = true;
        LogWarning("Sound off: ", _openError, "; the game runs silently");
    }
}

SdlMixerAudio::~SdlMixerAudio() = default;

// Failed loads are not cached, so a later call looks for the file again.
AudioResult SdlMixerAudio::LoadClip(const std::string& name) {
    if (!_impl) return _fallback.LoadClip(name);
    if (_impl->chunks.count(name)) return AudioResult::Ok();
    if (!AudioAssets::ValidName(name)) return AudioResult::Fail("not a clip name: '" + name + "'");
    const std::string path = _assets.PathOf(name);
    if (path.empty()) return AudioResult::Fail("no audio clip " + name);
    // Despite its name, Mix_LoadWAV also reads OGG.
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) return AudioResult::Fail("cannot read " + path + ": " + Mix_GetError());
    _impl->chunks[name] = chunk;
    return AudioResult::Ok();
}

std::vector<std::string> SdlMixerAudio::ClipNames(const std::string& folder) const {
    return _assets.NamesIn(folder);
}

// LoadClip succeeds only with the chunk in the cache, so the lookup below finds it. A channel
// keeps its volume from the previous effect, which is why the volume is set for each play.
AudioResult SdlMixerAudio::PlayEffect(const std::string& name, float volume) {
    if (!_impl) return _fallback.PlayEffect(name, volume);
    if (AudioResult loaded = LoadClip(name); !loaded) return loaded;
    int channel = _impl->FreeChannel();
    if (channel < 0) return AudioResult::Fail("every sound channel is busy");
    // The volume is set before the channel starts, so no sample plays louder.
    Mix_Volume(channel, AudioVolume::ToLevel(volume, MIX_MAX_VOLUME));
    if (Mix_PlayChannel(channel, _impl->chunks[name], 0) < 0)
        return AudioResult::Fail(std::string("cannot play ") + name + ": " + Mix_GetError());
    return AudioResult::Ok();
}

AudioResult SdlMixerAudio::PlayMusic(const std::string& name, bool loop, float volume) {
    if (!_impl) return _fallback.PlayMusic(name, loop, volume);
    if (!AudioAssets::ValidName(name)) return AudioResult::Fail("not a clip name: '" + name + "'");
    const std::string path = _assets.PathOf(name);
    if (path.empty()) return AudioResult::Fail("no music track " + name);
    // Loaded before the current track is touched, so a missing or unreadable file leaves the old
    // music playing.
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) return AudioResult::Fail("cannot read " + path + ": " + Mix_GetError());

    Mix_HaltMusic();
    if (_impl->music) Mix_FreeMusic(_impl->music);
    _impl->music = music;
    _impl->musicName = name;
    SetMusicVolume(volume);
    if (Mix_PlayMusic(music, loop ? -1 : 0) != 0) {
        // Copied before the track is freed. The previous track is already gone at this point, so a
        // failure here leaves no music at all.
        std::string error = Mix_GetError();
        Mix_FreeMusic(music);
        _impl->music = nullptr;
        _impl->musicName.clear();
        return AudioResult::Fail("cannot play " + name + ": " + error);
    }
    // A pause left over from the previous track must not hold the new one.
    Mix_ResumeMusic();
    return AudioResult::Ok();
}

void SdlMixerAudio::SetMusicVolume(float volume) {
    if (!_impl) return _fallback.SetMusicVolume(volume);
    // The clamped float is kept because the mixer level is a rounded integer: 0.3 of 128 becomes
    // 38, which would read back as about 0.297.
    _impl->musicVolume = AudioVolume::Clamp(volume);
    Mix_VolumeMusic(AudioVolume::ToLevel(volume, MIX_MAX_VOLUME));
}

float SdlMixerAudio::MusicVolume() const {
    return _impl ? _impl->musicVolume : _fallback.MusicVolume();
}

void SdlMixerAudio::PauseMusic() {
    if (!_impl) return _fallback.PauseMusic();
    if (_impl->music) Mix_PauseMusic();
}

void SdlMixerAudio::ResumeMusic() {
    if (!_impl) return _fallback.ResumeMusic();
    Mix_ResumeMusic();
}

// The volume is kept, and calling this without a track is harmless.
void SdlMixerAudio::StopMusic() {
    if (!_impl) return _fallback.StopMusic();
    Mix_HaltMusic();
    if (_impl->music) Mix_FreeMusic(_impl->music);
    _impl->music = nullptr;
    _impl->musicName.clear();
}

bool SdlMixerAudio::IsMusicPlaying() const {
    if (!_impl) return _fallback.IsMusicPlaying();
    // SDL_mixer still reports paused music as playing, hence the separate pause check. A track
    // that ran out stays loaded, so the pointer alone proves nothing.
    return _impl->music && Mix_PlayingMusic() && !Mix_PausedMusic();
}

bool SdlMixerAudio::IsMusicPaused() const {
    if (!_impl) return _fallback.IsMusicPaused();
    return _impl->music && Mix_PlayingMusic() && Mix_PausedMusic();
}

std::string SdlMixerAudio::CurrentMusic() const {
    if (!_impl) return _fallback.CurrentMusic();
    // The name is still stored after a track runs out, so it is reported only while the mixer has
    // the music active.
    return _impl->music && Mix_PlayingMusic() ? _impl->musicName : std::string();
}

int SdlMixerAudio::PlayingEffects() const {
    // Channel -1 asks for the number of channels in use.
    return _impl ? Mix_Playing(-1) : 0;
}

}  // namespace engine
