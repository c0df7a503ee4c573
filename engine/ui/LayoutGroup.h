#pragma once
// Places the node's active children in a row, a column or a grid, every
// LateUpdate (so changes made during the frame are laid out before drawing)
// or at once with Rebuild(). Children keep their own sizes except in grids,
// where every cell takes cellSize.
#include "engine/math/Vec2.h"
#include "engine/node/Component.h"

namespace engine {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Where the block of children sits inside the node: 0 start, 0.5 middle, 1 end
// (x from left to right, y from top to bottom).
struct ChildAlignment {
    float x = 0.5f, y = 0.5f;
};

class LayoutGroup : public Component {
  public:
    enum class Kind { Horizontal, Vertical, Grid };

    Kind kind = Kind::Horizontal;
    float spacing = 0;        // between children (row and column)
    Vec2 gridSpacing{0, 0};   // grids: between columns (x) and rows (y)
    Vec2 cellSize{100, 100};  // grids
    int columns = 0;          // grids: 0 fits as many as the width allows
    Padding padding;
    ChildAlignment childAlignment;
    bool reverse = false;  // last child first

    void LateUpdate(double) override { Rebuild(); }
    void Rebuild();
    // Size the children would need, padding included.
    Vec2 PreferredSize() const;
};

}  // namespace engine
