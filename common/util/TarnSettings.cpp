/*
 * Holds one lazily loaded settings object and tells registered callbacks when a key setter changes
 * it. The accessors go through Instance, which reads the asset on first use; the setters share
 * Set, which compares, stores and then notifies. Changes stay in memory, and Reload replaces them
 * with the asset's content without calling the callbacks. The shared state has no lock, so callers
 * on several threads must order their calls themselves.
 */
#include "common/util/TarnSettings.h"

#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/util/AssetPaths.h"

namespace quill {
namespace {

struct State {
    bool loaded = false;
    // True once the asset was found and held a JSON object; NullableInstance returns nullptr
    // otherwise.
    bool packaged = false;
    TarnSettings settings;
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    int nextId = 1;
};

State& S() {
    static State state;
    return state;
}

void Load(State& s) {
    // Set before reading, so a missing or malformed asset is not tried again until Reload.
    s.loaded = true;
    s.packaged = false;
    s.settings = TarnSettings{};
    std::ifstream in(AssetPaths::SettingsFile(TarnSettings::SettingsAssetName));
    if (!in) return;
    // The false turns parse exceptions off; bad JSON comes back as a discarded value.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return;
    s.packaged = true;
    auto str = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    s.settings.rijndaelKey = str("rijndaelKey");
    s.settings.rijndaelIV = str("rijndaelIV");
    s.settings.xorKey = str("xorKey");
    s.settings.facebookGraphUrl = str("facebookGraphUrl");
    // The picture address adds its own slash, so "host//" is cut to "host".
    while (!s.settings.facebookGraphUrl.empty() && s.settings.facebookGraphUrl.back() == '/') {
        s.settings.facebookGraphUrl.pop_back();
    }
}

void Set(std::string TarnSettings::*member, const std::string& value) {
    TarnSettings& settings = TarnSettings::Instance();
    if (settings.*member == value) return;
    settings.*member = value;
    // A copy, so a callback may unregister itself.
    auto callbacks = S().callbacks;
    for (auto& [id, cb] : callbacks) {
        if (cb) cb();
    }
}

}  // namespace

TarnSettings& TarnSettings::Instance() {
    State& s = S();
    if (!s.loaded) Load(s);
    return s.settings;
}

TarnSettings* TarnSettings::NullableInstance() {
    State& s = S();
    if (!s.loaded) Load(s);
    return s.packaged ? &s.settings : nullptr;
}

void TarnSettings::Reload() {
    Load(S());
}

std::string TarnSettings::RijndaelKey() {
    return Instance().rijndaelKey;
}
void TarnSettings::SetRijndaelKey(const std::string& v) {
    Set(&TarnSettings::rijndaelKey, v);
}
std::string TarnSettings::RijndaelIV() {
    return Instance().rijndaelIV;
}
void TarnSettings::SetRijndaelIV(const std::string& v) {
    Set(&TarnSettings::rijndaelIV, v);
}
std::string TarnSettings::XorKey() {
    return Instance().xorKey;
}
void TarnSettings::SetXorKey(const std::string& v) {
    Set(&TarnSettings::xorKey, v);
}

int TarnSettings::RegisterChangeEventCallback(std::function<void()> callback) {
    State& s = S();
    // Ids only count up, so an old id cannot remove a later callback.
    int id = s.nextId++;
    s.callbacks.emplace_back(id, std::move(callback));
    return id;
}

void TarnSettings::UnregisterChangeEventCallback(int id) {
    auto& cbs = S().callbacks;
    std::erase_if(cbs, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace quill
