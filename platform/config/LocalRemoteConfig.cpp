/*
 * Serves configuration values from a JSON file in the platform folder in two steps. Fetch fills
 * _fetched, from a cache file that is still fresh or else from the values file, and Activate
 * copies it to _active. GetValue looks only in _active and then _defaults, so fetched values stay
 * unseen until Activate has run. The work of both steps goes through the scheduler with _alive as
 * owner, which drops it once this object is gone.
 */
#include "platform/config/LocalRemoteConfig.h"

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "platform/common/JsonRead.h"

namespace quill::platform {
namespace {

using nlohmann::ordered_json;

// Any JSON scalar becomes the text the service would hand out.
std::optional<ConfigValue> ValueOf(const ordered_json& v) {
    if (v.is_string()) return ConfigValue{v.get<std::string>()};
    if (v.is_boolean()) return ConfigValue{v.get<bool>() ? "true" : "false"};
    if (v.is_number()) return ConfigValue{v.dump()};
    // Null, arrays and objects have no text form; ReadValues leaves such members out and keeps the
    // rest.
    return std::nullopt;
}

// The reverse of ValueOf, choosing the JSON type from the text: "true" becomes a boolean, "12" a
// number, and "abc", which does not parse, stays a string.
ordered_json JsonOf(const ConfigValue& value) {
    const std::string& t = value.text;
    if (t == "true" || t == "false") return t == "true";
    auto number = ordered_json::parse(t, nullptr, false);
    if (number.is_number()) return number;
    return t;
}

std::optional<std::map<std::string, ConfigValue>> ReadValues(const ordered_json& object) {
    if (!object.is_object()) return std::nullopt;
    std::map<std::string, ConfigValue> out;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (auto v = ValueOf(it.value())) out[it.key()] = *v;
    return out;
}

ordered_json WriteValues(const std::map<std::string, ConfigValue>& values) {
    ordered_json doc = ordered_json::object();
    for (const auto& [key, value] : values) doc[key] = JsonOf(value);
    return doc;
}

}  // namespace

std::map<std::string, ConfigValue> GameRemoteConfigDefaults() {
    return {{"REWARD_ADS_ENABLED", {"true"}},
            {"REWARD_ADS_MIN_LEVEL", {"1"}},
            {"REVIEW_POPUP_ID", {"1"}},
            {"REVIEW_POPUP_LEVEL", {"2"}},
            {"LIKE_FB_POPUP_ID", {"1"}}};
}

LocalRemoteConfig::LocalRemoteConfig(ServiceContext context) : _ctx(std::move(context)) {}

void LocalRemoteConfig::SetDefaults(std::map<std::string, ConfigValue> defaults,
                                    std::function<void()> done) {
    // The defaults count at once; only the callback waits for the scheduler.
    _defaults = std::move(defaults);
    if (done) _ctx.Post(0, std::move(done), _alive);
}

void LocalRemoteConfig::Fetch(std::chrono::seconds cacheExpiration,
                              std::function<void(FetchStatus)> done) {
    _ctx.Post(
        0,
        [this, cacheExpiration, done = std::move(done)] {
            _status = FetchNow(cacheExpiration);
            engine::LogInfo("Remote config fetch: ",
                            _status == FetchStatus::Success ? "success" : "failure");
            if (done) done(_status);
        },
        _alive);
}

// Runs inside the call posted by Fetch. Each failure returns before _fetched is touched, so values
// from an earlier fetch survive it.
FetchStatus LocalRemoteConfig::FetchNow(std::chrono::seconds cacheExpiration) {
    long long now = _ctx.NowUnixSeconds();
    std::string bytes, error;
    std::string cachePath = _ctx.PathOf(CACHE_FILE);
    if (engine::AtomicFile::Read(cachePath, bytes, error) == engine::AtomicFile::ReadResult::Ok) {
        auto cache = ordered_json::parse(bytes, nullptr, false);
        long long fetchedAt = JsonInt(cache, "fetchedAt", -1);
        // The object check must come first, since indexing a discarded parse result by key would
        // throw. A missing "values" member reads as null, which ReadValues refuses.
        auto values = cache.is_object() ? ReadValues(cache["values"]) : std::nullopt;
        // With an expiration of 3600 and fetchedAt 1000, the cache serves up to 4599 and is passed
        // over from 4600 on. A time stamp in the future is refused, and an expiration of 0 always
        // reads the values file.
        if (values && fetchedAt >= 0 && now >= fetchedAt &&
            now - fetchedAt < cacheExpiration.count()) {
            _fetched = std::move(*values);
            _hasFetched = true;
            return FetchStatus::Success;
        }
    }

    std::string path = _ctx.PathOf(VALUES_FILE);
    bytes.clear();
    auto read = engine::AtomicFile::Read(path, bytes, error);
    if (read == engine::AtomicFile::ReadResult::Missing) {
        // On first use the values file is created from the defaults set so far, or the built-in
        // ones when there are none. The text stays in bytes, so the parse below treats it like a
        // file just read.
        auto seed = _defaults.empty() ? GameRemoteConfigDefaults() : _defaults;
        bytes = WriteValues(seed).dump(2) + "\n";
        if (!engine::AtomicFile::Write(path, bytes, error)) {
            engine::LogError("Remote config file not written: ", error);
            return FetchStatus::Failure;
        }
    } else if (read == engine::AtomicFile::ReadResult::Failed) {
        engine::LogError("Remote config unreadable: ", error);
        return FetchStatus::Failure;
    }
    auto values = ReadValues(ordered_json::parse(bytes, nullptr, false));
    if (!values) {
        engine::LogError("Remote config is not a JSON object: ", path);
        return FetchStatus::Failure;
    }
    _fetched = std::move(*values);
    _hasFetched = true;
    ordered_json cache = {{"fetchedAt", now}, {"values", WriteValues(_fetched)}};
    // The values are already in memory, so a cache that cannot be written costs a warning, not the
    // fetch.
    if (!engine::AtomicFile::Write(cachePath, cache.dump(2) + "\n", error))
        engine::LogWarning("Remote config cache not written: ", error);
    return FetchStatus::Success;
}

void LocalRemoteConfig::Activate(std::function<void(bool)> done) {
    _ctx.Post(
        0,
        [this, done = std::move(done)] {
            // Compared before the copy, or the answer would always be false. Without a successful
            // fetch, _active stays as it is and done hears false.
            bool changed = _hasFetched && _fetched != _active;
            if (_hasFetched) _active = _fetched;
            if (done) done(changed);
        },
        _alive);
}

// An unknown key gives a default ConfigValue rather than an error.
ConfigValue LocalRemoteConfig::GetValue(const std::string& key) const {
    if (auto it = _active.find(key); it != _active.end()) return it->second;
    if (auto it = _defaults.find(key); it != _defaults.end()) return it->second;
    return {};
}

}  // namespace quill::platform
