/*
 * Runs the cycle of rewarded videos: load one, show it, load the next. The service's callbacks
 * drive it: initialisation starts the first load, a failed load schedules a retry, and a video
 * that was hidden or could not be displayed leads to another load. ShowRewardVideo stores the
 * caller's two handlers for those callbacks to fire. Paying the reward is a separate step,
 * CreditReward, which the caller starts and the server decides.
 */
#include "game/lobby/ads/AdsManager.h"

#include <charconv>

#include "common/records/Define.h"
#include "common/wire/Requests.h"
#include "engine/http/HttpClient.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/audio/MusicManager.h"
#include "game/lobby/PlayerRequest.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/topbar/FlyToTopBar.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/Analytics.h"
#include "platform/ads/RewardedAds.h"
#include "platform/config/Analytics.h"

namespace quill {
namespace {

using namespace std::chrono_literals;

// Between 0001-01-01 and 1970-01-01, in 100 ns ticks.
constexpr long long UNIX_EPOCH_TICKS = 621355968000000000LL;
constexpr const char* FIRST_INSTALL = "FirstInstall";

// Held outside the manager, so screens can subscribe before it exists. The map is ordered by id,
// so handlers run in the order they subscribed.
std::map<int, std::function<void()>>& LoadedHandlers() {
    static std::map<int, std::function<void()>> handlers;
    return handlers;
}

// One millisecond is 10,000 ticks, so 1970-01-02 gives the epoch constant plus 864,000,000,000.
long long TicksOf(DateTime t) {
    return UNIX_EPOCH_TICKS + t.time_since_epoch().count() * 10000LL;
}

// The inverse of TicksOf; ticks below a whole millisecond are dropped.
DateTime FromTicks(long long ticks) {
    return DateTime(std::chrono::milliseconds((ticks - UNIX_EPOCH_TICKS) / 10000LL));
}

// Without an app or an HTTP client the network counts as reachable, so a load is held back only on
// a definite no.
bool NetworkReachable() {
    engine::App* app = engine::App::Current();
    return !app || !app->Http() || app->Http()->InternetReachable();
}

void ResumeMusic() {
    if (engine::App::Current()) MusicManager::Instance().Resume();
}

}  // namespace

int AdsManager::SubscribeRewardAdsLoaded(std::function<void()> handler) {
    static int next = 0;
    // Ids start at 1, which leaves 0 free to mean no subscription.
    LoadedHandlers()[++next] = std::move(handler);
    return next;
}

void AdsManager::UnsubscribeRewardAdsLoaded(int id) {
    LoadedHandlers().erase(id);
}

std::string AdsManager::RetentionEventFor(DateTime installDay, DateTime today) {
    // An install on 1 June and a start on 8 June are 7 days apart and give the day 7 event; days 0
    // and 4 to 6 give none.
    const auto days = std::chrono::duration_cast<std::chrono::days>(today - installDay).count();
    switch (days) {
        case 1:
            return "StrictRetentionDay1";
        case 2:
            return "StrictRetentionDay2";
        case 3:
            return "StrictRetentionDay3";
        case 7:
            return "StrictRetentionDay7";
        default:
            return "";
    }
}

void AdsManager::Start() {
    // A second call must not initialise the service again or move the launch time.
    if (_started) return;
    _started = true;
    if (service) {
        // The desktop's second source has no privacy or rich-media settings
        // to declare; the bid request of the first load is all it takes.
        service->Initialize(Define::ApplovinSdkKey(), true);
    }
    // Set before LogRetention, which takes today's date from launchTime.
    launchTime = lastAdsTime = UtcNow();
    LogRetention();
}

void AdsManager::LogRetention() {
    engine::PreferenceStore* prefs = GameData::PreferenceStore();
    if (!prefs) return;
    const DateTime today = std::chrono::floor<std::chrono::days>(launchTime);
    // The first start stores its midnight and logs nothing; later starts count their days from
    // that value.
    if (!prefs->HasKey(FIRST_INSTALL)) {
        prefs->SetString(FIRST_INSTALL, std::to_string(TicksOf(today)));
        return;
    }
    const std::string text = prefs->GetString(FIRST_INSTALL, "");
    long long ticks = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    // The whole text must be a number in range; otherwise no day can be worked out and nothing is
    // logged.
    if (ec != std::errc() || end != text.data() + text.size()) return;
    const std::string event = RetentionEventFor(FromTicks(ticks), today);
    // The event's name doubles as its preference key, so further starts on the same day find the
    // key and log nothing.
    if (event.empty() || prefs->HasKey(event)) return;
    Analytics::LogEvent(event);
    prefs->SetInt(event, 1);
}

void AdsManager::OnEnable() {
    Subscribe();
}

void AdsManager::OnDisable() {
    // The callbacks capture this object, so they are replaced by empty ones while it is disabled.
    // The waiting retry is cancelled too, but the retry count stays.
    if (service) service->SetCallbacks({});
    if (_retry) CancelCall(_retry);
    _retry = 0;
    _retrySeconds = 0;
}

void AdsManager::Subscribe() {
    if (!service) return;
    platform::RewardedAdCallbacks cb;
    cb.onSdkInitialized = [this] {
        engine::LogInfo("OnAdsSdkInitializedEvent");
        LoadRewardVideo();
    };
    cb.onLoaded = [this](const std::string&) {
        engine::LogInfo("OnRewardedAdLoadedEvent");
        rewardedAdsRetryCount = 0;
        // A handler may unsubscribe while the event runs.
        auto handlers = LoadedHandlers();
        for (auto& [id, handler] : handlers)
            if (handler) handler();
    };
    cb.onLoadFailed = [this](const std::string&, int code) {
        engine::LogError("OnRewardedAdLoadFailedEvent :: ", code);
        OnLoadFailed(code);
    };
    // Ends like a closed video: the caller is told, the music that ShowRewardVideo paused resumes,
    // and another load begins.
    cb.onDisplayFailed = [this](const std::string&, int) {
        engine::LogError("OnRewardedAdFailedToDisplayEvent");
        if (onRewardAdsClosed) onRewardAdsClosed();
        isFullscreenAdsShowing = false;
        ResumeMusic();
        LoadRewardVideo();
    };
    // The reward leaves the music and the next load alone; onHidden sees to both.
    cb.onRewardReceived = [this](const std::string&) {
        engine::LogError("OnRewardedAdReceivedRewardEvent");
        if (onRewardAdsRewarded) onRewardAdsRewarded();
        if (attribution) attribution->TrackEvent("af_ad_view", {{"af_adrev_ad_type", "Reward"}});
        Analytics::LogEvent("RVComplete");
    };
    cb.onHidden = [this](const std::string&) {
        engine::LogError("OnRewardedAdHiddenEvent");
        // The close handler runs before the flag is cleared, so it still sees
        // isFullscreenAdsShowing as true.
        if (onRewardAdsClosed) onRewardAdsClosed();
        isFullscreenAdsShowing = false;
        LoadRewardVideo();
        ResumeMusic();
    };
    cb.onClicked = [](const std::string&) {
        engine::LogError("OnRewardedAdClickedEvent");
        if (attribution) attribution->TrackEvent("af_ad_click", {{"af_adrev_ad_type", "Reward"}});
    };
    service->SetCallbacks(std::move(cb));
}

void AdsManager::OnLoadFailed(int) {
    // The delay is worked out from the count before this failure: the first failure passes 0 for
    // the 2 second wait, the second passes 1 for 4 seconds.
    const int before = rewardedAdsRetryCount++;
    _retrySeconds = platform::RewardedRetryDelaySeconds(before);
    engine::LogInfo("Rewarded ad retry in ", _retrySeconds, " s");
    // At most one retry waits at a time; a newer failure replaces the older call.
    if (_retry) CancelCall(_retry);
    _retry = CallLater(_retrySeconds, [this] {
        // Cleared before loading, so a failure reported during the load can set its own retry
        // without it being wiped here.
        _retry = 0;
        _retrySeconds = 0;
        LoadRewardVideo();
    });
}

void AdsManager::LoadRewardVideo() {
    if (!service || !NetworkReachable()) return;
    const std::string unit = Define::ApplovinRewardKey();
    if (!isFirstLoadRV) {
        service->LoadRewardedAd(unit);
        return;
    }
    // Cleared before the bid is answered, so a further call meanwhile goes straight to loading.
    // The bid is requested for the first load alone.
    isFirstLoadRV = false;
    service->RequestBid(Define::ApsAppId(), Define::ApsRewardId(), 320, 480,
                        [unit](const platform::BidResult& bid) {
                            // The answer may come later, when the service has been unset. A failed
                            // bid does not stop the load; its error is passed along in place of
                            // the response.
                            if (!service) return;
                            if (bid.ok)
                                service->SetLocalExtraParameter(unit, "amazon_ad_response",
                                                                bid.response);
                            else
                                service->SetLocalExtraParameter(unit, "amazon_ad_error", bid.error);
                            service->LoadRewardedAd(unit);
                        });
}

bool AdsManager::Ready() {
    return service && service->IsRewardedAdReady(Define::ApplovinRewardKey());
}

void AdsManager::ShowRewardVideo(std::function<void()> onSuccess, std::function<void()> onClose) {
    // Stored before the readiness check, since the path without a video also reports through
    // onRewardAdsClosed. That path never calls onSuccess.
    onRewardAdsRewarded = std::move(onSuccess);
    onRewardAdsClosed = std::move(onClose);
    if (IsRewardVideoLoaded()) {
        if (engine::App::Current()) MusicManager::Instance().Pause();
        isFullscreenAdsShowing = true;
        service->ShowRewardedAd(Define::ApplovinRewardKey());
        return;
    }
    if (onRewardAdsClosed) onRewardAdsClosed();
    engine::LogInfo("Reward Video is not loaded.");
}

void AdsManager::CreditReward(engine::World& world, std::function<void(AdCredit)> done) {
    Indicator::Instance(world).Show(true);
    engine::World* w = &world;
    TarnWWW::Instance().Send(api::RewardAdsComplete(PlayerRequestContext()),
                             [w, done = std::move(done)](const std::optional<std::string>& text) {
                                 const api::ServerAnswer answer = api::ServerAnswer::Check(text);
                                 // Read before ApplyUserAnswer replaces the user: 10 tickets
                                 // before and 15 after make the top bar count up 5.
                                 const int ticketsBefore = GameData::Instance().user.ticket;
                                 const api::UserOutcome out =
                                     api::ApplyUserAnswer(answer, GameData::Instance());
                                 // Stays Failed unless the user was replaced or the server refused
                                 // with the cap status.
                                 AdCredit credit = AdCredit::Failed;
                                 if (out.ok && out.userReplaced) {
                                     credit = AdCredit::Credited;
                                     FlyToTopBar(*w, nullptr, ShopProductType::Ticket,
                                                 GameData::Instance().user.ticket - ticketsBefore);
                                 } else if (answer.Stage() == api::AnswerStage::NotOk &&
                                            answer.Result().status == CAP_REACHED_STATUS) {
                                     credit = AdCredit::CapReached;
                                 }
                                 // Hidden on every outcome, and before done runs, so the caller's
                                 // own display is not covered by the indicator.
                                 Indicator::Instance(*w).Hide();
                                 if (done) done(credit);
                             });
}

}  // namespace quill
