#pragma once
// Reads a saved screenshot back and checks it is a drawn screen: the size the
// game renders at, many colours rather than one fill, and (where a test knows
// its layout) the colour that rules a region.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

namespace quilltest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Region {
    int x, y, w, h;  // in pixels of the saved picture
};

class Screenshot {
  public:
    explicit Screenshot(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return;
        _surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Screenshot() {
        if (_surface) SDL_FreeSurface(_surface);
    }
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    bool Loaded() const { return _surface != nullptr; }
    int Width() const { return _surface ? _surface->w : 0; }
    int Height() const { return _surface ? _surface->h : 0; }

    Rgb At(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(_surface->pixels) + y * _surface->pitch;
        const std::uint8_t* p = row + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Distinct colours on a 16-pixel grid, each channel cut to 5 bits.
    std::size_t Colours(int step = 16) const {
        std::set<std::uint32_t> seen;
        for (int y = 0; y < Height(); y += step)
            for (int x = 0; x < Width(); x += step) {
                Rgb c = At(x, y);
                seen.insert(
                    static_cast<std::uint32_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)));
            }
        return seen.size();
    }
    // The mean colour of a region.
    Rgb Mean(Region r) const {
        long sr = 0, sg = 0, sb = 0, n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x, ++n) {
                Rgb c = At(x, y);
                sr += c.r;
                sg += c.g;
                sb += c.b;
            }
        if (n == 0) return {};
        return {static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n)};
    }

  private:
    SDL_Surface* _surface = nullptr;
};

enum class Hue { Red, Green, Blue };

// A region whose mean colour leans clearly towards one channel: a green
// button, a red ribbon, a purple (blue-leaning) panel.
struct Expect {
    const char* what;
    Region region;
    Hue hue;
};

inline bool Leans(Rgb c, Hue hue) {
    constexpr int MARGIN = 25;
    switch (hue) {
        case Hue::Red:
            return c.r > c.g + MARGIN && c.r > c.b + MARGIN;
        case Hue::Green:
            return c.g > c.r + MARGIN && c.g > c.b + MARGIN;
        case Hue::Blue:
            return c.b > c.r + MARGIN && c.b > c.g + MARGIN;
    }
    return false;
}

// The saved file is a full-size picture with a real scene on it, and each
// named region shows the colour it should.
inline void ExpectDrawnScreen(const std::string& path, std::initializer_list<Expect> regions = {},
                              int width = 1136, int height = 640) {
    Screenshot shot(path);
    ASSERT_TRUE(shot.Loaded()) << path << ": " << IMG_GetError();
    ASSERT_EQ(shot.Width(), width) << path;
    ASSERT_EQ(shot.Height(), height) << path;
    // A blank, a single fill or a two-tone placeholder has a handful of colours.
    EXPECT_GT(shot.Colours(), 40u) << path << " looks blank";
    for (const Expect& e : regions) {
        Rgb mean = shot.Mean(e.region);
        EXPECT_TRUE(Leans(mean, e.hue))
            << path << ": " << e.what << " is " << mean.r << "," << mean.g << "," << mean.b;
    }
}

}  // namespace quilltest
