#pragma once
// The five remotely configured values the lobby reads (its popup chain and
// rewarded-video button). They hold their defaults until a fetch succeeds,
// which may be after the lobby has opened; the fields then change in one
// step on the main thread.
#include <functional>

#include "game/ui/TarnSingleton.h"

namespace quill {
namespace platform {
class RemoteConfig;
}

class ConfigManager : public TarnSingleton<ConfigManager> {
  public:
    // Served from the cache when the last good fetch is younger than this.
    static constexpr int CACHE_EXPIRATION_HOURS = 3;

    bool REWARD_ADS_ENABLED = true;
    int REWARD_ADS_MIN_LEVEL = 1;
    int REVIEW_POPUP_ID = 1;
    int REVIEW_POPUP_LEVEL = 2;
    int LIKE_FB_POPUP_ID = 1;

    // Registers the current values as defaults, fetches, and on a good fetch
    // activates and reads the five keys. done runs once, whatever happened
    // (without a service, at once).
    void Init(platform::RemoteConfig* remote, std::function<void()> done);

  protected:
    using TarnSingleton::Init;

  private:
    void ReadValues(const platform::RemoteConfig& remote);
};

}  // namespace quill
