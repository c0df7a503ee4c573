/*
 * Builds the desktop services as one bundle and passes the game's dialogs and links on to them.
 * Create checks the setup, makes the platform folder, and hands the same folder, scheduler and
 * clock to the services through one context. The bundle owns them through their interfaces, and
 * for those with a desktop seam it also keeps a raw pointer of the concrete type. The setters and
 * ReceiveLink work through these raw pointers, which stay valid because the owning pointers are
 * not replaced after Create.
 */
#include "platform/Platform.h"

#include <sys/stat.h>

#include "common/records/Define.h"
#include "engine/prefs/DataFolder.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/common/Clipboard.h"
#include "platform/common/Launcher.h"
#include "platform/config/JsonLinesAnalytics.h"
#include "platform/config/LocalRemoteConfig.h"
#include "platform/device/DesktopDeviceShare.h"
#include "platform/games/DesktopGamesService.h"
#include "platform/links/LocalDeepLinks.h"
#include "platform/notify/DesktopNotifications.h"
#include "platform/notify/DesktopPush.h"
#include "platform/social/DevIdentityProvider.h"
#include "platform/store/SimulatedStore.h"

namespace quill::platform {

Platform::~Platform() = default;

// Bad input comes back as a failed result with its reason, and these checks finish before the
// first service is built.
Result<std::shared_ptr<Platform>> Platform::Create(PlatformSetup setup) {
    using R = Result<std::shared_ptr<Platform>>;
    // stat follows symbolic links, so a link to a folder is accepted, while a plain file is
    // refused.
    struct stat st {};
    if (setup.dataFolder.empty() || ::stat(setup.dataFolder.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return R::Fail("platform services need an existing data folder");
    if (!setup.scheduler) return R::Fail("platform services need the main thread's scheduler");
    ServiceContext ctx;
    ctx.folder = engine::DataFolder::Join(setup.dataFolder, FOLDER_NAME);
    ctx.scheduler = setup.scheduler;
    // The setup's default is already UtcNow; this covers a caller that passes an empty function.
    ctx.now = setup.now ? setup.now : UtcNow;
    std::string error;
    // Must come before the services are made, since ctx gives them this folder.
    if (!engine::DataFolder::Ensure(ctx.folder, error)) return R::Fail(error);

    const PlatformOptions& o = setup.options;
    // The default file sits in the data folder itself, not in the platform folder below it.
    // Sign-in and the store share the same path.
    std::string secrets = !o.secretsPath.empty()
                              ? o.secretsPath
                              : engine::DataFolder::Join(setup.dataFolder, "dev-secrets.json");
    auto launcher = setup.launcher ? setup.launcher : std::make_shared<SpawnLauncher>();
    auto clipboard = setup.clipboard ? setup.clipboard : std::make_shared<SdlClipboard>();
    std::string shortBase =
        !setup.shortLinkBase.empty() ? setup.shortLinkBase : Define::ServerUrl() + "/link";

    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<Platform> p(new Platform());
    p->_scheduler = setup.scheduler;

    auto social = std::make_unique<DevIdentityProvider>(
        ctx, secrets, DevIdentity{o.devFacebookId, o.devFacebookName});
    // Taken before the move, which leaves the local pointer null. The store, ads, links and device
    // below follow the same order.
    p->_devSocial = social.get();
    p->_social = std::move(social);

    auto store = std::make_unique<SimulatedStore>(ctx, secrets, setup.packageName);
    p->_devStore = store.get();
    p->_store = std::move(store);

    SimulatedAdSettings ads;
    ads.loadSeconds = setup.adLoadSeconds;
    ads.adSeconds = setup.adSeconds;
    ads.failLoads = o.adsFailLoads;
    auto network = std::make_unique<SimulatedAdNetwork>(ctx, ads);
    p->_devAds = network.get();
    p->_ads = std::move(network);

    p->_remoteConfig = std::make_unique<LocalRemoteConfig>(ctx);
    p->_analytics = std::make_unique<JsonLinesAnalytics>(ctx);
    p->_attribution = std::make_unique<JsonLinesAttribution>(ctx);
    p->_notifications = std::make_unique<DesktopNotifications>(ctx);
    p->_push = std::make_unique<DesktopPush>(ctx);

    auto links = std::make_unique<LocalDeepLinks>(ctx, shortBase);
    p->_devLinks = links.get();
    p->_deepLinks = std::move(links);

    p->_games = std::make_unique<DesktopGamesService>(ctx);
    auto device = std::make_unique<DesktopDeviceShare>(ctx, launcher, clipboard);
    p->_devDevice = device.get();
    p->_device = std::move(device);

    // Runs once _devLinks is set and before Create returns, so the link arrives before the caller
    // can reach GetDeepLinks().
    if (!o.openUrl.empty()) p->_devLinks->Receive(o.openUrl);
    return R::Ok(std::move(p));
}

// The answer goes through the scheduler with no delay rather than from inside this call, so
// callers can finish their own setup first. An empty callback schedules nothing.
void Platform::CheckDependencies(std::function<void(DependencyStatus)> done) {
    // The desktop services need nothing beyond the game itself.
    if (done)
        _scheduler->CallLater(
            engine::TimeKind::Real, 0,
            [done = std::move(done)] { done(DependencyStatus::Available); }, _alive, true);
}

void Platform::SetSignInApprove(
    std::function<void(const std::string&, std::function<void(bool)>)> approve) {
    if (_devSocial) _devSocial->SetApprove(std::move(approve));
}

void Platform::SetPurchaseConfirm(
    std::function<void(const StoreProduct&, std::function<void(bool)>)> confirm) {
    if (_devStore) _devStore->SetConfirm(std::move(confirm));
}

void Platform::SetAdPresenter(
    std::function<void(const std::string&, double, std::function<void(AdViewOutcome)>)> presenter) {
    if (_devAds) _devAds->SetPresenter(std::move(presenter));
}

void Platform::SetShareSheet(std::function<void(const std::string&, bool)> sheet) {
    if (_devDevice) _devDevice->SetSheet(std::move(sheet));
}

// Takes the same path as the start link in Create.
void Platform::ReceiveLink(const std::string& url) {
    if (_devLinks) _devLinks->Receive(url);
}

}  // namespace quill::platform
