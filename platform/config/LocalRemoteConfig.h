#pragma once
// Desktop remote configuration: the values live in "remote-config.json" in
// the platform folder, one member per key. On first use the file is written
// with the registered defaults (or the game's five keys with theirs, when a
// fetch comes first), for the developer to edit. A good fetch is remembered in
// "remote-config-cache.json" with its time, so a fetch inside the cache
// expiration is served from there, across runs too.
#include <map>
#include <memory>
#include <string>

#include "platform/common/ServiceContext.h"
#include "platform/config/RemoteConfig.h"

namespace quill::platform {

// The five keys the lobby reads, with the values a new game holds.
std::map<std::string, ConfigValue> GameRemoteConfigDefaults();

class LocalRemoteConfig : public RemoteConfig {
  public:
    static constexpr const char* VALUES_FILE = "remote-config.json";
    static constexpr const char* CACHE_FILE = "remote-config-cache.json";

    explicit LocalRemoteConfig(ServiceContext context);

    void SetDefaults(std::map<std::string, ConfigValue> defaults,
                     std::function<void()> done) override;
    void Fetch(std::chrono::seconds cacheExpiration,
               std::function<void(FetchStatus)> done) override;
    FetchStatus LastFetchStatus() const override { return _status; }
    void Activate(std::function<void(bool)> done) override;
    ConfigValue GetValue(const std::string& key) const override;

  private:
    FetchStatus FetchNow(std::chrono::seconds cacheExpiration);

    ServiceContext _ctx;
    std::map<std::string, ConfigValue> _defaults;
    std::map<std::string, ConfigValue> _fetched;
    std::map<std::string, ConfigValue> _active;
    bool _hasFetched = false;
    FetchStatus _status = FetchStatus::NoFetchYet;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace quill::platform
