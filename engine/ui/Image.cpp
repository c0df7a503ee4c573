/*
 * Draws a picture or flat colour into the node's rectangle, cut down by the fill amount.
 * DrawGraphic picks the texture, fits the rectangle to the picture's aspect if asked, then trims
 * rectangle and uv together so that the picture is cut and not squeezed. A partial radial fill
 * goes to DrawRadial, which builds a triangle fan instead.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/node/Node.h"
#include "engine/render/RenderContext.h"
#include "engine/resource/Resources.h"
#include "engine/tween/NodeTweens.h"

namespace engine {

bool Image::SetPicture(const std::string& name) {
    Resources* r = AppResources();
    // With no running app there are no resources, and the current picture is cleared just as for
    // an unknown name.
    _picture = r ? r->GetPicture(name) : nullptr;
    return _picture != nullptr;
}

void Image::SetNativeSize() {
    if (_picture) GetNode().SetSize(_picture->NativeSize());
}

void Image::SetFillAmount(float amount) {
    _fill = std::clamp(amount, 0.f, 1.f);
}

void Image::DrawGraphic(RenderContext& ctx, Vec2 offset, Color color) {
    const Texture* tex = nullptr;
    if (_picture) {
        tex = grayscale ? _picture->GetGrayTexture(ctx.GetRenderer())
                        : _picture->GetTexture(ctx.GetRenderer());
        // A null texture would paint a flat block of colour, so a picture that has pixels but no
        // texture draws nothing.
        if (!tex && _picture->HasPixels()) return;
    }
    Rect r = GetNode().LocalRect();
    r.x += offset.x;
    r.y += offset.y;
    if (preserveAspect && _picture) {
        Vec2 n = _picture->NativeSize();
        if (n.x > 0 && n.y > 0) {
            // The smaller ratio makes the whole picture fit. A 50x50 picture in a 200x100
            // rectangle gets k = 2, so it is drawn at 100x100, moved 50 in from the left. Fills
            // are then measured on this fitted rectangle.
            float k = std::min(r.w / n.x, r.h / n.y);
            Rect fit{r.x + (r.w - n.x * k) / 2, r.y + (r.h - n.y * k) / 2, n.x * k, n.y * k};
            r = fit;
        }
    }
    if (_fill <= 0 && fillMethod != FillMethod::Simple) return;
    Rect uv{0, 0, 1, 1};
    switch (fillMethod) {
        case FillMethod::Simple:
            break;
        case FillMethod::Horizontal:
            if (fillOrigin == 0) {
                r.w *= _fill;
                uv.w = _fill;
            } else {
                // Filling from the right moves the left edge in: at 0.25 a width of 100 starts at
                // 75, and uv.x is 0.75.
                r.x += r.w * (1 - _fill);
                r.w *= _fill;
                uv.x = 1 - _fill;
                uv.w = _fill;
            }
            break;
        case FillMethod::Vertical:
            // uv v runs down the picture; local y runs up.
            if (fillOrigin == 0) {
                r.h *= _fill;
                // The bottom part of the picture has the high v values, so a fill of 0.25 shows v
                // from 0.75 to 1.
                uv.y = 1 - _fill;
                uv.h = _fill;
            } else {
                r.y += r.h * (1 - _fill);
                r.h *= _fill;
                uv.h = _fill;
            }
            break;
        case FillMethod::Radial360:
            // A full ring is the plain rectangle, so the fan handles only fills between 0 and 1.
            if (_fill < 1) {
                DrawRadial(ctx, tex, r, color);
                return;
            }
            break;
    }
    ctx.DrawRect(tex, r, uv, color);
}

void Image::DrawRadial(RenderContext& ctx, const Texture* tex, const Rect& r, Color color) {
    // A fan from the centre out to the rectangle's edge.
    constexpr float PI = std::numbers::pi_v<float>;
    float startAngle = PI / 2 - fillOrigin * PI / 2;  // top, right, bottom, left
    // Angles grow anticlockwise because local y runs up, so a clockwise sweep is negative. A
    // quarter fill from the top runs from PI / 2 to 0, the right side.
    float sweep = 2 * PI * _fill * (fillClockwise ? -1.f : 1.f);
    Vec2 c = r.Center();
    // Points on the rectangle's edge along each ray, so the picture is cut
    // rather than squeezed.
    auto edge = [&](float a) {
        float dx = std::cos(a), dy = std::sin(a);
        float tx = std::fabs(dx) > 1e-6f ? (r.w / 2) / std::fabs(dx) : 1e9f;
        float ty = std::fabs(dy) > 1e-6f ? (r.h / 2) / std::fabs(dy) : 1e9f;
        float t = std::min(tx, ty);
        return Vec2{c.x + dx * t, c.y + dy * t};
    };
    auto uvOf = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.w, 1 - (p.y - r.y) / r.h}; };
    // The outline is exact: the start and end points plus every corner the
    // sweep passes, in sweep order.
    float cornerAngle[4] = {std::atan2(r.h, r.w), std::atan2(r.h, -r.w), std::atan2(-r.h, -r.w),
                            std::atan2(-r.h, r.w)};
    std::vector<float> angles{startAngle};
    float dir = sweep < 0 ? -1.f : 1.f;
    std::vector<float> passed;
    for (float ca : cornerAngle) {
        // Distance from the start to the corner, measured along the sweep.
        float d = std::fmod((ca - startAngle) * dir + 4 * PI, 2 * PI);
        // Corners at the very start are dropped, as the start point covers them. For a clockwise
        // quarter fill from the top of a square, the top right corner is at PI / 4 and is kept,
        // while the bottom right at 3 * PI / 4 lies beyond the sweep.
        if (d > 1e-5f && d < std::fabs(sweep)) passed.push_back(d);
    }
    std::sort(passed.begin(), passed.end());
    for (float d : passed) angles.push_back(startAngle + dir * d);
    angles.push_back(startAngle + sweep);
    std::vector<Vertex> vs;
    std::vector<int> idx;
    vs.push_back({c, color, uvOf(c)});
    for (std::size_t i = 0; i < angles.size(); ++i) {
        Vec2 p = edge(angles[i]);
        vs.push_back({p, color, uvOf(p)});
        if (i > 0) {
            // Vertex 0 is the centre and outline point i is vertex i + 1, so this triangle joins
            // the centre to the previous point and the current one.
            idx.push_back(0);
            idx.push_back(static_cast<int>(i));
            idx.push_back(static_cast<int>(i + 1));
        }
    }
    ctx.DrawLocalTriangles(tex, std::move(vs), idx);
}

TweenPtr DoFillAmount(Image& image, float to, double seconds) {
    Image* p = &image;
    // Values go through SetFillAmount, so they stay within 0 and 1 even if the target lies
    // outside.
    auto t = PropertyTween<float>::Make([p] { return p->FillAmount(); },
                                        [p](const float& v) { p->SetFillAmount(v); }, to, seconds);
    return StartTween(image.GetNode(), t);
}

}  // namespace engine
