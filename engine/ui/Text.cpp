/*
 * Rasterises a label into a texture and draws it inside the node's box. The setters only mark it
 * dirty; DrawGraphic and PreferredSize call Rebuild when the cache is stale for them, and Rebuild
 * parses the runs, breaks them into lines and paints the glyphs. Layout happens in pixels at a
 * given scale, and the size is also stored in units for measuring and drawing. Whoever calls
 * Rebuild must then record the scale and width it used and clear _dirty.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/node/Node.h"
#include "engine/render/RenderContext.h"
#include "engine/resource/Resources.h"

namespace engine {

void Text::SetText(std::string text) {
    // Setting the same text again keeps the cached texture, so repeated calls cost only a
    // comparison.
    if (text == _text) return;
    _text = std::move(text);
    _dirty = true;
}
void Text::SetFontSize(float size) {
    if (size == _size) return;
    _size = size;
    _dirty = true;
}
void Text::SetFont(std::string fontName) {
    _font = std::move(fontName);
    _dirty = true;
}
void Text::SetWrap(bool wrap) {
    _wrap = wrap;
    _dirty = true;
}
void Text::SetRichText(bool rich) {
    _rich = rich;
    _dirty = true;
}

namespace {

struct Piece {
    std::shared_ptr<Font> font;
    std::string text;
    Vec2 size;  // pixels
};

// Ascent and descent are tracked apart because pieces of different sizes share one baseline.
struct Line {
    std::vector<Piece> pieces;
    float width = 0, ascent = 0, descent = 0;
};

}  // namespace

// Clears the old result first, so a false return (no resources, empty text, a scale of zero or
// less, or a missing font) leaves a zero size and no texture. True means the size is valid, even
// if no pixels were made.
bool Text::Rebuild(float ppu, Renderer* renderer) {
    ++_rasterisations;
    Resources* res = AppResources();
    _pixels = {};
    _texture.reset();
    _unitsSize = {0, 0};
    if (!res || _text.empty() || ppu <= 0) return false;
    float maxWidthPx = _wrap ? GetNode().Size().x * ppu : 1e9f;
    std::vector<Line> lines(1);
    auto fontFor = [&](float units) {
        // Fonts are requested in whole pixels: 20 units at 1.19 pixels per unit is 23.8, so 24.
        // The minimum is 1.
        return res->GetFont(_font, std::max(1, static_cast<int>(std::lround(units * ppu))));
    };
    for (const TextRun& run : ParseRichText(_text, _size, _rich)) {
        auto font = fontFor(run.size);
        if (!font) return false;
        // Words keep their trailing space so widths add up.
        std::vector<std::string> words;
        if (_wrap) {
            std::size_t start = 0;
            while (start < run.text.size()) {
                std::size_t sp = run.text.find(' ', start);
                // The cut falls after the space, so "a bc" becomes "a " and "bc".
                std::size_t end = sp == std::string::npos ? run.text.size() : sp + 1;
                words.push_back(run.text.substr(start, end - start));
                start = end;
            }
        } else if (!run.text.empty()) {
            words.push_back(run.text);
        }
        for (auto& w : words) {
            Vec2 sz = font->Measure(w);
            Line& line = lines.back();
            // The width check lets a word wider than the limit stay on an empty line instead of
            // leaving a blank one above it. Adding a line can move the vector's storage, so the
            // line is fetched again below rather than reused.
            if (_wrap && line.width > 0 && line.width + sz.x > maxWidthPx) lines.emplace_back();
            Line& l = lines.back();
            // Glue to the previous piece when it has the same font, so kerning holds.
            if (!l.pieces.empty() && l.pieces.back().font == font) {
                l.pieces.back().text += w;
                l.pieces.back().size = font->Measure(l.pieces.back().text);
            } else {
                l.pieces.push_back({font, w, sz});
            }
            // Summed afresh, because the last piece may have been remeasured as a whole rather
            // than extended by sz.
            l.width = 0;
            for (auto& p : l.pieces) l.width += p.size.x;
            l.ascent = std::max(l.ascent, static_cast<float>(font->Ascent()));
            l.descent =
                std::max(l.descent, static_cast<float>(font->LineHeight() - font->Ascent()));
        }
        if (run.lineBreak) {
            // A blank line has no pieces to give it height, so it takes the font's metrics;
            // otherwise it would collapse to nothing.
            if (lines.back().pieces.empty()) {
                lines.back().ascent = static_cast<float>(font->Ascent());
                lines.back().descent = static_cast<float>(font->LineHeight() - font->Ascent());
            }
            lines.emplace_back();
        }
    }
    float width = 0, height = 0;
    for (auto& l : lines) {
        width = std::max(width, l.width);
        height += l.ascent + l.descent;
    }
    int W = static_cast<int>(std::ceil(width)), H = static_cast<int>(std::ceil(height));
    // Stored before the early returns below, so measuring works even when pixels are not decoded.
    _unitsSize = {width / ppu, height / ppu};
    if (W <= 0 || H <= 0) return true;
    if (!res->DecodesPixels()) return true;  // sizes only
    _pixels = PixelImage(W, H);
    float y = 0;
    int hAlign = static_cast<int>(_align) % 3;
    for (auto& l : lines) {
        float x = hAlign == 0 ? 0 : hAlign == 1 ? (width - l.width) / 2 : width - l.width;
        for (auto& p : l.pieces) {
            PixelImage glyphs = p.font->Render(p.text);
            // Lines up the baselines: in a line with ascent 30, a piece with ascent 20 starts 10
            // pixels lower.
            int top = static_cast<int>(std::lround(y + l.ascent - p.font->Ascent()));
            int left = static_cast<int>(std::lround(x));
            for (int gy = 0; gy < glyphs.height; ++gy) {
                int ty = top + gy;
                // Rounding can push a glyph's edge outside the image, so such rows and columns are
                // skipped.
                if (ty < 0 || ty >= H) continue;
                for (int gx = 0; gx < glyphs.width; ++gx) {
                    int tx = left + gx;
                    if (tx < 0 || tx >= W) continue;
                    std::uint8_t* d = _pixels.At(tx, ty);
                    const std::uint8_t* s = glyphs.At(gx, gy);
                    // The shape lives in alpha alone and the colour stays white, leaving the tint
                    // to the colour passed at drawing time. Taking the larger alpha keeps
                    // overlapping pieces from erasing each other.
                    d[0] = d[1] = d[2] = 255;
                    d[3] = std::max(d[3], s[3]);
                }
            }
            x += p.size.x;
        }
        y += l.ascent + l.descent;
    }
    if (renderer) _texture = renderer->CreateTexture(_pixels);
    return true;
}

Vec2 Text::PreferredSize() {
    Resources* res = AppResources();
    // Prefers the scale of the last build, so measuring does not switch the cache to another
    // scale. Before that it uses the resources' raster scale, or 1.
    float ppu = _cachedScale > 0 ? _cachedScale : res ? res->RasterScale() : 1;
    if (_dirty || _cachedScale <= 0) {
        Rebuild(ppu, _cachedRenderer);
        _cachedScale = ppu;
        _cachedWidth = GetNode().Size().x;
        _dirty = false;
    }
    return _unitsSize;
}

void Text::DrawGraphic(RenderContext& ctx, Vec2 offset, Color color) {
    // Rasterise on a coarse ladder of scales (quarter octaves, rounded up) so
    // a label whose scale is tweened is not re-rendered every frame.
    float exact = std::max(0.01f, ctx.PixelsPerUnit());
    // A scale of 1.1 has a log2 of about 0.14, or 0.55 quarter steps; rounded up to 1, that gives
    // about 1.19. The small subtraction keeps a scale already on a step from jumping to the next
    // one through float error.
    float ppu = std::pow(2.f, std::ceil(std::log2(exact) * 4 - 1e-4f) / 4);
    float width = GetNode().Size().x;
    // Node width affects the line breaks only when wrapping, so a resize alone does not rebuild
    // unwrapped text.
    if (_dirty || ppu != _cachedScale || _cachedRenderer != &ctx.GetRenderer() ||
        (_wrap && width != _cachedWidth)) {
        Rebuild(ppu, &ctx.GetRenderer());
        _cachedScale = ppu;
        _cachedRenderer = &ctx.GetRenderer();
        _cachedWidth = width;
        _dirty = false;
    }
    if (!_texture && !_pixels.Empty()) _texture = ctx.GetRenderer().CreateTexture(_pixels);
    if (!_texture) return;
    Rect box = GetNode().LocalRect();
    // The alignment value packs both axes, three columns per row: 5 gives h = 2 (right) and v = 1
    // (middle). The enum's order must keep to this.
    int h = static_cast<int>(_align) % 3, v = static_cast<int>(_align) / 3;
    float x = h == 0   ? box.x
              : h == 1 ? box.Center().x - _unitsSize.x / 2
                       : box.MaxX() - _unitsSize.x;
    // y points up, so top alignment subtracts the text height from the box's upper edge.
    float y = v == 0   ? box.MaxY() - _unitsSize.y
              : v == 1 ? box.Center().y - _unitsSize.y / 2
                       : box.y;
    if (grayscale) {
        // The weights add up to 1, so white stays white; alpha is kept.
        float g = 0.299f * color.r + 0.587f * color.g + 0.114f * color.b;
        color = {g, g, g, color.a};
    }
    ctx.DrawRect(_texture.get(), {x + offset.x, y + offset.y, _unitsSize.x, _unitsSize.y},
                 {0, 0, 1, 1}, color);
}

}  // namespace engine
