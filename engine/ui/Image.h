#pragma once
// A picture filling its node's rectangle (or a flat colour without one),
// tinted by the node's colour. Fill amount cuts it for bars and rings.
#include <memory>
#include <string>

#include "engine/resource/Picture.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FillMethod {
    Simple,      // whole picture
    Horizontal,  // cut from the origin side: 0 left, 1 right
    Vertical,    // 0 bottom, 1 top
    Radial360,   // a sweep around the centre from the origin: 0 top, 1 right, 2 bottom, 3 left
};

class Image : public Graphic {
  public:
    FillMethod fillMethod = FillMethod::Simple;
    int fillOrigin = 0;
    bool fillClockwise = true;  // radial sweeps
    bool preserveAspect = false;

    void SetPicture(std::shared_ptr<Picture> picture) { _picture = std::move(picture); }
    // By resource name; false (picture cleared) when there is none.
    bool SetPicture(const std::string& name);
    const std::shared_ptr<Picture>& GetPicture() const { return _picture; }
    // Sizes the node to the picture's native size.
    void SetNativeSize();

    float FillAmount() const { return _fill; }
    void SetFillAmount(float amount);

  protected:
    void DrawGraphic(RenderContext& ctx, Vec2 offset, Color color) override;

  private:
    void DrawRadial(RenderContext& ctx, const class Texture* tex, const struct Rect& r,
                    Color color);

    std::shared_ptr<Picture> _picture;
    float _fill = 1;
};

// Fill amount tween, bound to the image's node.
TweenPtr DoFillAmount(Image& image, float to, double seconds);

}  // namespace engine
