#pragma once
// A TrueType font at one pixel size (SDL_ttf), rendering UTF-8 lines to
// white pictures that the drawing tints.
#include <memory>
#include <string>

#include "engine/math/Vec2.h"
#include "engine/render/PixelImage.h"

namespace engine {

class Font {
  public:
    // nullptr when the file cannot be opened.
    static std::shared_ptr<Font> Open(const std::string& path, int pixelSize);
    ~Font();

    int PixelSize() const { return _size; }
    int LineHeight() const;
    int Ascent() const;
    // Width and height of one line, in pixels.
    Vec2 Measure(const std::string& utf8) const;
    // One line in white; outline > 0 widens the strokes by that many pixels
    // (drawn beneath the text for outlined labels).
    PixelImage Render(const std::string& utf8, int outline = 0) const;

  private:
    struct Impl;
    Font(std::unique_ptr<Impl> impl, int size);
    std::unique_ptr<Impl> _impl;
    int _size;
};

}  // namespace engine
