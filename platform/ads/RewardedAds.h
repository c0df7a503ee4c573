#pragma once
// The rewarded-video mediation service and its header-bidding second source.
// Notices reach the callbacks later on the main thread, never inside the
// call that caused them.
#include <functional>
#include <string>

namespace quill::platform {

struct RewardedAdCallbacks {
    std::function<void()> onSdkInitialized;
    std::function<void(const std::string& adUnitId)> onLoaded;
    std::function<void(const std::string& adUnitId, int errorCode)> onLoadFailed;
    std::function<void(const std::string& adUnitId, int errorCode)> onDisplayFailed;
    std::function<void(const std::string& adUnitId)> onRewardReceived;
    std::function<void(const std::string& adUnitId)> onHidden;
    std::function<void(const std::string& adUnitId)> onClicked;
};

// What the second source answered a bid request with.
struct BidResult {
    bool ok = false;
    std::string response;  // when ok: handed to the mediation as "amazon_ad_response"
    std::string error;     // otherwise: handed on as "amazon_ad_error"
};

// How a shown ad ended, as the full-screen ad (the desktop's presenter seam)
// reports it.
struct AdViewOutcome {
    bool rewarded = true;  // watched to the end
    bool clicked = false;
};

class RewardedAds {
  public:
    virtual ~RewardedAds() = default;

    // Replaces the callbacks; an empty set unsubscribes.
    virtual void SetCallbacks(RewardedAdCallbacks callbacks) = 0;
    virtual void Initialize(const std::string& sdkKey, bool userConsent) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    // Shows the loaded ad, or reports a display failure when none is ready.
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
    virtual void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                        const std::string& value) = 0;

    // Second source: a video bid of width x height for slotId.
    virtual void RequestBid(const std::string& appId, const std::string& slotId, int width,
                            int height, std::function<void(const BidResult&)> done) = 0;
};

// Seconds before reloading after a failed load, given how many loads had
// failed in a row before this one: 2, 4, 8, 16 … without upper limit
// (capped only where a double stops counting).
double RewardedRetryDelaySeconds(int failuresBefore);

}  // namespace quill::platform
