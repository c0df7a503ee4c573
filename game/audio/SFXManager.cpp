/*
 * Plays short sounds by name on the shared sound device. Init has to run first: it loads the "sfx"
 * folder and fills audioClips, which the play methods search. Delayed and repeated plays run as
 * routines, and playingClips, shared between those of PlayEffect, holds back a second start of the
 * same clip.
 */
#include "game/audio/SFXManager.h"

#include <algorithm>

#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/routine/Waits.h"
#include "game/audio/SoundDevice.h"
#include "game/net/GameData.h"

namespace quill {
namespace {
constexpr const char* FOLDER = "sfx";
}

void SFXManager::Init() {
    audioSource = &SoundDevice::Current();
    audioClips.clear();
    const std::string prefix = std::string(FOLDER) + "/";
    for (const std::string& clip : audioSource->ClipNames(FOLDER)) {
        audioSource->LoadClip(clip);
        audioClips[clip.substr(prefix.size())] = clip;
    }
    SetVolumn(GameData::Instance().IsSoundFxOn() ? 1.0f : 0.0f);
}

void SFXManager::PlayClip(const std::string& clip) {
    if (auto result = audioSource->PlayEffect(clip, volume); !result)
        engine::LogWarning("Effect ", clip, " : ", result.error);
}

void SFXManager::PlayEffect(const std::string& name, float delay, bool isChainable) {
    auto it = audioClips.find(name);
    if (it == audioClips.end()) {
        engine::LogInfo("No audio clip : ", name);
        return;
    }
    StartRoutine(coPlayEffect(it->second, delay, isChainable));
}

engine::Routine SFXManager::coPlayEffect(std::string clip, float delay, bool isChainable) {
    if (delay > 0) co_await engine::WaitSeconds(delay);
    // Checked after the delay, so what counts is the moment the sound is due. No wait lies between
    // this check and the push_back, so a clip is listed at most once.
    if (std::find(playingClips.begin(), playingClips.end(), clip) != playingClips.end()) co_return;
    PlayClip(clip);
    playingClips.push_back(clip);
    // A chainable play leaves the list at once, so it can't hold back the next one.
    if (!isChainable) co_await engine::WaitSeconds(REPEAT_SECONDS);
    if (auto it = std::find(playingClips.begin(), playingClips.end(), clip);
        it != playingClips.end())
        playingClips.erase(it);
}

void SFXManager::PlayEffectLoops(const std::string& name, int loops, float interval, float delay) {
    StartRoutine(coPlayEffectLoops(name, loops, interval, delay));
}

engine::Routine SFXManager::coPlayEffectLoops(std::string name, int loops, float interval,
                                              float delay) {
    // Plays at least once, even for loops of 0. With loops 3, delay 0 and interval 0.5 the plays
    // fall at 0, 0.5 and 1 second.
    for (;; --loops) {
        if (delay > 0) co_await engine::WaitSeconds(delay);
        auto it = audioClips.find(name);
        if (it == audioClips.end()) co_return;
        PlayClip(it->second);
        if (loops < 2) co_return;
        co_await engine::WaitSeconds(interval);
    }
}

void SFXManager::PlayButtonEffect() {
    if (auto it = audioClips.find(BUTTON); it != audioClips.end()) PlayClip(it->second);
}

}  // namespace quill
