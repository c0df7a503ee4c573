/*
 * Picks the data folder's path, creates it and builds file paths inside it. Resolve only computes
 * a path and returns an empty one when it finds no home; Ensure turns that empty path into an
 * error message, so its result must be checked before files are opened there.
 */
#include "engine/prefs/DataFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

std::string DataFolder::Resolve(const std::string& dataDirOption, const EnvLookup& getenv) {
    if (!dataDirOption.empty()) return dataDirOption;
    auto env = [&](const char* name) -> std::string {
        const char* value = getenv ? getenv(name) : std::getenv(name);
        return value ? value : "";
    };
    // Relative XDG paths are invalid by the base-directory rules and ignored.
    std::string xdg = env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return Join(xdg, "quillmoor");

    std::string home = env("HOME");
    // The user database is asked only with the real environment, so a replaced getenv fully
    // decides the result.
    if (home.empty() && !getenv) {
        if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
    }
    if (home.empty()) return "";
    return Join(home, ".local/share/quillmoor");
}

bool DataFolder::Ensure(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no data folder could be found (HOME is not set)";
        return false;
    }
    std::size_t pos = 0;
    // Creates one level per round, parents first: "/a/b" makes "/a", then "/a/b" once no further
    // slash is found.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string part = path.substr(0, pos);
        if (part.empty()) continue;
        // An existing level is fine here, even if it is a plain file; the stat below checks the
        // final path.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

std::string DataFolder::Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace engine
