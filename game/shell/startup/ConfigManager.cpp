/*
 * Runs the remote configuration as a chain of callbacks: register the defaults, fetch, activate,
 * then copy the five keys into the fields. Each step starts in the callback of the one before it,
 * and each way out of the chain calls done if one was given. A failed fetch or a node that is gone
 * leaves the fields as they were.
 */
#include "game/shell/startup/ConfigManager.h"

#include <chrono>
#include <limits>
#include <map>
#include <string>

#include "engine/log/Log.h"
#include "platform/config/RemoteConfig.h"

namespace quill {
namespace {

const char* StatusName(platform::FetchStatus s) {
    switch (s) {
        case platform::FetchStatus::NoFetchYet:
            return "NoFetchYet";
        case platform::FetchStatus::Success:
            return "Success";
        case platform::FetchStatus::Failure:
            return "Failure";
    }
    return "Unknown";
}

// Read as 64 bits, kept as int: out-of-range values are clamped rather than
// wrapped into nonsense levels.
int ToInt(long long v) {
    // With a 32-bit int, 3000000000 becomes 2147483647.
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

void ConfigManager::Init(platform::RemoteConfig* remote, std::function<void()> done) {
    if (!remote) {
        if (done) done();
        return;
    }
    // The defaults are text made from the fields' present values, so the numbers stand in one
    // place, the header: level 2 is registered as "2".
    std::map<std::string, platform::ConfigValue> defaults = {
        {"REWARD_ADS_ENABLED", {REWARD_ADS_ENABLED ? "true" : "false"}},
        {"REWARD_ADS_MIN_LEVEL", {std::to_string(REWARD_ADS_MIN_LEVEL)}},
        {"REVIEW_POPUP_ID", {std::to_string(REVIEW_POPUP_ID)}},
        {"REVIEW_POPUP_LEVEL", {std::to_string(REVIEW_POPUP_LEVEL)}},
        {"LIKE_FB_POPUP_ID", {std::to_string(LIKE_FB_POPUP_ID)}},
    };
    // The service's continuations may outlive this service at quit.
    engine::NodeHandle self = GetNode().Handle();
    remote->SetDefaults(std::move(defaults), [self, remote, done] {
        remote->Fetch(
            std::chrono::hours(CACHE_EXPIRATION_HOURS),
            [self, remote, done](platform::FetchStatus status) {
                engine::LogInfo("ConfigManager fetch : ", StatusName(status));
                // The service's last fetch status decides; the status passed in is only logged.
                // The node is tested too, as it may have gone while the fetch ran.
                if (remote->LastFetchStatus() != platform::FetchStatus::Success || !self) {
                    if (done) done();
                    return;
                }
                remote->Activate([self, remote, done](bool) {
                    // Tested again because activation ends later still. The lambda holds no
                    // pointer to the manager and looks it up through Existing(); done runs whether
                    // it is found or not.
                    if (self) {
                        if (ConfigManager* config = Existing()) config->ReadValues(*remote);
                        engine::LogInfo("ConfigManager remote values fetched");
                    }
                    if (done) done();
                });
            });
    });
}

void ConfigManager::ReadValues(const platform::RemoteConfig& remote) {
    REWARD_ADS_ENABLED = remote.GetValue("REWARD_ADS_ENABLED").BooleanValue();
    REWARD_ADS_MIN_LEVEL = ToInt(remote.GetValue("REWARD_ADS_MIN_LEVEL").LongValue());
    REVIEW_POPUP_ID = ToInt(remote.GetValue("REVIEW_POPUP_ID").LongValue());
    REVIEW_POPUP_LEVEL = ToInt(remote.GetValue("REVIEW_POPUP_LEVEL").LongValue());
    LIKE_FB_POPUP_ID = ToInt(remote.GetValue("LIKE_FB_POPUP_ID").LongValue());
}

}  // namespace quill
