#pragma once
// Key-value preferences (integers and texts), as the game's settings and
// markers use them. Implementations persist on Save(); reads see writes at once.
// A key holds one kind at a time: setting it replaces the other kind, and a read
// of the wrong kind returns the fallback, as for an absent key.
#include <optional>
#include <string>

namespace engine {

class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual std::string GetString(const std::string& key,
                                  const std::string& fallback = "") const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Writes to disk atomically; false (and the old file intact) on failure.
    virtual bool Save() = 0;
};

}  // namespace engine
