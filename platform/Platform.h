#pragma once
// Every platform service the game calls, made once at start-up and kept for
// the whole run. Game code reaches the services only through these
// interfaces and never names a desktop class; the desktop seams below are
// where the game's own dialogs plug in (a phone build ignores them).
//
//   auto made = Platform::Create({.dataFolder = app.DataFolder(),
//                                 .scheduler = &app.GetWorld().GetScheduler(),
//                                 .options = platformOptions});
//   if (!made) LogError(made.Error());
#include <functional>
#include <memory>
#include <string>

#include "common/util/DateTime.h"
#include "common/util/Result.h"
#include "engine/routine/Scheduler.h"
#include "platform/PlatformOptions.h"
#include "platform/ads/RewardedAds.h"
#include "platform/config/Analytics.h"
#include "platform/config/RemoteConfig.h"
#include "platform/device/DeviceShare.h"
#include "platform/games/GamesService.h"
#include "platform/links/DeepLinks.h"
#include "platform/notify/LocalNotifications.h"
#include "platform/notify/PushMessaging.h"
#include "platform/social/SocialLogin.h"
#include "platform/store/Store.h"

namespace quill::platform {

class Launcher;
class Clipboard;
class DevIdentityProvider;
class SimulatedStore;
class SimulatedAdNetwork;
class LocalDeepLinks;
class DesktopDeviceShare;

struct PlatformSetup {
    std::string dataFolder;                  // the app's data folder (must exist)
    engine::Scheduler* scheduler = nullptr;  // the main thread's; outlives the bundle
    PlatformOptions options;
    std::function<DateTime()> now = UtcNow;
    std::shared_ptr<Launcher> launcher;    // null: posix_spawn of the desktop opener
    std::shared_ptr<Clipboard> clipboard;  // null: the SDL clipboard
    std::string packageName = "com.lumenfold.bingo";
    std::string shortLinkBase;  // empty: the game server's address + "/link"
    double adLoadSeconds = 2.0;
    double adSeconds = 5.0;
};

enum class DependencyStatus { Available, Unavailable };

class Platform {
  public:
    // The folder every desktop service keeps its files in, inside the data folder.
    static constexpr const char* FOLDER_NAME = "platform";

    // The desktop implementations. Fails when the data folder is missing or
    // the platform folder cannot be made; a missing secrets file is not a
    // failure here (sign-in and purchases fail later, with the reason).
    static Result<std::shared_ptr<Platform>> Create(PlatformSetup setup);
    ~Platform();

    SocialLogin& GetSocial() { return *_social; }
    Store& GetStore() { return *_store; }
    RewardedAds& GetAds() { return *_ads; }
    RemoteConfig& GetRemoteConfig() { return *_remoteConfig; }
    Analytics& GetAnalytics() { return *_analytics; }
    Attribution& GetAttribution() { return *_attribution; }
    LocalNotifications& GetNotifications() { return *_notifications; }
    PushMessaging& GetPush() { return *_push; }
    DeepLinks& GetDeepLinks() { return *_deepLinks; }
    GamesService& GetGames() { return *_games; }
    DeviceShare& GetDevice() { return *_device; }

    // Checks (and on a phone repairs) what the services need on the device.
    void CheckDependencies(std::function<void(DependencyStatus)> done);

    // Desktop seams.
    void SetSignInApprove(
        std::function<void(const std::string& name, std::function<void(bool)> answer)> approve);
    void SetPurchaseConfirm(
        std::function<void(const StoreProduct& product, std::function<void(bool)> pay)> confirm);
    void SetAdPresenter(std::function<void(const std::string& adUnitId, double seconds,
                                           std::function<void(AdViewOutcome)> finish)>
                            presenter);
    // The desktop's share sheet, shown after shared text went to the clipboard.
    void SetShareSheet(std::function<void(const std::string& text, bool copied)> sheet);
    // A link the game was opened with after start (the first comes from --open-url).
    void ReceiveLink(const std::string& url);

  private:
    Platform() = default;

    engine::Scheduler* _scheduler = nullptr;
    std::unique_ptr<SocialLogin> _social;
    std::unique_ptr<Store> _store;
    std::unique_ptr<RewardedAds> _ads;
    std::unique_ptr<RemoteConfig> _remoteConfig;
    std::unique_ptr<Analytics> _analytics;
    std::unique_ptr<Attribution> _attribution;
    std::unique_ptr<LocalNotifications> _notifications;
    std::unique_ptr<PushMessaging> _push;
    std::unique_ptr<DeepLinks> _deepLinks;
    std::unique_ptr<GamesService> _games;
    std::unique_ptr<DeviceShare> _device;
    DevIdentityProvider* _devSocial = nullptr;
    SimulatedStore* _devStore = nullptr;
    SimulatedAdNetwork* _devAds = nullptr;
    LocalDeepLinks* _devLinks = nullptr;
    DesktopDeviceShare* _devDevice = nullptr;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill::platform
