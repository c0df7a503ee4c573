#pragma once
// The remote configuration service: defaults registered by the game, values
// fetched (served from the cache while the last good fetch is younger than
// the cache expiration), then activated. Continuations run later on the main
// thread.
#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace quill::platform {

// A value as the service hands it out: text, read as whatever the key means.
struct ConfigValue {
    std::string text;

    bool operator==(const ConfigValue&) const = default;

    // "true", "1", "yes", "y", "on" (any case) are true; anything else false.
    bool BooleanValue() const;
    // A decimal 64-bit integer (a whole-valued decimal like "3.0" too); 0 otherwise.
    long long LongValue() const;
};

enum class FetchStatus { NoFetchYet, Success, Failure };

class RemoteConfig {
  public:
    virtual ~RemoteConfig() = default;

    // Values for keys the service has no fetched value of.
    virtual void SetDefaults(std::map<std::string, ConfigValue> defaults,
                             std::function<void()> done) = 0;
    virtual void Fetch(std::chrono::seconds cacheExpiration,
                       std::function<void(FetchStatus)> done) = 0;
    virtual FetchStatus LastFetchStatus() const = 0;
    // Makes the last fetched values the ones GetValue reads; true when
    // anything changed.
    virtual void Activate(std::function<void(bool)> done) = 0;
    // The activated value, else the default, else an empty value.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
};

}  // namespace quill::platform
