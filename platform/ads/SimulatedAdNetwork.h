#pragma once
// Desktop rewarded videos: a simulated ad network. An ad loads after a delay;
// failures can be scripted to exercise the game's reload back-off; showing
// goes through the presenter seam (the game's full-screen countdown), and
// without one the ad "plays" for its length in real time and pays. Every
// event is also appended to "ads.jsonl" in the platform folder.
#include <map>
#include <memory>
#include <string>

#include "platform/ads/RewardedAds.h"
#include "platform/common/JsonLines.h"
#include "platform/common/ServiceContext.h"

namespace quill::platform {

struct SimulatedAdSettings {
    double initSeconds = 0.5;
    double loadSeconds = 2.0;
    double adSeconds = 5.0;
    // The next this many loads fail (error code NO_FILL), then loads succeed.
    int failLoads = 0;
    bool bidFails = true;  // the desktop has no second source to bid
};

class SimulatedAdNetwork : public RewardedAds {
  public:
    static constexpr int NO_FILL = 204;
    static constexpr int NOT_READY = -24;
    static constexpr int NOT_INITIALIZED = -5601;
    static constexpr const char* REPORT_FILE = "ads.jsonl";

    // The full-screen ad: called with the unit and the ad's length; `finish`
    // must be called once, when the player closes it.
    using Presenter = std::function<void(const std::string& adUnitId, double seconds,
                                         std::function<void(AdViewOutcome)> finish)>;

    SimulatedAdNetwork(ServiceContext context, SimulatedAdSettings settings);

    void SetPresenter(Presenter presenter) { _presenter = std::move(presenter); }
    // Scripts more failures from now on (tests and the --ads-fail option).
    void FailNextLoads(int count) { _settings.failLoads = count; }
    // The extra parameters set on a unit, for checks.
    std::string ExtraParameter(const std::string& adUnitId, const std::string& key) const;

    void SetCallbacks(RewardedAdCallbacks callbacks) override { _cb = std::move(callbacks); }
    void Initialize(const std::string& sdkKey, bool userConsent) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                const std::string& value) override;
    void RequestBid(const std::string& appId, const std::string& slotId, int width, int height,
                    std::function<void(const BidResult&)> done) override;

  private:
    enum class UnitState { Empty, Loading, Ready, Showing };
    void Report(const char* event, const std::string& adUnitId, int code = 0);
    void Finish(const std::string& adUnitId, AdViewOutcome outcome);

    ServiceContext _ctx;
    SimulatedAdSettings _settings;
    RewardedAdCallbacks _cb;
    Presenter _presenter;
    JsonLines _report;
    bool _initialized = false;
    std::map<std::string, UnitState> _units;
    std::map<std::string, std::map<std::string, std::string>> _extras;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill::platform
