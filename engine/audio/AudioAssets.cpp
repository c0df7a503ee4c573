/*
 * Maps clip names to files under the sound folder and lists a folder's files back as clip names.
 * Both directions check the name first, so a rejected one never reaches the file system, and
 * failures come back as empty results.
 */
#include "engine/audio/AudioAssets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

bool AudioAssets::ValidName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // Walks the segments between slashes. For "a/b" start goes 0, 2, 4 and the loop ends, as 4
    // exceeds the size of 3.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string segment = name.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string AudioAssets::PathOf(const std::string& name) const {
    if (!ValidName(name)) return "";
    std::error_code ignored;
    for (const char* extension : {".ogg", ".wav"}) {
        // The extension is appended, not substituted, so a dot inside a clip name survives.
        fs::path path = fs::path(_root) / "sound" / (name + extension);
        if (fs::is_regular_file(path, ignored)) return path.string();
    }
    return "";
}

std::vector<std::string> AudioAssets::NamesIn(const std::string& folder) const {
    std::vector<std::string> names;
    if (!ValidName(folder)) return names;
    std::error_code error;
    // The error_code overloads keep a missing folder from throwing; the loop then ends with an
    // empty list.
    for (fs::directory_iterator it(fs::path(_root) / "sound" / folder, error), end;
         !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (path.extension() != ".ogg" && path.extension() != ".wav") continue;
        if (!it->is_regular_file(error)) continue;
        names.push_back(folder + "/" + path.stem().string());
    }
    // unique drops only adjacent equals, so sorting must come first. Daub.ogg beside Daub.wav
    // yields one name.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace engine
