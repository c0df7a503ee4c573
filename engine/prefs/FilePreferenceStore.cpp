/*
 * Holds the preferences in memory and mirrors them to one file. The constructor loads and decodes
 * the file or moves an unusable one aside; setters change only memory and mark it dirty; Save
 * encodes everything and replaces the file. The dirty and written flags together decide whether
 * Save touches the disk.
 */
#include "engine/prefs/FilePreferenceStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "engine/log/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/PreferenceFileFormat.h"

namespace engine {
namespace {

// lstat does not follow links, so even a dangling link counts as a taken name.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

FilePreferenceStore::FilePreferenceStore(std::string path) : _path(std::move(path)) {
    Load();
}

FilePreferenceStore::~FilePreferenceStore() {
    // The qualified name states that this class's Save runs, as virtual calls in a destructor do
    // not reach a derived class. An unchanged store writes nothing here.
    if (_dirty) FilePreferenceStore::Save();
}

void FilePreferenceStore::Load() {
    std::string bytes, error;
    switch (AtomicFile::Read(_path, bytes, error)) {
        case AtomicFile::ReadResult::Missing:
            // _fileWritten stays false, so the first Save creates the file even when nothing was
            // set.
            _state = LoadState::Fresh;
            return;
        case AtomicFile::ReadResult::Failed:
            KeepAside(error);
            return;
        case AtomicFile::ReadResult::Ok:
            break;
    }
    if (!PreferenceFileFormat::Decode(bytes, _values, error)) {
        KeepAside(error);
        return;
    }
    _state = LoadState::Loaded;
    _fileWritten = true;
}

void FilePreferenceStore::KeepAside(const std::string& why) {
    _state = LoadState::Corrupt;
    _loadError = why;
    _values.Clear();
    // Keep the unusable file for a look later instead of overwriting it on the
    // next save; each bad file gets its own name.
    std::string target = _path + ".bad";
    // Tries ".bad", then ".bad.1" up to ".bad.999". If all are taken, the check below fails and
    // nothing is moved, since rename would replace an existing target.
    for (int n = 1; Exists(target) && n < 1000; ++n) target = _path + ".bad." + std::to_string(n);
    if (!Exists(target) && std::rename(_path.c_str(), target.c_str()) == 0) {
        _keptAside = target;
        LogError("Preferences in ", _path, " unusable (", why, "); kept as ", target,
                 ", starting empty");
    } else {
        LogError("Preferences in ", _path, " unusable (", why,
                 ") and could not be moved aside; starting empty");
    }
}

bool FilePreferenceStore::HasKey(const std::string& key) const {
    return _values.Has(key);
}

int FilePreferenceStore::GetInt(const std::string& key, int fallback) const {
    return _values.GetInt(key, fallback);
}

std::string FilePreferenceStore::GetString(const std::string& key,
                                           const std::string& fallback) const {
    return _values.GetString(key, fallback);
}

void FilePreferenceStore::SetInt(const std::string& key, int value) {
    // The |= keeps earlier unsaved changes marked when this call reports no change of its own; the
    // other setters do the same.
    _dirty |= _values.SetInt(key, value);
}

void FilePreferenceStore::SetString(const std::string& key, const std::string& value) {
    _dirty |= _values.SetString(key, value);
}

void FilePreferenceStore::DeleteKey(const std::string& key) {
    _dirty |= _values.Erase(key);
}

void FilePreferenceStore::DeleteAll() {
    _dirty |= _values.Clear();
}

bool FilePreferenceStore::Save() {
    if (!_dirty && _fileWritten) return true;
    std::string error;
    if (!AtomicFile::Write(_path, PreferenceFileFormat::Encode(_values), error)) {
        // Saves are retried while the disk stays full: one line for the run.
        if (!_failing) LogError("Could not save preferences: ", error);
        // _dirty is left as it was, so unsaved changes are tried again on the next call.
        _failing = true;
        return false;
    }
    if (_failing) LogInfo("Preferences saved again to ", _path);
    _failing = false;
    _dirty = false;
    _fileWritten = true;
    return true;
}

}  // namespace engine
