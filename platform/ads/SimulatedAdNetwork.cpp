/*
 * Plays a rewarded-ad network without real ads: requests are written to a report file and answered
 * later by posted tasks. A unit goes from Empty to Loading to Ready, then to Showing when shown,
 * and returns to Empty when its load fails or its ad ends. Loading works only after the delayed
 * step of Initialize has run. LoadRewardedAd and ShowRewardedAd drive the states, and Finish
 * closes the cycle.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include "engine/log/Log.h"

namespace quill::platform {

// The report path is read from _ctx because the context parameter has been moved from by then.
SimulatedAdNetwork::SimulatedAdNetwork(ServiceContext context, SimulatedAdSettings settings)
    : _ctx(std::move(context)), _settings(settings), _report(_ctx.PathOf(REPORT_FILE)) {}

// A code of 0 stands for no error and leaves the errorCode field out of the line.
void SimulatedAdNetwork::Report(const char* event, const std::string& adUnitId, int code) {
    nlohmann::ordered_json line = {
        {"time", FormatDateTime(_ctx.now())}, {"event", event}, {"adUnitId", adUnitId}};
    if (code != 0) line["errorCode"] = code;
    _report.AppendOrLog(line);
}

void SimulatedAdNetwork::Initialize(const std::string& sdkKey, bool userConsent) {
    (void)sdkKey;  // a real network checks the key; the simulation takes any
    _report.AppendOrLog({{"time", FormatDateTime(_ctx.now())},
                         {"event", "initialize"},
                         {"userConsent", userConsent}});
    // Until this task runs, loads fail with NOT_INITIALIZED. The callbacks are looked up when a
    // task runs, so a set replaced in the meantime gets the notice.
    _ctx.Post(
        _settings.initSeconds,
        [this] {
            _initialized = true;
            if (_cb.onSdkInitialized) _cb.onSdkInitialized();
        },
        _alive);
}

void SimulatedAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
    // A unit asked for the first time gets its entry here; the reference lets the change to
    // Loading below act on the map.
    UnitState& state = _units[adUnitId];
    // Asking again while loading, ready or on screen changes nothing, as with
    // a real mediation service.
    if (state != UnitState::Empty) return;
    // The unit stays Empty, so the same load can be asked for again after initialization. This
    // refusal doesn't use up one of the planned failures.
    if (!_initialized) {
        _ctx.Post(
            0,
            [this, adUnitId] {
                Report("load_failed", adUnitId, NOT_INITIALIZED);
                if (_cb.onLoadFailed) _cb.onLoadFailed(adUnitId, NOT_INITIALIZED);
            },
            _alive);
        return;
    }
    state = UnitState::Loading;
    // The result is fixed when the load starts, and the count is shared by all units. With
    // failLoads at 2, the first two loads fail and the third succeeds, whichever units they are
    // for.
    bool fails = _settings.failLoads > 0;
    if (fails) --_settings.failLoads;
    Report("load", adUnitId);
    _ctx.Post(
        _settings.loadSeconds,
        [this, adUnitId, fails] {
            // Set before the callback, so a handler can at once show the ad or ask for another
            // load.
            _units[adUnitId] = fails ? UnitState::Empty : UnitState::Ready;
            if (fails) {
                Report("load_failed", adUnitId, NO_FILL);
                if (_cb.onLoadFailed) _cb.onLoadFailed(adUnitId, NO_FILL);
            } else {
                Report("loaded", adUnitId);
                if (_cb.onLoaded) _cb.onLoaded(adUnitId);
            }
        },
        _alive);
}

bool SimulatedAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
    // Uses find so that asking about an unknown unit adds no entry.
    auto it = _units.find(adUnitId);
    return it != _units.end() && it->second == UnitState::Ready;
}

void SimulatedAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
    // Also refuses a unit that is still loading or already on screen, and leaves its state as it
    // is.
    if (!IsRewardedAdReady(adUnitId)) {
        _ctx.Post(
            0,
            [this, adUnitId] {
                Report("display_failed", adUnitId, NOT_READY);
                if (_cb.onDisplayFailed) _cb.onDisplayFailed(adUnitId, NOT_READY);
            },
            _alive);
        return;
    }
    _units[adUnitId] = UnitState::Showing;
    Report("show", adUnitId);
    std::weak_ptr<int> alive = _alive;
    // The presenter may keep this and call it late or twice. The weak pointer is tested before
    // this object is touched, and done drops a repeated call.
    auto finish = [this, alive, adUnitId, done = false](AdViewOutcome outcome) mutable {
        if (alive.expired() || done) return;
        done = true;
        // Posted so that a presenter answering inside its own call still gets the notices later.
        _ctx.Post(
            0, [this, adUnitId, outcome] { Finish(adUnitId, outcome); }, _alive);
    };
    if (_presenter) {
        _presenter(adUnitId, _settings.adSeconds, std::move(finish));
    } else {
        // With no presenter the ad runs its full time and ends with the default outcome: rewarded,
        // not clicked.
        _ctx.Post(
            _settings.adSeconds, [finish]() mutable { finish(AdViewOutcome{}); }, _alive);
    }
}

void SimulatedAdNetwork::Finish(const std::string& adUnitId, AdViewOutcome outcome) {
    if (outcome.clicked) {
        Report("clicked", adUnitId);
        if (_cb.onClicked) _cb.onClicked(adUnitId);
    }
    if (outcome.rewarded) {
        Report("rewarded", adUnitId);
        if (_cb.onRewardReceived) _cb.onRewardReceived(adUnitId);
    }
    // Comes before onHidden, so a handler there can load the next ad. A load asked for in
    // onClicked or onRewardReceived still finds the unit Showing and is ignored.
    _units[adUnitId] = UnitState::Empty;
    Report("hidden", adUnitId);
    if (_cb.onHidden) _cb.onHidden(adUnitId);
}

void SimulatedAdNetwork::SetLocalExtraParameter(const std::string& adUnitId, const std::string& key,
                                                const std::string& value) {
    _extras[adUnitId][key] = value;
}

// A parameter that was not set reads the same as one set to an empty string.
std::string SimulatedAdNetwork::ExtraParameter(const std::string& adUnitId,
                                               const std::string& key) const {
    auto unit = _extras.find(adUnitId);
    if (unit == _extras.end()) return {};
    auto it = unit->second.find(key);
    return it == unit->second.end() ? std::string() : it->second;
}

void SimulatedAdNetwork::RequestBid(const std::string& appId, const std::string& slotId, int width,
                                    int height, std::function<void(const BidResult&)> done) {
    _report.AppendOrLog({{"time", FormatDateTime(_ctx.now())},
                         {"event", "bid"},
                         {"appId", appId},
                         {"slotId", slotId},
                         {"width", width},
                         {"height", height}});
    BidResult result;
    if (_settings.bidFails) {
        result.error = "no bid: the desktop has no second ad source";
    } else {
        result.ok = true;
        result.response = "simulated-bid:" + slotId;
    }
    // A bid takes half the load time: 1 second when loadSeconds is 2. It needs no initialization
    // and changes no unit's state.
    _ctx.Post(
        _settings.loadSeconds / 2,
        [done = std::move(done), result] {
            if (done) done(result);
        },
        _alive);
}

}  // namespace quill::platform
