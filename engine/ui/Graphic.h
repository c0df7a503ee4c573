#pragma once
// Base of the widgets that paint something (images, texts). Its colour is
// the node's colour; a button's state tint multiplies into it. Outline and
// Shadow components on the same node draw offset copies underneath.
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/node/Component.h"

namespace engine {

class Resources;

class Graphic : public Component {
  public:
    // Whether pointers hit this node's rectangle.
    bool raycastTarget = true;
    // Draw in grey (the disabled look of pictures).
    bool grayscale = false;

    void SetStateTint(Color tint) { _stateTint = tint; }
    Color StateTint() const { return _stateTint; }

    bool RaycastTarget() const override { return raycastTarget; }
    void Draw(RenderContext& ctx) override;

  protected:
    // Paints the graphic moved by `offset` (layout units); `color` already
    // holds node colour, tint and effects.
    virtual void DrawGraphic(RenderContext& ctx, Vec2 offset, Color color) = 0;
    // The running app's resources (nullptr outside an app).
    static Resources* AppResources();

  private:
    Color _stateTint = Color::White();
};

// Draws the node's graphic four more times around it in a colour.
class Outline : public Component {
  public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
};

// Draws the node's graphic once more, offset, in a colour.
class Shadow : public Component {
  public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
};

}  // namespace engine
