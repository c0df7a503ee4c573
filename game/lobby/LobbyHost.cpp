/*
 * Gives the lobby's requests their default answers by passing them to the shell, audio, ads and
 * configuration services. Popups are looked up by name, first among those built in here and then
 * in a table filled through RegisterPopup. Callers reach all of this through Current, which gives
 * the host passed to SetCurrent or else one shared default. The popup table, the current host and
 * the ad subscription belong to the whole process, not to one host object.
 */
#include "game/lobby/LobbyHost.h"

#include <map>

#include "engine/app/App.h"
#include "engine/node/Node.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SFXManager.h"
#include "game/lobby/ads/AdsManager.h"
#include "game/lobby/ads/AdsPopup.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/lobby/profile/ProfileLayout.h"
#include "game/lobby/profile/UserSummaryPopup.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/settings/LikePopup.h"
#include "game/shell/settings/QuitPopup.h"
#include "game/shell/settings/RatePopup.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shell/startup/ConfigManager.h"
#include "game/ui/TarnPopup.h"

namespace quill {

namespace {

LobbyHost* gCurrent = nullptr;
// Zero means no subscription is held; LobbyInactive relies on that to do nothing when it is called
// twice or before LobbyActive.
int gAdLoadedSubscription = 0;

// A function-local static is built on first use, so an opener can be registered even during static
// initialisation in another source file.
std::map<std::string, LobbyHost::PopupOpener>& Openers() {
    static std::map<std::string, LobbyHost::PopupOpener> openers;
    return openers;
}

template <class T>
bool Open(const char* templateName, engine::Node& parent, std::function<void()> done) {
    // done is handed over only once the popup exists. When Create gives null it is dropped without
    // running, and the false result tells the caller to carry on by itself.
    T* popup = TarnPopup::Create<T>(templateName, parent);
    if (!popup) return false;
    popup->onClose = std::move(done);
    return true;
}

}  // namespace

bool LobbyHost::OpenPopup(const std::string& popupName, engine::Node& parent,
                          std::function<void()> done, int arg) {
    // The shell's popups and the collections are in every build; the rest arrive with their
    // subsystems, which bring a host that knows them.
    if (popupName == "LikePopup")
        return Open<LikePopup>(PrefabPool::POPUP_LIKE_PAGE, parent, std::move(done));
    if (popupName == "RatePopup")
        return Open<RatePopup>(PrefabPool::POPUP_RATE_US, parent, std::move(done));
    if (popupName == "QuitPopup")
        return Open<QuitPopup>(PrefabPool::POPUP_QUIT, parent, std::move(done));
    if (popupName == "SettingPopup")
        return Open<SettingPopup>(PrefabPool::POPUP_SETTING, parent, std::move(done));
    if (popupName == "AdsPopup")
        return Open<AdsPopup>(PrefabPool::POPUP_REWARD_ADS, parent, std::move(done));
    if (popupName == "CollectionPopup") {
        CollectionPopup* popup = CollectionPopup::Open(parent, arg);
        if (popup) popup->onClose = std::move(done);
        return popup != nullptr;
    }
    if (popupName == "UserSummaryPopup") {
        UserSummaryPopup* popup = OpenUserSummaryPopup(parent);
        if (popup) popup->onClose = std::move(done);
        return popup != nullptr;
    }
    // Registered openers come last, so registering one of the names above has no effect here. An
    // empty opener counts as a missing popup instead of being called, which would throw.
    if (auto it = Openers().find(popupName); it != Openers().end() && it->second)
        return it->second(parent, std::move(done), arg);
    return false;
}

bool LobbyHost::IsRewardVideoLoaded() const {
    return AdsManager::Ready();
}

void LobbyHost::LobbyActive(std::function<void()> onAdLoaded) {
    // Dropping the old subscription first keeps at most one alive, so calling this twice cannot
    // make one loaded ad run two callbacks. An empty callback leaves none subscribed.
    LobbyInactive();
    if (onAdLoaded)
        gAdLoadedSubscription = AdsManager::SubscribeRewardAdsLoaded(std::move(onAdLoaded));
}

void LobbyHost::LobbyInactive() {
    if (gAdLoadedSubscription) AdsManager::UnsubscribeRewardAdsLoaded(gAdLoadedSubscription);
    gAdLoadedSubscription = 0;
}

void LobbyHost::RegisterPopup(const std::string& popupName, PopupOpener opener) {
    Openers()[popupName] = std::move(opener);
}

LobbyHost::RemoteValues LobbyHost::Remote() const {
    RemoteValues v;
    if (const ConfigManager* config = ConfigManager::Existing()) {
        v.rewardAdsEnabled = config->REWARD_ADS_ENABLED;
        v.rewardAdsMinLevel = config->REWARD_ADS_MIN_LEVEL;
        v.reviewPopupId = config->REVIEW_POPUP_ID;
        v.reviewPopupLevel = config->REVIEW_POPUP_LEVEL;
        v.likeFbPopupId = config->LIKE_FB_POPUP_ID;
    }
    return v;
}

void LobbyHost::PerformIAP(const std::string& /*productId*/, PurchaseHandler handler) {
    // No store in this build: the purchase fails as a cancelled one would.
    if (handler) handler(false, OrderedJson::object());
}

void LobbyHost::FadeScene(const std::string& sceneName) {
    SceneFlow::FadeScene(sceneName);
}

void LobbyHost::LoadScene(const std::string& sceneName) {
    SceneFlow::LoadScene(sceneName);
}

void LobbyHost::PlayLobbyMusic() {
    // Without a running app the request is dropped before the music service's instance is touched;
    // the two effect methods below do the same.
    if (engine::App::Current()) MusicManager::Instance().Play(MusicManager::Type::Lobby);
}

void LobbyHost::PlayEffect(const std::string& name, float delay) {
    if (engine::App::Current()) SFXManager::Instance().PlayEffect(name, delay);
}

void LobbyHost::PlayEffectLoops(const std::string& name, int loops, float interval, float delay) {
    if (engine::App::Current())
        SFXManager::Instance().PlayEffectLoops(name, loops, interval, delay);
}

LobbyHost& LobbyHost::Default() {
    static LobbyHost host;
    return host;
}

LobbyHost& LobbyHost::Current() {
    return gCurrent ? *gCurrent : Default();
}

// The pointer is kept but not owned: the host must stay alive for as long as it is current, and
// passing null brings Default back.
void LobbyHost::SetCurrent(LobbyHost* host) {
    gCurrent = host;
}

}  // namespace quill
