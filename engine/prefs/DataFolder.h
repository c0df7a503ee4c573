#pragma once
// The app's persistent data folder: preferences, device id, log file and the
// picture cache live here.
//
// Chosen in this order: the --data-dir the player gave; $XDG_DATA_HOME/quillmoor
// when XDG_DATA_HOME is an absolute path; ~/.local/share/quillmoor.
#include <functional>
#include <string>

namespace engine {

class DataFolder {
  public:
    using EnvLookup = std::function<const char*(const char*)>;

    // Resolves the folder without touching the disk. getenv is replaceable
    // for tests; empty result only when no home folder can be found at all.
    static std::string Resolve(const std::string& dataDirOption, const EnvLookup& getenv = nullptr);
    // Creates the folder and its parents (owner-only for the new ones). True
    // when it exists as a folder afterwards; otherwise error says why.
    static bool Ensure(const std::string& path, std::string& error);
    // Path of a file inside the folder.
    static std::string Join(const std::string& folder, const std::string& name);
};

}  // namespace engine
