/*
 * Shows a long list with a small pool of row nodes. Layout sizes the scroll content to the whole
 * list, creates rows until the viewport is covered, and works out the first index from the scroll
 * position. SetCount and Refresh rebind every row shown, while LateUpdate and ScrollTo rebind only
 * rows whose index changed.
 */
#include "engine/ui/RecycledList.h"

#include <algorithm>
#include <cmath>

#include "engine/node/Node.h"
#include "engine/ui/ScrollView.h"

namespace engine {

void RecycledList::SetCount(int count) {
    _count = std::max(0, count);
    Layout(true);
}

void RecycledList::Refresh() {
    Layout(true);
}

void RecycledList::ScrollTo(int index) {
    auto* sv = GetNode().GetComponent<ScrollView>();
    Node* content = sv ? sv->content.Get() : nullptr;
    if (!content) return;
    float step = itemHeight + spacing;
    float range = std::max(0.f, content->Size().y - GetNode().Size().y);
    // Indices near the end cannot reach the top: 20 rows of 80 in a 400 viewport have a range of
    // 1200, so index 18 asks for 1440 and gets 1200.
    float offset = std::clamp(index * step, 0.f, range);
    sv->SetNormalizedPosition({0, range > 0 ? 1 - offset / range : 1});
    Layout(false);
}

void RecycledList::Layout(bool rebindAll) {
    auto* sv = GetNode().GetComponent<ScrollView>();
    Node* content = sv ? sv->content.Get() : nullptr;
    if (!content || !createItem) return;
    float step = itemHeight + spacing;
    float total = _count > 0 ? _count * step - spacing : 0;
    if (content->Size().y != total) {
        content->SetSize({GetNode().Size().x, total});
        sv->SetNormalizedPosition(sv->NormalizedPosition());
    }
    float viewH = GetNode().Size().y;
    // The extra row covers a partial scroll: 400 / 80 is 5, but a sixth row shows once the list is
    // between steps.
    int need = std::min(_count, static_cast<int>(std::ceil(viewH / step)) + 1);
    while (static_cast<int>(_rows.size()) < need) {
        Node* row = createItem(*content);
        if (!row) return;
        _rows.push_back(row);
        // -1 equals no index, so a new row is bound the first time it is shown.
        _bound.push_back(-1);
    }
    // How far the content has been pushed up from its top-aligned rest.
    float range = std::max(0.f, total - viewH);
    float scrolled = (1 - sv->NormalizedPosition().y) * range;
    _first = std::clamp(static_cast<int>(scrolled / step), 0, std::max(0, _count - need));
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        int index = _first + static_cast<int>(i);
        Node* row = _rows[i];
        // The pool does not shrink, so rows beyond the need are hidden and kept.
        bool show = index < _count && static_cast<int>(i) < need;
        row->SetActive(show);
        if (!show) continue;
        // Rows sit from the content's top edge down, centred across.
        Rect box = content->LocalRect();
        float y = box.MaxY() - index * step - itemHeight / 2 - box.Center().y;
        row->SetPosition({0, y});
        if (rebindAll || _bound[i] != index) {
            _bound[i] = index;
            if (bindItem) bindItem(*row, index);
        }
    }
}

}  // namespace engine
