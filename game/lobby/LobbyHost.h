#pragma once
// What the lobby and its bonus popups need from the app around them: the
// popups of other subsystems, the remote values, the ad and store services,
// the games service, scene changes and sound. Each operation has a working
// default: scene changes go through the shell's fade, sound through the audio
// services, the store's purchase fails and popups this build does not have
// are reported missing, so the lobby's popup chain skips their steps.
#include <functional>
#include <optional>
#include <string>

#include "common/records/JsonRecord.h"

namespace engine {
class Node;
}

namespace quill {

class LobbyHost {
  public:
    // The five remote values, with the values a fresh configuration holds.
    struct RemoteValues {
        bool rewardAdsEnabled = true;
        int rewardAdsMinLevel = 1;
        int reviewPopupId = 1;
        int reviewPopupLevel = 2;
        int likeFbPopupId = 1;
    };
    // A finished store purchase: the receipt payload to report, for success only.
    using PurchaseHandler = std::function<void(bool success, const OrderedJson& receipt)>;

    virtual ~LobbyHost() = default;

    // Opens a popup of another subsystem by its class name ("TutorialPopup",
    // "PackagePopup", "ComboShopPopup", "InvitePopup", "TournamentPromoPopup",
    // "AdsPopup", "LikePopup", "RatePopup", "QuitPopup", "SettingPopup",
    // "UserSummaryPopup", "SocialPopup", "CollectionPopup", "ShopPopup")
    // under parent. `done` runs once when it closes ("TutorialPopup": when
    // the offer is skipped). `arg` is the shop's tab or the collection's room.
    // False, and `done` never runs, when this build has no such popup.
    virtual bool OpenPopup(const std::string& popupName, engine::Node& parent,
                           std::function<void()> done, int arg = 0);

    // The remote values as they stand now (a fetch may land after the lobby
    // opened): ConfigManager's, or the defaults while it does not exist.
    virtual RemoteValues Remote() const;
    // A phone or tablet (the like prompt is for those only).
    virtual bool IsMobile() const { return false; }
    virtual bool IsRewardVideoLoaded() const;
    // The lobby became active: onAdLoaded runs whenever a rewarded video
    // loads until LobbyInactive; pending store purchases are delivered.
    virtual void LobbyActive(std::function<void()> onAdLoaded);
    virtual void LobbyInactive();
    // The level leaderboard, when signed in to the games service.
    virtual void ReportLevel(int /*level*/) {}
    // A remote picture (promotion icons) shown in target once loaded; a
    // failed load leaves the picture as it was.
    virtual void LoadPicture(engine::Node& /*target*/, const std::string& /*url*/) {}

    // The store: the super wheel's localised price ("" unknown), its purchase
    // and the confirmation once the server has credited it.
    virtual std::string LocalizedPrice(const std::string& /*productId*/) const { return ""; }
    virtual void PerformIAP(const std::string& productId, PurchaseHandler handler);
    virtual void ConsumeProduct(const std::string& /*productId*/) {}

    virtual void FadeScene(const std::string& sceneName);
    virtual void LoadScene(const std::string& sceneName);
    virtual void PlayLobbyMusic();
    virtual void PlayEffect(const std::string& name, float delay = 0);
    virtual void PlayEffectLoops(const std::string& name, int loops, float interval,
                                 float delay = 0);

    // A popup of another subsystem, opened by name by the default OpenPopup;
    // each subsystem's opener is registered by the app at start-up.
    using PopupOpener =
        std::function<bool(engine::Node& parent, std::function<void()> done, int arg)>;
    static void RegisterPopup(const std::string& popupName, PopupOpener opener);

    // The host every lobby uses unless one was set.
    static LobbyHost& Default();
    static LobbyHost& Current();
    static void SetCurrent(LobbyHost* host);
};

}  // namespace quill
