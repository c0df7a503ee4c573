/*
 * Shows the preferences kept in GameData as switches and voice toggles, and writes each choice
 * back there. The switch handlers store the flipped value first and then call DrawSwitches, which
 * reads the settings back, so the popup holds no copy that could drift. Music, effects, voice and
 * a running round are told of a change within the same call. Start expects the node fields and
 * picture names to be filled in already.
 */
#include "game/shell/settings/SettingPopup.h"

#include <sys/utsname.h>

#include "common/records/Define.h"
#include "engine/app/App.h"
#include "engine/device/DeviceInfo.h"
#include "engine/node/Node.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Toggle.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SFXManager.h"
#include "game/audio/VoiceManager.h"
#include "game/net/GameData.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/login/AccountPopup.h"
#include "game/shell/login/BeSocial.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/settings/ShellLinks.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/PopupParts.h"

namespace quill {

void SettingPopup::Start() {
    TarnPopup::Start();
    GameData& data = GameData::Instance();
    // The template builds the guest layout, so a guest needs only the button picture, while a
    // signed-in player also gets the taller panel and the delete button.
    if (data.loginProvider != LoginProvider::Guest) {
        parts::SetPicture(btnFacebook, spFacebookDisconnect);
        parts::Show(btnDeleteAccount, true);
        if (rtBack) {
            // The panel hangs from its top edge, so it grows downwards over the delete button.
            parts::SetPicture(rtBack, spPanelSignedIn);
            rtBack->SetSize({rtBack->Size().x, SIGNED_IN_HEIGHT});
            if (txtSupportId) {
                // The panel's position is its top edge: with that at 280 the id lands at 280 - 550
                // + 60 = -210, clear of the delete button.
                txtSupportId->SetPosition(
                    {0, rtBack->Position().y - SIGNED_IN_HEIGHT + SUPPORT_ID_MARGIN});
                txtSupportId->SetSize({500, txtSupportId->Size().y});
            }
        }
    } else {
        parts::SetPicture(btnFacebook, spFacebookConnect);
    }
    parts::SetText(txtSupportId, Localization::Format("Settings_SupportId", {data.user.supportId}));
    DrawSwitches();
    // Showing the saved choice is not a new choice: the caller's voice stays.
    if (engine::Toggle* t = ToggleOf(data.Voice())) {
        t->SetIsOnWithoutNotify(true);
        if (engine::ToggleGroup* group = t->Group()) group->NotifyOn(t);
    }
    parts::PlayOpen(rtBack);
}

void SettingPopup::DrawSwitches() {
    const GameData& data = GameData::Instance();
    DrawSwitch(btnMusic, rtMusic, rtMusicCap, data.IsBgmOn());
    DrawSwitch(btnSound, rtSound, rtSoundCap, data.IsSoundFxOn());
    // The 4Cards switch stands on when Is6CardsOn is true, whatever its field names suggest.
    DrawSwitch(btn4Cards, rt4Cards, rt4CardsCap, data.Is6CardsOn());
    DrawSwitch(btnColorSafe, rtColorSafe, rtColorSafeCap, data.IsColorSafeOn());
    DrawSwitch(btnLargeNumbers, rtLargeNumbers, rtLargeNumbersCap, data.IsLargeNumbersOn());
    DrawSwitch(btnReducedMotion, rtReducedMotion, rtReducedMotionCap, data.IsReducedMotionOn());
    DrawSwitch(btnKeyboardPlay, rtKeyboardPlay, rtKeyboardPlayCap, data.IsKeyboardPlayOn());
}

void SettingPopup::DrawSwitch(engine::Node* button, engine::Node* knob, engine::Node* cap,
                              bool on) {
    const float x = on ? KNOB_ON_X : KNOB_OFF_X;
    for (engine::Node* n : {knob, cap}) {
        if (!n) continue;
        // A quick second tap can come within the 0.2 seconds of the last slide; the old tween must
        // go first or two would pull the node to different ends.
        engine::KillTweens(*n);
        engine::DoMoveX(*n, x, KNOB_SECONDS);
    }
    parts::SetPicture(button, on ? spToggleOn : spToggleOff);
}

void SettingPopup::OnClickMusic() {
    GameData& data = GameData::Instance();
    data.SetIsBgmOn(!data.IsBgmOn());
    DrawSwitches();
    if (data.IsBgmOn()) {
        MusicManager::Instance().VolumeOn();
    } else {
        MusicManager::Instance().VolumeOff();
    }
}

void SettingPopup::OnClickSound() {
    GameData& data = GameData::Instance();
    data.SetIsSoundFxOn(!data.IsSoundFxOn());
    DrawSwitches();
    SFXManager::Instance().SetVolumn(data.IsSoundFxOn() ? 1.0f : 0.0f);
}

void SettingPopup::OnClick4Cards() {
    GameData& data = GameData::Instance();
    data.SetIs6CardsOn(!data.Is6CardsOn());
    DrawSwitches();
    // Empty unless a round has set it, so elsewhere the choice is only stored.
    if (onCardLayoutChanged) onCardLayoutChanged(data.Is6CardsOn());
}

// Both member pointers must belong to the same setting, or one setting's value would be flipped
// into another.
void SettingPopup::FlipSetting(bool (GameData::*isOn)() const, void (GameData::*set)(bool)) {
    GameData& data = GameData::Instance();
    (data.*set)(!(data.*isOn)());
    DrawSwitches();
}

void SettingPopup::OnClickColorSafe() {
    FlipSetting(&GameData::IsColorSafeOn, &GameData::SetIsColorSafeOn);
}
void SettingPopup::OnClickLargeNumbers() {
    FlipSetting(&GameData::IsLargeNumbersOn, &GameData::SetIsLargeNumbersOn);
}
void SettingPopup::OnClickReducedMotion() {
    FlipSetting(&GameData::IsReducedMotionOn, &GameData::SetIsReducedMotionOn);
}
void SettingPopup::OnClickKeyboardPlay() {
    FlipSetting(&GameData::IsKeyboardPlayOn, &GameData::SetIsKeyboardPlayOn);
}

bool SettingPopup::IsAccessPageShown() const {
    return pageAccess && pageAccess->ActiveSelf();
}

void SettingPopup::OnClickAccess() {
    // The page's own active state is the only record of which page is showing, so both pages and
    // the button picture must change together here.
    const bool access = !IsAccessPageShown();
    parts::Show(pageAccess, access);
    parts::Show(pageMain, !access);
    parts::SetPicture(btnAccess, access ? spBack : spAccess);
}

void SettingPopup::OnVoiceChanged(VoiceType voice, bool isOn) {
    // Changing the choice can report the old toggle going off as well as the new one going on.
    // Without this return the old voice could be stored again.
    if (!isOn) return;
    GameData& data = GameData::Instance();
    VoiceManager& voices = VoiceManager::Instance();
    if (voice == VoiceType::Mute) {
        voices.VolumeOff();
        data.SetVoice(VoiceType::Mute);
        return;
    }
    voices.VolumeOn();
    data.SetVoice(voice);
    // Both stays the stored choice while ChooseVoice picks the actual voice, so SetVoice is given
    // only Male or Female.
    if (voice == VoiceType::Both) {
        voices.ChooseVoice();  // alternates male and female
    } else {
        voices.SetVoice(voice);
    }
}

void SettingPopup::ConnectFacebook() {
    if (!GameData::Instance().IsFB()) {
        // The new popup becomes a sibling of this one, so it does not hang from a popup that may
        // close.
        if (engine::Node* layer = GetNode().Parent()) OpenBeSocialPopup(*layer);
        return;
    }
    // Disconnecting drops the player's data, so no GameData reference may be kept across this
    // call.
    GameData::Destroy();
    SocialAccount::LogOut();
    SceneFlow::FadeScene(Define::SCENE_LOGIN, 0);
}

void SettingPopup::OnClickDeleteAccount() {
    if (GameData::Instance().loginProvider == LoginProvider::Guest) return;
    if (engine::Node* layer = GetNode().Parent()) {
        TarnPopup::Create<AccountPopup>(PrefabPool::POPUP_DELETE_ACCOUNT, *layer);
    }
}

void SettingPopup::OnClickLike() {
    ShellLinks::OpenFacebookPage();
}

std::string SettingPopup::SupportSubject(const std::string& supportId) {
    return Localization::FormatText("[{0} Support] {1}", {Define::GameTitle, supportId});
}

std::string SettingPopup::SupportBody(const std::string& supportId, const std::string& osRelease,
                                      const std::string& appVersion,
                                      const std::string& osDescription) {
    // The blank lines leave room to write above the details. Id A1, release 14, version 2.0 and
    // system Linux end the mail as A1|14|2.0|Linux.
    return Localization::FormatText("\n\n\n\n\n{0}|{1}|{2}|{3}\n",
                                    {supportId, osRelease, appVersion, osDescription});
}

void SettingPopup::SendSupportMail() {
    const std::string& supportId = GameData::Instance().user.supportId;
    engine::App* app = engine::App::Current();
    std::string osRelease = app ? app->Device().Facts().osRelease : "";
    std::string osDescription;
    // If uname fails the description stays empty, but its separator is still written, so the
    // fields keep their places.
    if (utsname u{}; uname(&u) == 0)
        osDescription = std::string(u.sysname) + " " + u.release + " " + u.version;
    ShellLinks::SendMail(Define::SupportEmail(), SupportSubject(supportId),
                         SupportBody(supportId, osRelease, AppInfo::VERSION, osDescription));
}

engine::Toggle* SettingPopup::ToggleOf(VoiceType voice) const {
    switch (voice) {
        case VoiceType::Both:
            return tgVoiceBoth;
        case VoiceType::Male:
            return tgVoiceMale;
        case VoiceType::Female:
            return tgVoiceFemale;
        case VoiceType::Mute:
            return tgVoiceMute;
    }
    return nullptr;
}

}  // namespace quill
