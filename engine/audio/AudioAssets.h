#pragma once
// Where the clips of an AudioDevice live: <assets root>/sound/<name>.ogg, or
// .wav when there is no .ogg.
#include <string>
#include <vector>

namespace engine {

class AudioAssets {
  public:
    explicit AudioAssets(std::string assetsRoot) : _root(std::move(assetsRoot)) {}

    // A clip name is a relative path of plain segments: no "..", no leading
    // "/", no backslash, no empty segment.
    static bool ValidName(const std::string& name);
    // File of the clip, empty when the name is invalid or no file exists.
    std::string PathOf(const std::string& name) const;
    // Clip names ("folder/stem") of the .ogg and .wav files directly in the
    // folder, sorted and without duplicates.
    std::vector<std::string> NamesIn(const std::string& folder) const;
    const std::string& Root() const { return _root; }

  private:
    std::string _root;
};

}  // namespace engine
