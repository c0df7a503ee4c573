/*
 * Reads and writes go through one ordered map whose values are either an int or a string. Reads
 * never insert a key, and writes report whether the contents really changed.
 */
#include "engine/prefs/PreferenceValues.h"

namespace engine {

int PreferenceValues::GetInt(const std::string& key, int fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

std::string PreferenceValues::GetString(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    if (it == _values.end()) return fallback;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : fallback;
}

bool PreferenceValues::SetInt(const std::string& key, int value) {
    auto it = _values.find(key);
    // Variants are equal only when kind and content both match, so storing 5 over the text "5"
    // counts as a change.
    if (it != _values.end() && it->second == Value(value)) return false;
    _values[key] = value;
    return true;
}

bool PreferenceValues::SetString(const std::string& key, const std::string& value) {
    auto it = _values.find(key);
    if (it != _values.end() && it->second == Value(value)) return false;
    _values[key] = value;
    return true;
}

bool PreferenceValues::Clear() {
    // Taken before clearing, since afterwards the table is empty either way.
    bool changed = !_values.empty();
    _values.clear();
    return changed;
}

}  // namespace engine
