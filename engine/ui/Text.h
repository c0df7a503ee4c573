#pragma once
// A label: UTF-8 text in a TrueType font, tinted by the node's colour, laid
// out inside the node's rectangle. Sizes are layout units; the text is
// rasterised at the screen's pixels per unit and cached until something
// changes. Supports the "<SIZE=n>...</SIZE>" markup and line breaks.
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() { raycastTarget = false; }  // labels let presses through to what they label

    void SetText(std::string text);
    const std::string& GetText() const { return _text; }
    void SetFontSize(float size);
    float FontSize() const { return _size; }
    void SetFont(std::string fontName);
    const std::string& FontName() const { return _font; }
    void SetAlignment(TextAlign a) { _align = a; }
    TextAlign Alignment() const { return _align; }
    // Wrap at word boundaries to the node's width.
    void SetWrap(bool wrap);
    void SetRichText(bool rich);

    // Size of the laid-out text in layout units (0 x 0 outside an app).
    Vec2 PreferredSize();
    // How often the text was laid out and rendered (diagnostics, tests).
    std::size_t Rasterisations() const { return _rasterisations; }

  protected:
    void DrawGraphic(RenderContext& ctx, Vec2 offset, Color color) override;

  private:
    struct Layout;
    bool Rebuild(float pixelsPerUnit, Renderer* renderer);

    std::string _text;
    std::string _font = "DejaVuSans";
    float _size = 24;
    TextAlign _align = TextAlign::MiddleCenter;
    bool _wrap = false;
    bool _rich = true;

    // Cache of the last rasterisation.
    bool _dirty = true;
    float _cachedScale = 0;
    float _cachedWidth = -1;
    Renderer* _cachedRenderer = nullptr;
    PixelImage _pixels;
    std::unique_ptr<Texture> _texture;
    Vec2 _unitsSize;
    std::size_t _rasterisations = 0;
};

}  // namespace engine
