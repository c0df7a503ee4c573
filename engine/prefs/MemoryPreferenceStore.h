#pragma once
// Preferences that live in memory only, for tests and tools. Save() can be
// told to fail, to exercise callers' failure paths.
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/PreferenceValues.h"

namespace engine {

class MemoryPreferenceStore : public PreferenceStore {
  public:
    bool HasKey(const std::string& key) const override { return _values.Has(key); }
    int GetInt(const std::string& key, int fallback = 0) const override {
        return _values.GetInt(key, fallback);
    }
    std::string GetString(const std::string& key, const std::string& fallback = "") const override {
        return _values.GetString(key, fallback);
    }
    void SetInt(const std::string& key, int value) override { _values.SetInt(key, value); }
    void SetString(const std::string& key, const std::string& value) override {
        _values.SetString(key, value);
    }
    void DeleteKey(const std::string& key) override { _values.Erase(key); }
    void DeleteAll() override { _values.Clear(); }
    bool Save() override;

    void SetSaveFails(bool fails) { _saveFails = fails; }
    // Successful saves so far.
    int SaveCount() const { return _saveCount; }
    const PreferenceValues& Values() const { return _values; }

  private:
    PreferenceValues _values;
    bool _saveFails = false;
    int _saveCount = 0;
};

}  // namespace engine
