#pragma once
// Pictures and fonts by name from the assets folder, each loaded once and
// shared. Names are paths below the assets root without extension
// ("art/round/ball"); a picture is looked for as .svg, then .png.
//
// Without pixels (headless runs that never draw) only sizes are read, which
// is cheap; pictures still report their native size.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/resource/Font.h"
#include "engine/resource/Picture.h"

namespace engine {

inline constexpr const char* DEFAULT_FONT = "DejaVuSans";
inline constexpr const char* BOLD_FONT = "DejaVuSans-Bold";

class Resources {
  public:
    // rasterScale: pixels per layout unit at which pictures are rasterised.
    Resources(std::string root, bool pixels, float rasterScale = 1);

    // QUILL_ASSETS if set, else <directory of the program>/../assets.
    static std::string FindRoot(const char* argv0);

    const std::string& Root() const { return _root; }
    bool DecodesPixels() const { return _pixels; }
    float RasterScale() const { return _scale; }
    // Pictures loaded later use the new scale; loaded ones keep theirs.
    void SetRasterScale(float scale) { _scale = scale; }

    // nullptr (logged once) when there is no such picture.
    std::shared_ptr<Picture> GetPicture(const std::string& name);
    // A PNG file anywhere (a downloaded picture), decoded, never kept here;
    // nullptr when it cannot be read or decoded.
    static std::shared_ptr<Picture> LoadPngFile(const std::string& path);
    // Registers a picture made in code under a name.
    void AddPicture(const std::string& name, std::shared_ptr<Picture> picture);
    // A font by file name in fonts/ and pixel size; nullptr when missing.
    std::shared_ptr<Font> GetFont(const std::string& name, int pixelSize);

    // Full path of a file below the root, and whether a relative name is safe
    // (no absolute paths, no "..").
    std::string PathOf(const std::string& relative) const;
    static bool SafeName(const std::string& relative);
    bool ReadText(const std::string& relative, std::string& out) const;

    // Drops pictures and fonts nobody else holds.
    void UnloadUnused();
    std::size_t LoadedPictures() const { return _pictures.size(); }

  private:
    std::shared_ptr<Picture> Load(const std::string& name);

    std::string _root;
    bool _pixels;
    float _scale;
    std::unordered_map<std::string, std::shared_ptr<Picture>> _pictures;
    std::map<std::pair<std::string, int>, std::shared_ptr<Font>> _fonts;
    std::unordered_map<std::string, bool> _missing;
};

}  // namespace engine
