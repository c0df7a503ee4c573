// Font on stb_truetype: the browser build has no SDL_ttf. Metrics follow
// SDL_ttf's (em = pixel size, line skip from the font's own line gap) so text
// lays out as on the desktop.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log/Log.h"
#include "engine/resource/Font.h"

namespace engine {

// info keeps pointers into bytes, so the buffer must stay unchanged for as long as the font is
// used. scale turns font units into pixels; descent is negative, below the baseline.
struct Font::Impl {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float scale = 1;
    int ascent = 0, descent = 0, lineSkip = 0;
};

namespace {

// Decodes UTF-8 without validating it. The lead byte gives the top bits and the number of bytes to
// follow, each adding six bits: C3 A9 gives 3, then 3 * 64 + 41 = 233. A sequence cut off by the
// end of the string yields what was read so far.
std::vector<std::uint32_t> Codepoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        std::uint32_t cp = c;
        int extra = 0;
        if (c >= 0xF0) {
            cp = c & 7;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 15;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 31;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (s[i] & 0x3F);
        out.push_back(cp);
    }
    return out;
}

}  // namespace

Font::Font(std::unique_ptr<Impl> impl, int size) : _impl(std::move(impl)), _size(size) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::Open(const std::string& path, int pixelSize) {
    auto impl = std::make_unique<Impl>();
    std::ifstream in(path, std::ios::binary);
    impl->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A missing file reads as no bytes and must be caught before stb_truetype looks at the data.
    // Index 0 picks the first font of a collection.
    if (impl->bytes.empty() ||
        !stbtt_InitFont(&impl->info, impl->bytes.data(),
                        stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0))) {
        LogError("font ", path, " failed: unreadable");
        return nullptr;
    }
    const int px = std::max(1, pixelSize);
    impl->scale = stbtt_ScaleForMappingEmToPixels(&impl->info, static_cast<float>(px));
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &a, &d, &gap);
    // Ascent rounds up and descent down, both away from the baseline, so the box holds the full
    // height. At 16 px with 2048 units per em the scale is 1/128: ascent 1900 gives 15, descent
    // -500 gives -4, and with no line gap the line skip is 18.75, rounded up to 19.
    impl->ascent = static_cast<int>(std::ceil(a * impl->scale));
    impl->descent = static_cast<int>(std::floor(d * impl->scale));
    impl->lineSkip = static_cast<int>(std::ceil((a - d + gap) * impl->scale));
    return std::shared_ptr<Font>(new Font(std::move(impl), pixelSize));
}

int Font::LineHeight() const {
    return _impl->lineSkip;
}
int Font::Ascent() const {
    return _impl->ascent;
}

// Advances the pen exactly as Render does; the two must stay in step because Render sizes its
// picture from this result. Empty text has no width but keeps the full height.
Vec2 Font::Measure(const std::string& utf8) const {
    const float height = static_cast<float>(_impl->ascent - _impl->descent);
    if (utf8.empty()) return {0, height};
    float x = 0;
    std::uint32_t prev = 0;
    for (std::uint32_t cp : Codepoints(utf8)) {
        if (prev) x += _impl->scale * stbtt_GetCodepointKernAdvance(&_impl->info, prev, cp);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&_impl->info, cp, &advance, &bearing);
        x += advance * _impl->scale;
        prev = cp;
    }
    return {std::ceil(x), height};
}

PixelImage Font::Render(const std::string& utf8, int outline) const {
    if (utf8.empty()) return {};
    const Vec2 size = Measure(utf8);
    const int o = std::max(0, outline);
    // The outline needs o pixels on every side; one spare column is added to the width.
    const int w = static_cast<int>(size.x) + 2 * o + 1, h = static_cast<int>(size.y) + 2 * o;
    std::vector<std::uint8_t> cover(static_cast<std::size_t>(w) * h, 0);
    float x = static_cast<float>(o);
    std::uint32_t prev = 0;
    for (std::uint32_t cp : Codepoints(utf8)) {
        if (prev) x += _impl->scale * stbtt_GetCodepointKernAdvance(&_impl->info, prev, cp);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&_impl->info, cp, &advance, &bearing);
        // The pen's fraction goes into the glyph's rasterising and its whole part into the
        // position: at x = 12.4 the glyph is drawn shifted by 0.4 and placed from column 12.
        const float shift = x - std::floor(x);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBoxSubpixel(&_impl->info, cp, _impl->scale, _impl->scale, shift, 0,
                                            &x0, &y0, &x1, &y1);
        const int gw = x1 - x0, gh = y1 - y0;
        // A space has no bitmap, but its advance below still moves the pen.
        if (gw > 0 && gh > 0) {
            std::vector<std::uint8_t> glyph(static_cast<std::size_t>(gw) * gh);
            stbtt_MakeCodepointBitmapSubpixel(&_impl->info, glyph.data(), gw, gh, gw, _impl->scale,
                                              _impl->scale, shift, 0, cp);
            // y0 counts from the baseline and is negative above it: with o = 2, ascent 15 and y0 =
            // -11 the glyph starts in row 6.
            const int ox = static_cast<int>(std::floor(x)) + x0, oy = o + _impl->ascent + y0;
            for (int gy = 0; gy < gh; ++gy) {
                const int py = oy + gy;
                if (py < 0 || py >= h) continue;
                for (int gx = 0; gx < gw; ++gx) {
                    const int pxx = ox + gx;
                    // Glyphs may reach past their advance, such as a first letter with a negative
                    // bearing; what falls outside the picture is cut off.
                    if (pxx < 0 || pxx >= w) continue;
                    std::uint8_t& c = cover[static_cast<std::size_t>(py) * w + pxx];
                    // Neighbouring glyphs can overlap, so coverage adds up and stops at 255; 200 +
                    // 100 would otherwise wrap to 44.
                    c = static_cast<std::uint8_t>(std::min(255, c + glyph[gy * gw + gx]));
                }
            }
        }
        x += advance * _impl->scale;
        prev = cp;
    }
    if (o > 0) {
        // Widened strokes: the largest coverage within the outline's radius.
        std::vector<std::uint8_t> grown(cover.size(), 0);
        // Results go to a second buffer, since widening in place would read pixels already
        // widened. The work per pixel grows with the square of the outline.
        for (int y = 0; y < h; ++y)
            for (int xx = 0; xx < w; ++xx) {
                std::uint8_t best = 0;
                for (int dy = -o; dy <= o; ++dy)
                    for (int dx = -o; dx <= o; ++dx) {
                        // The added o rounds the disc out a little: for o = 2 the limit is 6, so
                        // offset (2, 1) with 5 counts and (2, 2) with 8 does not.
                        if (dx * dx + dy * dy > o * o + o) continue;
                        const int sx = xx + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                        best = std::max(best, cover[static_cast<std::size_t>(sy) * w + sx]);
                    }
                grown[static_cast<std::size_t>(y) * w + xx] = best;
            }
        cover.swap(grown);
    }
    PixelImage img(w, h);
    for (std::size_t i = 0; i < cover.size(); ++i) {
        // Colour is white even where nothing is drawn; the shape is in alpha alone.
        img.rgba[i * 4 + 0] = img.rgba[i * 4 + 1] = img.rgba[i * 4 + 2] = 255;
        img.rgba[i * 4 + 3] = cover[i];
    }
    return img;
}

}  // namespace engine
