/*
 * Builds the device part of a request from the engine's device facts, the build's constants and
 * the platform that GameData reports. The overload without arguments takes the running app's facts
 * and hands them to the other one, so both fill the members in the same way.
 */
#include "game/shell/startup/AppInfo.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/app/App.h"
#include "engine/device/DeviceInfo.h"
#include "game/net/GameData.h"

namespace quill {

std::string AppInfo::LanguageName(const std::string& isoCode) {
    static constexpr std::array<std::pair<const char*, const char*>, 24> NAMES = {{
        {"ar", "Arabic"},    {"de", "German"},     {"en", "English"}, {"es", "Spanish"},
        {"fi", "Finnish"},   {"fr", "French"},     {"hi", "Hindi"},   {"id", "Indonesian"},
        {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},  {"ms", "Malay"},
        {"nl", "Dutch"},     {"no", "Norwegian"},  {"pl", "Polish"},  {"pt", "Portuguese"},
        {"ru", "Russian"},   {"sv", "Swedish"},    {"th", "Thai"},    {"tr", "Turkish"},
        {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"zh", "Chinese"}, {"da", "Danish"},
    }};
    // A lower-cased copy, so "KO" matches like "ko". The whole code is compared, so "en-US" gives
    // "Unknown".
    std::string code = isoCode;
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (auto [iso, name] : NAMES) {
        if (code == iso) return name;
    }
    return "Unknown";
}

api::RequestContext AppInfo::DeviceContext(const engine::DeviceFacts& facts) {
    api::RequestContext ctx;
    ctx.deviceId = api::NormalizeDeviceId(facts.uniqueId);
    ctx.appVersion = VERSION;
    ctx.deviceModel = facts.model;
    ctx.platform = GameData::Platform();
    ctx.osVersion = facts.osRelease;
    ctx.language = LanguageName(facts.language);
    ctx.country = facts.country;
    ctx.bundleId = BUNDLE_ID;
    return ctx;
}

api::RequestContext AppInfo::DeviceContext() {
    engine::App* app = engine::App::Current();
    // Without an app the facts are default-constructed, but the version, bundle id and platform
    // are still filled in.
    return DeviceContext(app ? app->Device().Facts() : engine::DeviceFacts{});
}

}  // namespace quill
