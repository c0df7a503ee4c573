#pragma once
// Preferences kept in one file in the data folder. The whole file is read when
// the store is made and rewritten atomically by Save(), so a crash mid-save
// leaves the previous file. A file that cannot be read back (corrupt,
// truncated, unreadable) is logged, moved aside as "<file>.bad" (then .bad.1,
// .bad.2 …, never overwriting an earlier one) and the store starts empty.
//
// Main thread only. Unsaved changes are saved by the destructor. Save() costs
// nothing without changes, so the App calls it at the end of every frame and
// a change survives the app being killed a frame later.
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/PreferenceValues.h"

namespace engine {

class FilePreferenceStore : public PreferenceStore {
  public:
    static constexpr const char* FILE_NAME = "prefs.txt";

    enum class LoadState {
        Fresh,    // no file yet
        Loaded,   // file read intact
        Corrupt,  // file unusable; kept aside, store started empty
    };

    // path: the preference file, normally DataFolder::Join(folder, FILE_NAME).
    explicit FilePreferenceStore(std::string path);
    ~FilePreferenceStore() override;
    FilePreferenceStore(const FilePreferenceStore&) = delete;
    FilePreferenceStore& operator=(const FilePreferenceStore&) = delete;

    LoadState State() const { return _state; }
    // Why the file was unusable, and where it was moved (empty when it could
    // not be moved).
    const std::string& LoadError() const { return _loadError; }
    const std::string& KeptAsidePath() const { return _keptAside; }
    const std::string& Path() const { return _path; }
    // True when there are changes Save() has not written yet.
    bool Dirty() const { return _dirty; }

    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    // Writes only when Dirty() or no file was written or read yet. False
    // (old file intact, still dirty) on failure; a run of failures is logged
    // once, and the save that ends it too. An fsync'd write takes a few milliseconds.
    bool Save() override;

  private:
    void Load();
    void KeepAside(const std::string& why);

    std::string _path;
    PreferenceValues _values;
    LoadState _state = LoadState::Fresh;
    std::string _loadError;
    std::string _keptAside;
    bool _failing = false;  // the last save failed (already logged)
    bool _dirty = false;
    bool _fileWritten = false;
};

}  // namespace engine
