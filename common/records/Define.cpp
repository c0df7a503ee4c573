/*
 * Loads the product settings from a JSON asset and hands them out as copies. The settings getters
 * go through WithSettings, which takes the lock, loads on first use and runs a small function on
 * the shared gSettings. The rate and like addresses are joined with the server URL at each call,
 * so they follow SetServerUrl. Missing or unreadable settings show up as empty strings, not as
 * errors.
 */
#include "common/records/Define.h"

#include <fstream>
#include <map>
#include <mutex>
#include <string_view>

#include "common/records/JsonRecord.h"
#include "common/util/AssetPaths.h"

namespace quill {
namespace {

struct DefineSettings {
    std::string serverUrl;
    std::string supportEmail;
    std::string reviewUrl;
    std::string likePageUrl;
    std::string likePageAppLink;
    std::string applovinSdkKey;
    std::string applovinRewardKey;
    std::string apsAppId;
    std::string apsRewardId;
    std::string shareImage;
    std::string leaderBoardLevel;
    std::map<int, std::string> achievementPlayTheme;
    std::map<int, std::string> achievementUnlockTheme;
};

// Turns an object such as {"10010": "abc"} into 10010 -> "abc". Anything but an object gives an
// empty table, and values that are not strings are dropped.
std::map<int, std::string> ReadIdTable(const Json& j) {
    std::map<int, std::string> table;
    if (!j.is_object()) return table;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_string()) continue;
        try {
            table[std::stoi(it.key())] = it->get<std::string>();
        } catch (const std::exception&) {
            // not a room id: skipped
        }
    }
    return table;
}

// Drops every slash at the end, so that OnServer can append "/rate" without doubling it.
std::string StripTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

DefineSettings Load() {
    DefineSettings s;
    std::ifstream in(AssetPaths::SettingsFile(Define::SETTINGS_NAME));
    if (!in) return s;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto j = ParseJson(text);
    if (!j || !j->is_object()) return s;
    // A key that is absent or not a string reads as empty, so one bad entry leaves the others
    // intact.
    auto str = [&](const char* key) {
        auto it = j->find(key);
        return it != j->end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    s.serverUrl = StripTrailingSlash(str("serverUrl"));
    s.supportEmail = str("supportEmail");
    s.reviewUrl = str("reviewUrl");
    s.likePageUrl = str("likePageUrl");
    s.likePageAppLink = str("likePageAppLink");
    s.applovinSdkKey = str("applovinSdkKey");
    s.applovinRewardKey = str("applovinRewardKey");
    s.apsAppId = str("apsAppId");
    s.apsRewardId = str("apsRewardId");
    s.shareImage = str("shareImage");
    s.leaderBoardLevel = str("leaderBoardLevel");
    if (auto it = j->find("achievementPlayTheme"); it != j->end()) {
        s.achievementPlayTheme = ReadIdTable(*it);
    }
    if (auto it = j->find("achievementUnlockTheme"); it != j->end()) {
        s.achievementUnlockTheme = ReadIdTable(*it);
    }
    return s;
}

std::mutex gLock;
bool gLoaded = false;
DefineSettings gSettings;

// Runs f under the lock and returns its result by value, so callers hold copies once the lock is
// released. The mutex is not recursive: f must work on the settings passed to it and not call
// Define's settings functions, which would lock again.
template <typename F>
auto WithSettings(F f) {
    std::lock_guard lock(gLock);
    if (!gLoaded) {
        gSettings = Load();
        // Set even when Load found no file, so the empty defaults stay until ReloadSettings.
        gLoaded = true;
    }
    return f(gSettings);
}

// "{server}/rate" -> "<server url>/rate"; any other address as written.
std::string OnServer(const DefineSettings& s, const std::string& address) {
    const std::string_view mark = Define::SERVER_PLACEHOLDER;
    // An address shorter than the mark compares unequal without throwing, so an empty one comes
    // back empty.
    if (address.compare(0, mark.size(), mark) != 0) return address;
    return s.serverUrl + address.substr(mark.size());
}

std::string Lookup(const std::map<int, std::string>& table, int id) {
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

}  // namespace

std::string Define::ServerUrl() {
    return WithSettings([](DefineSettings& s) { return s.serverUrl; });
}
// WithSettings loads first, so a later first read cannot overwrite this URL with the file's;
// ReloadSettings does replace it.
void Define::SetServerUrl(const std::string& url) {
    WithSettings([&](DefineSettings& s) {
        s.serverUrl = StripTrailingSlash(url);
        return 0;
    });
}
std::string Define::SupportEmail() {
    return WithSettings([](DefineSettings& s) { return s.supportEmail; });
}
std::string Define::ReviewUrl() {
    return WithSettings([](DefineSettings& s) { return OnServer(s, s.reviewUrl); });
}
std::string Define::LikePageUrl() {
    return WithSettings([](DefineSettings& s) { return OnServer(s, s.likePageUrl); });
}
std::string Define::LikePageAppLink() {
    return WithSettings([](DefineSettings& s) { return OnServer(s, s.likePageAppLink); });
}
std::string Define::ApplovinSdkKey() {
    return WithSettings([](DefineSettings& s) { return s.applovinSdkKey; });
}
std::string Define::ApplovinRewardKey() {
    return WithSettings([](DefineSettings& s) { return s.applovinRewardKey; });
}
std::string Define::ApsAppId() {
    return WithSettings([](DefineSettings& s) { return s.apsAppId; });
}
std::string Define::ApsRewardId() {
    return WithSettings([](DefineSettings& s) { return s.apsRewardId; });
}
std::string Define::ShareImage() {
    return WithSettings([](DefineSettings& s) { return s.shareImage; });
}
std::string Define::LEADER_BOARD_LEVEL() {
    return WithSettings([](DefineSettings& s) { return s.leaderBoardLevel; });
}
std::string Define::ACHIEVEMENT_PLAY_THEME(int themeId) {
    return WithSettings([&](DefineSettings& s) { return Lookup(s.achievementPlayTheme, themeId); });
}
std::string Define::ACHIEVEMENT_UNLOCK_THEME(int themeId) {
    return WithSettings(
        [&](DefineSettings& s) { return Lookup(s.achievementUnlockTheme, themeId); });
}

std::string Define::numFormat(long long value) {
    return std::to_string(value);
}

// Takes the lock itself, because WithSettings would skip the load once gLoaded is set.
void Define::ReloadSettings() {
    std::lock_guard lock(gLock);
    gSettings = Load();
    gLoaded = true;
}

}  // namespace quill
