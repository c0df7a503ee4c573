/*
 * Drives start-up with two routines that meet through polled flags. coStartUp counts the launch,
 * starts coLoadServices and waits for _servicesLoaded before it shows the logo and loads the login
 * scene. coLoadServices waits for _branchStarted, which is set when the dependency check answers,
 * and then brings up the services one by one. The remote configuration starts from that same
 * answer, but neither routine waits for it to finish.
 */
#include "game/shell/startup/SplashScene.h"

#include <chrono>
#include <cstdio>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "engine/app/App.h"
#include "engine/device/DeviceInfo.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/routine/Waits.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SFXManager.h"
#include "game/audio/VoiceManager.h"
#include "game/net/Indicator.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SpritePool.h"
#include "game/shell/login/SocialAccount.h"
#include "game/shell/startup/ConfigManager.h"
#include "game/shell/startup/StartupServices.h"
#include "platform/config/Analytics.h"
#include "platform/social/SocialLogin.h"

namespace quill {
namespace {

// Between 0001-01-01 and 1970-01-01.
constexpr long long UNIX_EPOCH_TICKS = 621355968000000000LL;

// Runs an optional hook; an empty one leaves a warning in the log and start-up goes on.
void Touched(const std::function<void()>& touch, const char* name) {
    if (!touch) {
        engine::LogWarning(name, " is not part of this build");
        return;
    }
    touch();
    engine::LogInfo(name, " Loaded");
}

}  // namespace

void SplashScene::Start() {
    if (logo) logo->SetActive(false);
    StartRoutine(coStartUp());
}

engine::Routine SplashScene::coStartUp() {
    engine::App* app = engine::App::Current();
    // The engine already runs at a fixed 60 frames a second; a desktop does
    // not need its rendering width lowered (RenderSize is for phones).
    if (platform::SocialLogin* social = SocialAccount::Get()) {
        // ActivateApp is called from Init's callback, so it does not run ahead of the
        // initialisation.
        social->Init([social] { social->ActivateApp(); });
    }
    if (app && app->Prefs()) CountLaunch(*app->Prefs(), app->Device().Facts().model);
    co_await engine::NextFrame();

    StartRoutine(coLoadServices());
    co_await engine::WaitUntil([this] { return _servicesLoaded; });

    Touched(StartupServices::touchNotificationManager, "NotificationManager");
    if (StartupServices::touchAdsManager) StartupServices::touchAdsManager();
    if (logo) logo->SetActive(true);
    co_await engine::WaitSeconds(LOGO_SECONDS);
    if (app) app->Scenes().LoadSceneAsync(Define::SCENE_LOGIN);
}

engine::Routine SplashScene::coLoadServices() {
    // The flag tells only that the check has answered, not that it went well: on a bad answer
    // RemoteConfigBranch logs and returns, and the scene still goes on to login. The flag is a
    // member because the answer may come in a later frame.
    auto startBranch = [this](bool available, const std::string& status) {
        _branchStarted = true;
        RemoteConfigBranch(available, status);
    };
    if (StartupServices::checkDependencies) {
        StartupServices::checkDependencies(startBranch);
    } else {
        startBranch(true, "Available");
    }
    co_await engine::WaitUntil([this] { return _branchStarted; });

    engine::World* world = GetWorld();
    SpritePool::Instance(*world).Touch();
    engine::LogInfo("SpritePool Loaded");
    // The short waits hand control back to the engine between two services, so that loading them
    // is not one unbroken block.
    co_await engine::WaitRealtime(0.001);
    PrefabPool::Instance(*world).Touch();
    engine::LogInfo("PrefabPool Loaded");
    co_await engine::WaitRealtime(0.001);
    Indicator::Instance(*world);
    engine::LogInfo("Indicator Loaded");
    co_await engine::WaitRealtime(0.001);
    MusicManager::Instance(*world).Touch();
    engine::LogInfo("MusicManager Loaded");
    co_await engine::WaitRealtime(0.001);
    SFXManager::Instance(*world).Touch();
    engine::LogInfo("SFXManager Loaded");
    co_await engine::WaitRealtime(0.001);
    VoiceManager::Instance(*world).Touch();
    engine::LogInfo("VoiceManager Loaded");
    // Set last, as coStartUp takes it to mean that every service above has been brought up.
    _servicesLoaded = true;
}

void SplashScene::RemoteConfigBranch(bool available, const std::string& status) {
    // On a bad answer neither the first-open marker nor the remote configuration is touched, so
    // ConfigManager's values stay at their defaults.
    if (!available) {
        engine::LogError("Could not resolve all platform dependencies: ", status);
        return;
    }
    engine::App* app = engine::App::Current();
    if (app && app->Prefs()) MarkFirstOpen(*app->Prefs(), UtcNow());
    engine::LogInfo("ConfigManager Load Begin");
    // The callback also runs when the fetch fails or there is no service, so "Loaded" means
    // finished rather than fetched, and the dynamic link hook is run in those cases too.
    ConfigManager::Instance().Init(StartupServices::remoteConfig, [] {
        engine::LogInfo("ConfigManager Loaded");
        Touched(StartupServices::touchDynamicLinkManager, "DynamicLinkManager");
    });
}

void SplashScene::CountLaunch(engine::PreferenceStore& prefs, const std::string& deviceModel) {
    const int launches = prefs.GetInt(PrefKeys::LAUNCH_COUNT, 0);
    // Only the first launch writes this setting, so later launches leave the stored choice alone.
    if (launches == 0 && deviceModel.find("iPad") != std::string::npos)
        prefs.SetInt(PrefKeys::IS_6_CARDS_ON, 1);
    prefs.SetInt(PrefKeys::LAUNCH_COUNT, launches + 1);
}

void SplashScene::MarkFirstOpen(engine::PreferenceStore& prefs, DateTime now) {
    if (!prefs.GetString(PrefKeys::FIRST_OPEN, "").empty()) return;
    prefs.SetString(PrefKeys::FIRST_OPEN, Ticks(now));
    // The marker reaches the disk before the property goes out: killed in
    // between, the next launch must not send FirstOpenDate again.
    prefs.Save();
    if (StartupServices::analytics)
        StartupServices::analytics->SetUserProperty("FirstOpenDate", DateKey(now));
}

std::string SplashScene::Ticks(DateTime t) {
    const long long ms = t.time_since_epoch().count();
    // The count is taken as milliseconds, each worth 10000 ticks. For 1970-01-02 00:00 that is
    // 86400000 ms, and the result is 621355968000000000 + 864000000000 = 621356832000000000.
    return std::to_string(UNIX_EPOCH_TICKS + ms * 10000LL);
}

std::string SplashScene::DateKey(DateTime t) {
    // Rounds down rather than towards zero, so a time before 1970 keeps its own day: one
    // millisecond before the epoch gives 19691231.
    const std::chrono::year_month_day d{std::chrono::floor<std::chrono::days>(t)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return text;
}

SplashScene::Size SplashScene::RenderSize(int screenWidth, int screenHeight) {
    if (screenWidth <= MAX_RENDER_WIDTH) return {screenWidth, screenHeight};
    // Only wider screens get here, so nothing is enlarged. 2560 x 1440 has the factor 0.5 and
    // gives 1280 x 720; 1920 x 1081 also gives 1280 x 720, cut down from 720.67.
    const double factor = static_cast<double>(MAX_RENDER_WIDTH) / screenWidth;
    return {MAX_RENDER_WIDTH, static_cast<int>(screenHeight * factor)};
}

}  // namespace quill
