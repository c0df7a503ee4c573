#pragma once
// Preferences in the browser's localStorage: the whole set as one entry in
// the desktop's file format, so a save replaces all of it at once or nothing
// (setItem is atomic). An entry that does not read back intact is kept aside
// under "<key>.bad" and the store starts empty, as the file store does.
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/PreferenceValues.h"

namespace engine {

class WebPreferenceStore : public PreferenceStore {
  public:
    static constexpr const char* KEY = "quillmoor.prefs";

    explicit WebPreferenceStore(std::string key = KEY);
    ~WebPreferenceStore() override;

    bool HasKey(const std::string& key) const override { return _values.Has(key); }
    int GetInt(const std::string& key, int fallback = 0) const override {
        return _values.GetInt(key, fallback);
    }
    std::string GetString(const std::string& key, const std::string& fallback = "") const override {
        return _values.GetString(key, fallback);
    }
    void SetInt(const std::string& key, int value) override {
        _dirty |= _values.SetInt(key, value);
    }
    void SetString(const std::string& key, const std::string& value) override {
        _dirty |= _values.SetString(key, value);
    }
    void DeleteKey(const std::string& key) override { _dirty |= _values.Erase(key); }
    void DeleteAll() override { _dirty |= _values.Clear(); }
    bool Save() override;

  private:
    std::string _key;
    PreferenceValues _values;
    bool _dirty = false;
    bool _written = false;
    bool _failing = false;
};

}  // namespace engine
