/*
 * Speaks lines by finding a clip for the current voice and playing it on the sound device. Init
 * maps the clip names and sets the volume from the voice setting; ChooseVoice or SetVoice must
 * then set currentVoice, or PlayVoice stays silent. Both play calls share coPlay, which looks the
 * clip up once the delay is over.
 */
#include "game/audio/VoiceManager.h"

#include "common/util/Random.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/routine/Waits.h"
#include "game/audio/SoundDevice.h"
#include "game/net/GameData.h"

namespace quill {
namespace {
constexpr const char* FOLDER = "voice";
}

void VoiceManager::Init() {
    audioSource = &SoundDevice::Current();
    if (clips.empty()) clips = audioSource->ClipNames(FOLDER);
    audioClips.clear();
    for (const std::string& clip : clips) {
        // "voice/M_23" is filed under "M_23", and a name without a slash is kept whole. When two
        // clips end alike, the later one wins.
        const std::size_t slash = clip.rfind('/');
        audioClips[slash == std::string::npos ? clip : clip.substr(slash + 1)] = clip;
    }
    if (GameData::Instance().Voice() == VoiceType::Mute) {
        VolumeOff();
    } else {
        VolumeOn();
    }
}

void VoiceManager::ChooseVoice() {
    currentVoice = NextVoice(GameData::Instance().Voice(), currentVoice);
}

VoiceType VoiceManager::NextVoice(VoiceType setting, VoiceType previous) {
    if (setting != VoiceType::Both) return setting;
    if (previous == VoiceType::Female) return VoiceType::Male;
    if (previous == VoiceType::Male) return VoiceType::Female;
    return Random::Range(0, 1) == 0 ? VoiceType::Male : VoiceType::Female;
}

void VoiceManager::PlayVoice(const std::string& name, float delay) {
    StartRoutine(coPlay(name, delay, true));
}

void VoiceManager::PlayVoiceC(const std::string& name, float delay) {
    StartRoutine(coPlay(name, delay, false));
}

engine::Routine VoiceManager::coPlay(std::string name, float delay, bool inVoice) {
    if (delay > 0) co_await engine::WaitSeconds(delay);
    std::string clipName = name;
    if (inVoice) {
        // The voice of the moment the line is due, not of when it was asked for.
        if (currentVoice == VoiceType::Male) {
            clipName = "M_" + name;
        } else if (currentVoice == VoiceType::Female) {
            clipName = "F_" + name;
        } else {
            // Mute, or no voice chosen yet: the line is dropped. PlayVoiceC skips this test, so
            // under Mute only the volume silences it.
            co_return;
        }
    }
    auto it = audioClips.find(clipName);
    if (it == audioClips.end() || !audioSource) co_return;
    if (auto result = audioSource->PlayEffect(it->second, _volume); !result)
        engine::LogWarning("Voice ", it->second, " : ", result.error);
}

}  // namespace quill
