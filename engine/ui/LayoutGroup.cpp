/*
 * Positions a node's active children from their sizes, the padding and the alignment. Rebuild asks
 * PreferredSize for the extent of the whole block, aligns that block inside the padded box, then
 * walks the children from the block's top-left corner. Both gather children through Laid, so
 * measuring and placing work on the same list in the same order.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/node/Node.h"

namespace engine {
namespace {

std::vector<Node*> Laid(const Node& n, bool reverse) {
    std::vector<Node*> out;
    for (std::size_t i = 0; i < n.ChildCount(); ++i) {
        Node* c = n.Child(i);
        if (c->ActiveSelf() && !c->IsDestroyed()) out.push_back(c);
    }
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

Vec2 LayoutGroup::PreferredSize() const {
    auto kids = Laid(GetNode(), reverse);
    float w = 0, h = 0;
    if (kind == Kind::Grid) {
        // N columns need N cells but only N - 1 gaps, so one gap is added to the width before
        // dividing: 320 wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The minimum of
        // 1 keeps cols usable as a divisor.
        int cols = columns > 0 ? columns
                               : std::max(1, static_cast<int>((GetNode().Size().x - padding.left -
                                                               padding.right + gridSpacing.x) /
                                                              (cellSize.x + gridSpacing.x)));
        int n = static_cast<int>(kids.size());
        // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
        int rows = n == 0 ? 0 : (n + cols - 1) / cols;
        int usedCols = std::min(cols, n);
        w = usedCols * cellSize.x + std::max(0, usedCols - 1) * gridSpacing.x;
        h = rows * cellSize.y + std::max(0, rows - 1) * gridSpacing.y;
    } else {
        for (Node* c : kids) {
            Vec2 s = c->Size() * 1.f;
            // The absolute value gives a mirrored child (negative scale) the same room as an
            // unmirrored one.
            s = {s.x * std::fabs(c->Scale().x), s.y * std::fabs(c->Scale().y)};
            if (kind == Kind::Horizontal) {
                w += s.x;
                h = std::max(h, s.y);
            } else {
                h += s.y;
                w = std::max(w, s.x);
            }
        }
        // size() is unsigned, so subtracting 1 from an empty list would wrap to a huge number.
        float gaps = kids.empty() ? 0 : spacing * static_cast<float>(kids.size() - 1);
        (kind == Kind::Horizontal ? w : h) += gaps;
    }
    return {w + padding.left + padding.right, h + padding.top + padding.bottom};
}

void LayoutGroup::Rebuild() {
    Node& n = GetNode();
    auto kids = Laid(n, reverse);
    if (kids.empty()) return;
    Rect box = n.LocalRect();
    // Content box in the node's local space (pivot at origin, y up).
    float left = box.x + padding.left, right = box.MaxX() - padding.right;
    float top = box.MaxY() - padding.top, bottom = box.y + padding.bottom;
    Vec2 pref = PreferredSize();
    float contentW = pref.x - padding.left - padding.right,
          contentH = pref.y - padding.top - padding.bottom;
    // Alignment takes a share of the free space: 300 spare at 0.5 shifts the block by 150. When
    // the children overflow, the spare space is negative and 0.5 lets them stick out equally on
    // both sides.
    float startX = left + (right - left - contentW) * childAlignment.x;
    float startY = top - (top - bottom - contentH) * childAlignment.y;
    // Children are placed by their pivot; positions are relative to our centre.
    Vec2 centre = box.Center();
    // Takes the top-left corner of the child's area. Pivot y counts from the bottom, hence 1 -
    // piv.y for the distance down from the top edge.
    auto place = [&](Node* c, float x0, float yTop, Vec2 size) {
        Vec2 piv = c->Pivot();
        c->SetPosition({x0 + size.x * piv.x - centre.x, yTop - size.y * (1 - piv.y) - centre.y});
    };
    if (kind == Kind::Grid) {
        // Has to agree with the column count in PreferredSize, since startX was derived from that
        // width.
        int cols = columns > 0 ? columns
                               : std::max(1, static_cast<int>((right - left + gridSpacing.x) /
                                                              (cellSize.x + gridSpacing.x)));
        for (std::size_t i = 0; i < kids.size(); ++i) {
            // Fills row by row: with 3 columns, index 4 lands in column 1 of row 1.
            int col = static_cast<int>(i) % cols, row = static_cast<int>(i) / cols;
            kids[i]->SetSize(cellSize);
            place(kids[i], startX + col * (cellSize.x + gridSpacing.x),
                  startY - row * (cellSize.y + gridSpacing.y), cellSize);
        }
        return;
    }
    float x = startX, y = startY;
    for (Node* c : kids) {
        Vec2 s{c->Size().x * std::fabs(c->Scale().x), c->Size().y * std::fabs(c->Scale().y)};
        if (kind == Kind::Horizontal) {
            // Cross axis: aligned within the row's height.
            float yTop = startY - (contentH - s.y) * childAlignment.y;
            place(c, x, yTop, s);
            x += s.x + spacing;
        } else {
            float xLeft = startX + (contentW - s.x) * childAlignment.x;
            place(c, xLeft, y, s);
            y -= s.y + spacing;
        }
    }
}

}  // namespace engine
