/*
 * Simulates saving: counts successes, and leaves the count alone when told to fail.
 */
#include "engine/prefs/MemoryPreferenceStore.h"

namespace engine {

bool MemoryPreferenceStore::Save() {
    if (_saveFails) return false;
    ++_saveCount;
    return true;
}

}  // namespace engine
