#pragma once
// Keeps one rewarded video loaded, shows it on request and reports how it
// ended. A failed load is retried after 2, 4, 8 ... seconds; a loaded one
// resets the wait. Also logs the player-retention days once per install.
// The ad service is set by whoever builds the platform layer; without one no
// ad is ever ready.
#include <functional>
#include <map>
#include <string>

#include "common/util/DateTime.h"
#include "game/ui/TarnSingleton.h"

namespace quill {
namespace platform {
class RewardedAds;
class Attribution;
}  // namespace platform

// How the server took a watched video.
enum class AdCredit { Credited, CapReached, Failed };

class AdsManager : public TarnSingleton<AdsManager> {
  public:
    // The server's status for a daily cap used up.
    static constexpr int CAP_REACHED_STATUS = 8;

    // Not owned; outlive the manager.
    static inline platform::RewardedAds* service = nullptr;
    static inline platform::Attribution* attribution = nullptr;

    // Raised whenever a rewarded ad has finished loading.
    static int SubscribeRewardAdsLoaded(std::function<void()> handler);
    static void UnsubscribeRewardAdsLoaded(int id);

    std::function<void()> onRewardAdsRewarded;
    std::function<void()> onRewardAdsClosed;
    DateTime launchTime;
    DateTime lastAdsTime;
    int requestCount = 0;
    int totalRequestCount = 0;
    bool isFullscreenAdsShowing = false;
    int rewardedAdsRetryCount = 0;
    bool isFirstLoadRV = true;

    bool IsRewardVideoLoaded() const { return Ready(); }
    // The same without the manager (screens that only ask).
    static bool Ready();
    void ShowRewardVideo(std::function<void()> onSuccess, std::function<void()> onClose);
    void LoadRewardVideo();

    // Asks the server to pay one watched video (busy indicator meanwhile);
    // on success the top bar counts the tickets up. `done` may be empty.
    static void CreditReward(engine::World& world, std::function<void(AdCredit)> done);

    // The retention event due at a start on `today` for an install on
    // `installDay` (both UTC midnights), or "" for none.
    static std::string RetentionEventFor(DateTime installDay, DateTime today);

    // Seconds of the retry waiting now (0: none), for the log and checks.
    double PendingRetrySeconds() const { return _retrySeconds; }

    void Start() override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Subscribe();
    void LogRetention();
    void OnLoadFailed(int errorCode);

    engine::CallId _retry = 0;
    double _retrySeconds = 0;
    bool _started = false;
};

}  // namespace quill
