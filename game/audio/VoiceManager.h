#pragma once
// The announcer: called numbers and round lines in a male ("M_<name>") or a
// female ("F_<name>") voice, and a few lines played by their clip name. The
// player's voice setting decides which voice speaks; Both alternates from
// round to round.
#include <map>
#include <string>
#include <vector>

#include "common/records/Enums.h"
#include "engine/routine/Routine.h"
#include "game/ui/TarnSingleton.h"

namespace engine {
class AudioDevice;
}

namespace quill {

class VoiceManager : public TarnSingleton<VoiceManager> {
  public:
    engine::AudioDevice* audioSource = nullptr;
    // The voice clips ("voice/M_23" …); the "voice" folder's when left empty.
    std::vector<std::string> clips;
    // Male or Female while voices are heard, Mute when silenced, 0 before
    // the first choice.
    VoiceType currentVoice = static_cast<VoiceType>(0);
    std::map<std::string, std::string> audioClips;  // clip name -> clip

    // "M_<name>" or "F_<name>" in the current voice, after delay seconds.
    void PlayVoice(const std::string& name, float delay = 0);
    // The clip named exactly name, whatever the voice.
    void PlayVoiceC(const std::string& name, float delay = 0);

    VoiceType Voice() const { return currentVoice; }
    void SetVoice(VoiceType voice) { currentVoice = voice; }
    // At the start of every round and when the player picks Both: with the
    // setting Both the voice alternates (the first pick is random), otherwise
    // it becomes the setting itself.
    void ChooseVoice();
    // The rule behind ChooseVoice: with the setting Both the voices take turns
    // (a random one when the last was neither); any other setting stands.
    static VoiceType NextVoice(VoiceType setting, VoiceType previous);

    void VolumeOn() { _volume = 1; }
    void VolumeOff() { _volume = 0; }
    float Volume() const { return _volume; }

  protected:
    void Init() override;

  private:
    engine::Routine coPlay(std::string name, float delay, bool inVoice);

    float _volume = 1;
};

}  // namespace quill
