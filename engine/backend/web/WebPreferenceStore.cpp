/*
 * Loads the whole preference set from one storage entry at construction and writes it back as a
 * whole in Save. Between the two, reads and changes touch only the values in memory, and changes
 * mark them dirty. The destructor saves what is still dirty.
 */
#include "engine/backend/web/WebPreferenceStore.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/prefs/PreferenceFileFormat.h"

namespace engine {
namespace {

// -1: no entry (or no storage); otherwise the text is copied to *out.
EM_JS(char*, quill_storage_get, (const char* key), {
    var v = null;
    try {
        v = localStorage.getItem(UTF8ToString(key));
    } catch (e) {
    }
    if (v == null) return 0;
    var size = lengthBytesUTF8(v) + 1;
    var ptr = _malloc(size);
    stringToUTF8(v, ptr, size);
    return ptr;
});

EM_JS(int, quill_storage_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;  // full, or storage refused (private windows)
    }
});

}  // namespace

WebPreferenceStore::WebPreferenceStore(std::string key) : _key(std::move(key)) {
    char* raw = quill_storage_get(_key.c_str());
    if (!raw) return;
    std::string text(raw);
    std::free(raw);
    std::string error;
    if (PreferenceFileFormat::Decode(text, _values, error)) {
        _written = true;
        return;
    }
    // A failed decode may have filled in some values; the store must not start with half a set.
    _values.Clear();
    const std::string aside = _key + ".bad";
    quill_storage_set(aside.c_str(), text.c_str());
    LogError("Preferences in the browser's storage unusable (", error, "); kept as ", aside,
             ", starting empty");
}

WebPreferenceStore::~WebPreferenceStore() {
    // The qualified name makes it plain that no override in a derived class can run here.
    if (_dirty) WebPreferenceStore::Save();
}

bool WebPreferenceStore::Save() {
    // A store that was never written is saved even without changes, so its entry comes to exist.
    if (!_dirty && _written) return true;
    if (!quill_storage_set(_key.c_str(), PreferenceFileFormat::Encode(_values).c_str())) {
        // Logs only the first of a run of failures; a success rearms it.
        if (!_failing) LogError("Could not save preferences: the browser's storage refused them");
        _failing = true;
        return false;
    }
    _failing = false;
    _dirty = false;
    _written = true;
    return true;
}

}  // namespace engine
