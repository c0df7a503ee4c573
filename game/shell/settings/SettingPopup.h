#pragma once
// The settings popup of the lobby, card selection, round, tournament and
// tutorial scenes: music, effects and card layout switches, the caller's
// voice, Facebook connect / disconnect, account deletion, like-our-page and
// support mail; a second page holds the accessibility switches (colour-safe
// daubs, large numbers, reduced motion, keyboard play). Every change takes
// effect at once and is kept in the preference store.
#include <functional>
#include <string>

#include "common/records/Enums.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Toggle;
}

namespace quill {

class GameData;

class SettingPopup : public TarnPopup {
  public:
    static constexpr float KNOB_ON_X = 18.5f;
    static constexpr float KNOB_OFF_X = -18.5f;
    static constexpr double KNOB_SECONDS = 0.2;
    static constexpr float SIGNED_IN_HEIGHT = 550;
    // From the panel's bottom edge: inside its inner box, under the buttons.
    static constexpr float SUPPORT_ID_MARGIN = 60;

    // Set by a round while it runs: the card layout switch re-lays its cards
    // at once. The shell knows no round, so the round hands this in.
    static inline std::function<void(bool is6CardsOn)> onCardLayoutChanged;

    engine::Node* rtBack = nullptr;
    engine::Node* btnDeleteAccount = nullptr;
    engine::Node* btnFacebook = nullptr;
    engine::Node* btnLike = nullptr;
    std::string spFacebookConnect;  // picture resources of the Facebook button
    std::string spFacebookDisconnect;
    std::string spPanelSignedIn;  // the taller panel of a signed-in player
    std::string spToggleOn;       // switch track pictures
    std::string spToggleOff;
    engine::Node* btnMusic = nullptr;
    engine::Node* rtMusic = nullptr;
    engine::Node* rtMusicCap = nullptr;
    engine::Node* btnSound = nullptr;
    engine::Node* rtSound = nullptr;
    engine::Node* rtSoundCap = nullptr;
    engine::Toggle* tgVoiceBoth = nullptr;
    engine::Toggle* tgVoiceMale = nullptr;
    engine::Toggle* tgVoiceFemale = nullptr;
    engine::Toggle* tgVoiceMute = nullptr;
    engine::Node* btn4Cards = nullptr;
    engine::Node* rt4Cards = nullptr;
    engine::Node* rt4CardsCap = nullptr;
    engine::Node* txtSupportId = nullptr;
    // The two pages and the corner button that turns between them.
    engine::Node* pageMain = nullptr;
    engine::Node* pageAccess = nullptr;
    engine::Node* btnAccess = nullptr;
    std::string spAccess;  // the corner button on the main page
    std::string spBack;    // and on the accessibility page
    engine::Node* btnColorSafe = nullptr;
    engine::Node* rtColorSafe = nullptr;
    engine::Node* rtColorSafeCap = nullptr;
    engine::Node* btnLargeNumbers = nullptr;
    engine::Node* rtLargeNumbers = nullptr;
    engine::Node* rtLargeNumbersCap = nullptr;
    engine::Node* btnReducedMotion = nullptr;
    engine::Node* rtReducedMotion = nullptr;
    engine::Node* rtReducedMotionCap = nullptr;
    engine::Node* btnKeyboardPlay = nullptr;
    engine::Node* rtKeyboardPlay = nullptr;
    engine::Node* rtKeyboardPlayCap = nullptr;

    void Start() override;
    void OnBackButtonPressed() override { Close(); }

    void OnClickMusic();
    void OnClickSound();
    void OnClick4Cards();
    void OnClickColorSafe();
    void OnClickLargeNumbers();
    void OnClickReducedMotion();
    void OnClickKeyboardPlay();
    // The corner button: the accessibility page, or back to the main one.
    void OnClickAccess();
    bool IsAccessPageShown() const;
    // A voice toggle changed; only turning on does anything.
    void OnVoiceChanged(VoiceType voice, bool isOn);
    void ConnectFacebook();
    void OnClickDeleteAccount();
    void OnClickLike();
    void SendSupportMail();
    void OnClickClose() { Close(); }

    // The support mail's subject and body for this player and device.
    static std::string SupportSubject(const std::string& supportId);
    static std::string SupportBody(const std::string& supportId, const std::string& osRelease,
                                   const std::string& appVersion, const std::string& osDescription);

  private:
    // The accessibility switches: flip the setting, redraw; nothing else to tell.
    void FlipSetting(bool (GameData::*isOn)() const, void (GameData::*set)(bool));
    void DrawSwitches();
    void DrawSwitch(engine::Node* button, engine::Node* knob, engine::Node* cap, bool on);
    engine::Toggle* ToggleOf(VoiceType voice) const;
};

}  // namespace quill
