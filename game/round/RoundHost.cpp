/*
 * Gives the round access to popups, sounds, the top bar and the room report through one object.
 * Current returns the host set by SetCurrent, or a shared default one. Sounds and the top bar are
 * skipped when no app runs, so a round can go on without one.
 */
#include "game/round/RoundHost.h"
#include "game/ui/Widgets.h"

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/audio/SFXManager.h"
#include "game/audio/VoiceManager.h"
#include "game/shell/GameCenterManager.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/TarnPopup.h"

namespace quill {

namespace {
RoundHost* gCurrent = nullptr;
}

namespace {
// The app's services exist only while an app runs.
bool AppRunning() {
    return engine::App::Current() != nullptr;
}
}  // namespace

engine::Node* RoundHost::OpenPopup(const std::string& templateName, engine::Node& parent) {
    engine::Node* popup = MakeFromTemplate(templateName, parent);
    if (!popup && AppRunning()) engine::LogWarning("Round: no popup template ", templateName);
    return popup;
}

void RoundHost::DismissPopups() {
    // The count is read once, so the loop ends even when a popup stays open on the back key, as
    // the countdown does; looping until none is left could go on forever.
    for (int n = TarnPopup::GetPopupCount(); n > 0; --n) TarnPopup::BackButtonPressed();
}

bool RoundHost::HasPopup() const {
    return TarnPopup::GetPopupCount() > 0;
}

void RoundHost::PressPopupBack() {
    TarnPopup::BackButtonPressed();
}

void RoundHost::PlayVoice(const std::string& name, float delay) {
    if (AppRunning()) VoiceManager::Instance().PlayVoice(name, delay);
}

void RoundHost::PlayVoiceC(const std::string& name, float delay) {
    if (AppRunning()) VoiceManager::Instance().PlayVoiceC(name, delay);
}

void RoundHost::PlayEffect(const std::string& name, float delay) {
    if (AppRunning()) SFXManager::Instance().PlayEffect(name, delay);
}

VoiceType RoundHost::CurrentVoice() const {
    return AppRunning() ? VoiceManager::Instance().Voice() : _voice;
}

void RoundHost::SetCurrentVoice(VoiceType voice) {
    // Kept also without an app, so CurrentVoice then returns the voice set last.
    _voice = voice;
    if (AppRunning()) VoiceManager::Instance().SetVoice(voice);
}

void RoundHost::ShowTopBar(bool shown) {
    if (!AppRunning()) return;
    UserDisplay& bar = UserDisplay::Instance();
    engine::Node* node = bar.canvas ? bar.canvas : &bar.GetNode();
    node->SetActive(shown);
}

void RoundHost::ReportRoomPlayed(int themeId) {
    GameCenterManager::ReportRoomPlayed(themeId);
}

RoundHost& RoundHost::Default() {
    static RoundHost host;
    return host;
}

RoundHost& RoundHost::Current() {
    return gCurrent ? *gCurrent : Default();
}

// The host stays the caller's and must live until it is replaced; null brings back the default.
void RoundHost::SetCurrent(RoundHost* host) {
    gCurrent = host;
}

}  // namespace quill
