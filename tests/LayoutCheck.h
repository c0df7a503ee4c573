#pragma once
// Reads a drawn screen back and finds what a player would call broken: a text
// wider or taller than its plate or button, two controls on top of each other,
// a control or plate sticking out of the plate that holds it, and text too
// faint against what is drawn behind it. Each finding names the node path and
// the numbers, so the fix can be made without a debugger.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/backend/Backend.h"
#include "engine/input/PointerHandlers.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/NodeRect.h"

namespace quilltest::layout {

// How far (layout units) a text or a part may pass its holder's edge before it
// counts: anti-aliased rims and rounded plate corners.
inline constexpr float TEXT_SLACK = 2;
inline constexpr float FRAME_SLACK = 4;
// WCAG AA, for body text and for large text (24 units, or 18.66 bold).
inline constexpr double CONTRAST_BODY = 4.5;
inline constexpr double CONTRAST_LARGE = 3.0;

enum class Kind { TextFit, TextCovered, ControlOverlap, OutOfFrame, Contrast };

inline const char* KindName(Kind k) {
    switch (k) {
        case Kind::TextFit:
            return "fit";
        case Kind::TextCovered:
            return "covered";
        case Kind::ControlOverlap:
            return "overlap";
        case Kind::OutOfFrame:
            return "frame";
        case Kind::Contrast:
            return "contrast";
    }
    return "?";
}

struct Finding {
    Kind kind;
    std::string path;  // from the checked root, "root/panel/btnOk/label"
    std::string what;  // the numbers
};

// A finding that is meant to be: a path under a template ("*": any), for one
// kind of check, with the reason written beside it. A path ending in '/'
// covers what is below it; one starting with '*/' is a node of that name
// anywhere.
struct Allowed {
    const char* templateName;
    const char* path;
    Kind kind;
    const char* why;
};

// Siblings of one name (the rooms of a carousel) are told apart by "[i]".
inline std::string PathOf(const engine::Node& n, const engine::Node& root) {
    if (&n == &root || !n.Parent()) return "root";
    const engine::Node& parent = *n.Parent();
    int same = 0, index = 0;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        if (parent.Child(i)->Name() != n.Name()) continue;
        if (parent.Child(i) == &n) index = same;
        ++same;
    }
    std::string step = n.Name();
    if (same > 1) step += "[" + std::to_string(index) + "]";
    return PathOf(parent, root) + "/" + step;
}

inline std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

inline std::string Box(const engine::Rect& r) {
    return Num(r.w) + "x" + Num(r.h);
}

// Alpha from the canvas groups above (and on) a node; 0 when a group hides it.
inline float GroupAlpha(const engine::Node& n) {
    float a = 1;
    for (const engine::Node* p = &n; p; p = p->Parent()) {
        if (auto* g = p->GetComponent<engine::CanvasGroup>(); g && g->Enabled()) a *= g->alpha;
    }
    return a;
}

// Pointers reach a control: it is shown, its graphic takes hits, and no group
// above lets pointers through.
inline bool TakesPointers(const engine::Node& n) {
    if (!n.ActiveInHierarchy() || !n.RaycastTarget()) return false;
    for (const engine::Node* p = &n; p; p = p->Parent()) {
        if (auto* g = p->GetComponent<engine::CanvasGroup>();
            g && g->Enabled() && (!g->blocksRaycasts || g->alpha <= 0.01f))
            return false;
    }
    return true;
}

inline bool IsControl(const engine::Node& n) {
    for (const auto& c : n.Components()) {
        if (!c->Enabled()) continue;
        if (dynamic_cast<const engine::PointerClickHandler*>(c.get()) ||
            dynamic_cast<const engine::PointerDownHandler*>(c.get()))
            return true;
    }
    return false;
}

inline bool IsClip(const engine::Node& n) {
    auto on = [](const engine::Component* c) { return c && c->Enabled(); };
    return on(n.GetComponent<engine::Mask>()) || on(n.GetComponent<engine::ScrollView>());
}

// A plate: a node that paints a picture or a filled box behind what it holds.
inline bool IsPlate(const engine::Node& n) {
    auto* image = n.GetComponent<engine::Image>();
    return image && image->Enabled() && n.Alpha() > 0.01f && n.Size().x > 0 && n.Size().y > 0;
}

// What a node sits in: the nearest button or plate above it (below `root`),
// nullptr when it is the screen, and `clipped` when a mask or list comes
// first (scrolled content passes its viewport by design).
struct Holder {
    const engine::Node* node = nullptr;
    bool clipped = false;
    const char* kind = "screen";
};

inline Holder HolderOf(const engine::Node& n, const engine::Node& root) {
    for (const engine::Node* p = n.Parent(); p && p != root.Parent(); p = p->Parent()) {
        if (IsClip(*p)) return {p, true, "viewport"};
        if (p->GetComponent<engine::Button>()) return {p, false, "button"};
        if (IsPlate(*p)) return {p, false, "plate"};
        if (p == &root) break;
    }
    return {};
}

// The part of a node a player can see: its box cut by every mask above it.
inline engine::Rect Clipped(engine::Rect r, const engine::Node& n, const engine::Node& space) {
    for (const engine::Node* p = n.Parent(); p; p = p->Parent()) {
        if (IsClip(*p)) r = engine::Rect::Intersect(r, RectIn(*p, space));
    }
    return r;
}

inline engine::Rect SeenRect(const engine::Node& n, const engine::Node& space) {
    return Clipped(RectIn(n, space), n, space);
}

// Where the laid-out string lands in the label's own space: the font's
// advances and line heights at the scale it was drawn, placed by its alignment
// the way the label draws it.
inline engine::Rect GlyphRect(engine::Text& text) {
    const engine::Vec2 size = text.PreferredSize();
    const engine::Rect box = text.GetNode().LocalRect();
    const int h = static_cast<int>(text.Alignment()) % 3,
              v = static_cast<int>(text.Alignment()) / 3;
    const float x = h == 0 ? box.x : h == 1 ? box.Center().x - size.x / 2 : box.MaxX() - size.x;
    const float y = v == 0 ? box.MaxY() - size.y : v == 1 ? box.Center().y - size.y / 2 : box.y;
    return {x, y, size.x, size.y};
}

// The glyph box carried into another node's space (all four corners).
inline engine::Rect GlyphRectIn(engine::Text& text, const engine::Node& space) {
    return BoundsIn(GlyphRect(text), text.GetNode(), space);
}

// WCAG relative luminance of an sRGB colour given in 0..1.
inline double Luminance(double r, double g, double b) {
    auto lin = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

inline double ContrastRatio(double l1, double l2) {
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

inline bool IsLargeText(const engine::Text& t) {
    const bool bold = t.FontName().find("Bold") != std::string::npos;
    return t.FontSize() >= 24 || (bold && t.FontSize() >= 18.66f);
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Pixels where the frame with texts differs from the frame without them are
// the texts' glyphs; behind them, the frame without texts is the background.
// The mean background there is what the text must stand out from.
inline bool MeanBehindGlyphs(const engine::PixelImage& with, const engine::PixelImage& without,
                             const engine::Rect& px, Rgb& mean) {
    const int x0 = std::max(0, static_cast<int>(std::floor(px.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(px.y)));
    const int x1 = std::min(with.width, static_cast<int>(std::ceil(px.MaxX())));
    const int y1 = std::min(with.height, static_cast<int>(std::ceil(px.MaxY())));
    double sr = 0, sg = 0, sb = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* a = with.At(x, y);
            const std::uint8_t* b = without.At(x, y);
            const int d = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
            if (d < 48) continue;  // not (enough of) a glyph
            sr += b[0];
            sg += b[1];
            sb += b[2];
            ++n;
        }
    if (n == 0) return false;
    mean = {sr / n / 255, sg / n / 255, sb / n / 255};
    return true;
}

class Checker {
  public:
    explicit Checker(engine::App& app) : _app(app) {}

    // Everything under `root` as it is on screen now. Draws the frame twice
    // (with and without texts) to read what lies behind each text.
    std::vector<Finding> Check(engine::Node& root) {
        std::vector<Finding> out;
        std::vector<engine::Text*> texts;
        std::vector<engine::Node*> controls;
        Collect(root, texts, controls);
        engine::Node& world = _app.GetWorld().Root();
        const engine::Rect screen = ScreenRect();

        _app.Draw();  // lays the texts out at this screen's scale
        const engine::PixelImage with = _app.GetBackend().GetRenderer().ReadPixels();
        std::vector<engine::Text*> hidden;
        for (engine::Text* t : texts) {
            if (t->Enabled()) {
                t->SetEnabled(false);
                hidden.push_back(t);
            }
        }
        _app.Draw();
        const engine::PixelImage without = _app.GetBackend().GetRenderer().ReadPixels();
        for (engine::Text* t : hidden) t->SetEnabled(true);

        for (engine::Text* t : texts) {
            engine::Node& n = t->GetNode();
            const engine::Rect glyphs = GlyphRectIn(*t, world);
            // Scrolled out of its viewport (a card on the next page): not on screen.
            const engine::Rect seen = Clipped(glyphs, n, world);
            if (seen.w <= 0.5f || seen.h <= 0.5f) continue;
            const std::string path = PathOf(n, root);
            const Holder holder = HolderOf(n, root);
            if (!holder.clipped) {
                const engine::Rect room = holder.node ? RectIn(*holder.node, world) : screen;
                if (!Inside(glyphs, room, TEXT_SLACK)) {
                    out.push_back({Kind::TextFit, path,
                                   "text " + Box(glyphs) + " in a " + Box(room) + " " +
                                       holder.kind + Where(holder, root) + Overhang(glyphs, room)});
                }
            }
            // The label's own box is the room the layout gave the words: past
            // its ends they run into what sits beside it (an avatar, a badge).
            const engine::Rect own = RectIn(n, world);
            const float over = std::max(own.x - glyphs.x, glyphs.MaxX() - own.MaxX());
            if (over > TEXT_SLACK)
                out.push_back({Kind::TextFit, path,
                               "text " + Num(glyphs.w) + " wide in its " + Num(own.w) +
                                   " wide box, out by " + Num(over)});
            // A control over (or under) the words hides them or takes their presses.
            for (engine::Node* c : controls) {
                if (n.IsDescendantOf(c)) continue;
                const engine::Rect hit = SeenRect(*c, world);
                const engine::Rect both = engine::Rect::Intersect(glyphs, hit);
                if (both.w > TEXT_SLACK && both.h > TEXT_SLACK)
                    out.push_back({Kind::TextCovered, path,
                                   "text " + Box(glyphs) + " runs under " + PathOf(*c, root) + " " +
                                       Box(hit) + " by " + Box(both)});
            }
            CheckContrast(*t, path, world, with, without, out);
        }
        // Controls that share a spot: a press would land on one of them only.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const engine::Rect a = SeenRect(*controls[i], world);
            if (a.Empty()) continue;
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (controls[j]->IsDescendantOf(controls[i]) ||
                    controls[i]->IsDescendantOf(controls[j]))
                    continue;
                const engine::Rect b = SeenRect(*controls[j], world);
                const engine::Rect both = engine::Rect::Intersect(a, b);
                if (both.w > 1 && both.h > 1) {
                    out.push_back({Kind::ControlOverlap, PathOf(*controls[i], root),
                                   Box(a) + " overlaps " + PathOf(*controls[j], root) + " " +
                                       Box(b) + " by " + Box(both)});
                }
            }
        }
        // Controls and plates that hold content stay inside the plate that holds them.
        for (engine::Node* c : controls) FrameCheck(*c, root, world, out);
        for (engine::Node* p : _contentPlates) FrameCheck(*p, root, world, out);
        return out;
    }

  private:
    static bool Hidden(const engine::Node& n, const engine::Node& world) {
        const engine::Rect seen = SeenRect(n, world);
        return seen.w <= 0.5f || seen.h <= 0.5f;
    }

    static bool Shown(const engine::Node& n) {
        return n.ActiveInHierarchy() && GroupAlpha(n) > 0.01f;
    }

    void Collect(engine::Node& root, std::vector<engine::Text*>& texts,
                 std::vector<engine::Node*>& controls) {
        _contentPlates.clear();
        for (engine::Text* t : root.GetComponentsInChildren<engine::Text>()) {
            engine::Node& n = t->GetNode();
            if (!t->Enabled() || t->GetText().empty() || !Shown(n) || n.Alpha() <= 0.01f) continue;
            texts.push_back(t);
            MarkPlates(n, root);
        }
        Walk(root, [&](engine::Node& n) {
            if (IsControl(n) && TakesPointers(n) && GroupAlpha(n) > 0.01f) {
                controls.push_back(&n);
                MarkPlates(n, root);
            }
        });
    }

    template <typename F>
    static void Walk(engine::Node& n, const F& f) {
        if (!n.ActiveSelf()) return;
        f(n);
        for (std::size_t i = 0; i < n.ChildCount(); ++i) Walk(*n.Child(i), f);
    }

    // A plate holding a text or a control, directly or through other plates.
    void MarkPlates(engine::Node& n, engine::Node& root) {
        for (engine::Node* p = n.Parent(); p && p != &root; p = p->Parent()) {
            if (IsClip(*p)) return;
            if (IsPlate(*p) && !p->GetComponent<engine::Button>() &&
                std::find(_contentPlates.begin(), _contentPlates.end(), p) == _contentPlates.end())
                _contentPlates.push_back(p);
        }
    }

    void FrameCheck(engine::Node& n, engine::Node& root, engine::Node& world,
                    std::vector<Finding>& out) {
        const Holder holder = HolderOf(n, root);
        if (!holder.node || holder.clipped) return;
        if (Hidden(n, world)) return;
        const engine::Rect mine = RectIn(n, world);
        const engine::Rect room = RectIn(*holder.node, world);
        if (mine.Empty() || Inside(mine, room, FRAME_SLACK)) return;
        out.push_back({Kind::OutOfFrame, PathOf(n, root),
                       Box(mine) + " sticks out of its " + std::string(holder.kind) +
                           Where(holder, root) + " " + Box(room) + Overhang(mine, room)});
    }

    void CheckContrast(engine::Text& t, const std::string& path, engine::Node& world,
                       const engine::PixelImage& with, const engine::PixelImage& without,
                       std::vector<Finding>& out) {
        const engine::Rect px = PixelRect(GlyphRectIn(t, world));
        Rgb behind;
        if (!MeanBehindGlyphs(with, without, px, behind)) {
            // Nothing of it reached the screen: hidden behind a mask, off
            // screen, or drawn in the colour of what is behind it.
            const engine::Rect seen =
                engine::Rect::Intersect(SeenRect(t.GetNode(), world), ScreenRect());
            if (seen.w > 2 && seen.h > 2)
                out.push_back({Kind::Contrast, path, "text not visible against its background"});
            return;
        }
        engine::Color c = t.GetNode().GetColor() * t.StateTint();
        const float a = std::clamp(c.a * GroupAlpha(t.GetNode()), 0.f, 1.f);
        // A rim drawn round the glyphs is what they stand against.
        if (auto* rim = t.GetNode().GetComponent<engine::Outline>();
            rim && rim->Enabled() && rim->effectColor.a >= 0.6f) {
            const engine::Color e = rim->effectColor;
            behind = {e.r * e.a + behind.r * (1 - e.a), e.g * e.a + behind.g * (1 - e.a),
                      e.b * e.a + behind.b * (1 - e.a)};
        }
        const double fr = c.r * a + behind.r * (1 - a), fg = c.g * a + behind.g * (1 - a),
                     fb = c.b * a + behind.b * (1 - a);
        const double ratio =
            ContrastRatio(Luminance(fr, fg, fb), Luminance(behind.r, behind.g, behind.b));
        const double need = IsLargeText(t) ? CONTRAST_LARGE : CONTRAST_BODY;
        if (ratio + 1e-9 < need) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "contrast %.2f:1 (needs %.1f:1), text #%02x%02x%02x on #%02x%02x%02x",
                          ratio, need, Byte(fr), Byte(fg), Byte(fb), Byte(behind.r), Byte(behind.g),
                          Byte(behind.b));
            out.push_back({Kind::Contrast, path, buf});
        }
    }

    static int Byte(double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }

    static std::string Where(const Holder& h, const engine::Node& root) {
        return h.node ? " (" + PathOf(*h.node, root) + ")" : "";
    }

    static std::string Overhang(const engine::Rect& in, const engine::Rect& out) {
        std::string s;
        auto side = [&](const char* name, float by) {
            if (by > 0.5f) s += std::string(s.empty() ? ", out by " : ", ") + Num(by) + " " + name;
        };
        side("left", out.x - in.x);
        side("right", in.MaxX() - out.MaxX());
        side("bottom", out.y - in.y);
        side("top", in.MaxY() - out.MaxY());
        return s;
    }

    // The layout rectangle the screen shows, in world units.
    engine::Rect ScreenRect() const {
        const engine::Vec2 px = _app.GetBackend().GetRenderer().OutputSize();
        const engine::Affine2D toWorld = _app.ScreenToWorld();
        const engine::Vec2 a = toWorld.Apply({0, px.y}), b = toWorld.Apply({px.x, 0});
        engine::Rect r{a.x, a.y, b.x - a.x, b.y - a.y};
        // The letterbox: nothing is drawn outside the reference layout.
        return engine::Rect::Intersect(r,
                                       {-engine::REFERENCE_WIDTH / 2, -engine::REFERENCE_HEIGHT / 2,
                                        engine::REFERENCE_WIDTH, engine::REFERENCE_HEIGHT});
    }

    engine::Rect PixelRect(const engine::Rect& world) const {
        const engine::Affine2D m = _app.WorldToScreen();
        const engine::Vec2 a = m.Apply({world.x, world.MaxY()}),
                           b = m.Apply({world.MaxX(), world.y});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }

    engine::App& _app;
    std::vector<engine::Node*> _contentPlates;
};

// The findings an allow list does not excuse, as lines for a failure message.
inline std::vector<std::string> Unexcused(const std::string& templateName,
                                          const std::vector<Finding>& findings,
                                          const std::vector<Allowed>& allowed) {
    std::vector<std::string> lines;
    for (const Finding& f : findings) {
        // "POPUP_SHOP#power": one way of opening a template, excused as the template.
        const std::string base = templateName.substr(0, templateName.find('#'));
        const bool excused = std::any_of(allowed.begin(), allowed.end(), [&](const Allowed& a) {
            if ((std::string(a.templateName) != "*" && base != a.templateName) || f.kind != a.kind)
                return false;
            const std::string p = a.path;
            if (p.rfind("*/", 0) == 0)
                return f.path.size() >= p.size() - 1 &&
                       f.path.compare(f.path.size() - (p.size() - 1), p.size() - 1, p.substr(1)) ==
                           0;
            return !p.empty() && p.back() == '/' ? f.path.rfind(p, 0) == 0 : f.path == p;
        });
        if (!excused)
            lines.push_back(templateName + " / " + f.path + ": [" + KindName(f.kind) + "] " +
                            f.what);
    }
    return lines;
}

}  // namespace quilltest::layout
