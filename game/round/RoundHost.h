#pragma once
// What the round needs from the app around it: popups, sound, the top bar,
// the shop and the platform's games service. Each operation has a working
// default: popups come from the world's templates and use the popup stack,
// sound goes to the audio services and the top bar is hidden through
// `UserDisplay` while an app runs (without one, as in tools and tests, sound
// and the top bar are left alone). The shop is not in this build: its default
// does nothing. The games service's default is `GameCenterManager`.
#include <functional>
#include <string>

#include "common/records/Enums.h"

namespace engine {
class Node;
}

namespace quill {

class RoundHost {
  public:
    virtual ~RoundHost() = default;

    // Makes a popup from its template under parent and returns its node;
    // nullptr when the template is unknown.
    virtual engine::Node* OpenPopup(const std::string& templateName, engine::Node& parent);
    // Presses the back action of the topmost popup once per open popup.
    virtual void DismissPopups();
    // True while any popup is open (the back key goes to it then).
    virtual bool HasPopup() const;
    virtual void PressPopupBack();

    // A line in the caller's voice of the round ("23", "RoundOver" …).
    virtual void PlayVoice(const std::string& name, float delay = 0);
    // A voice clip by its own name ("Waa", "Bingo_1").
    virtual void PlayVoiceC(const std::string& name, float delay = 0);
    virtual void PlayEffect(const std::string& name, float delay = 0);
    // The caller's voice of the running round (kept across rounds).
    virtual VoiceType CurrentVoice() const;
    virtual void SetCurrentVoice(VoiceType voice);

    virtual void ShowTopBar(bool shown);
    // The shop popup at its power-item (3) or key (4) tab; onClose runs when it closes.
    virtual void OpenShop(int /*tab*/, engine::Node& /*parent*/,
                          std::function<void()> /*onClose*/) {}
    // The "played" achievement of a normal room, when signed in to the games service.
    virtual void ReportRoomPlayed(int themeId);

    // The host every round uses unless one was set.
    static RoundHost& Default();
    static RoundHost& Current();
    static void SetCurrent(RoundHost* host);

  private:
    VoiceType _voice = VoiceType::Mute;
};

}  // namespace quill
