#pragma once
// Named sound effects ("Daub", "Hit", …), the clips of the "sfx" sound
// folder. Different effects overlap freely; the same effect plays at most
// once per 0.18 s, so a burst of daubs sounds like one.
#include <map>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "game/ui/TarnSingleton.h"

namespace engine {
class AudioDevice;
}

namespace quill {

class SFXManager : public TarnSingleton<SFXManager> {
  public:
    static constexpr double REPEAT_SECONDS = 0.18;
    static constexpr const char* BUTTON = "Button";

    std::map<std::string, std::string> audioClips;  // effect name -> clip
    engine::AudioDevice* audioSource = nullptr;
    std::vector<std::string> playingClips;  // clips started within the last 0.18 s
    float volume = 1;

    // After delay seconds of game time, unless the same effect started less
    // than 0.18 s ago. A name without a clip is logged and ignored.
    void PlayEffect(const std::string& name, float delay = 0, bool isChainable = false);
    // loops times, interval seconds apart, each play after its own delay;
    // no repeat check, and a name without a clip is ignored quietly.
    void PlayEffectLoops(const std::string& name, int loops, float interval, float delay = 0);
    // The click, at once and without the repeat check.
    void PlayButtonEffect();
    // 1 for on, 0 for off.
    void SetVolumn(float value) { volume = value; }

  protected:
    void Init() override;

  private:
    engine::Routine coPlayEffect(std::string clip, float delay, bool isChainable);
    engine::Routine coPlayEffectLoops(std::string name, int loops, float interval, float delay);
    void PlayClip(const std::string& clip);
};

}  // namespace quill
