#pragma once
// A long vertical list that keeps only the rows in view: rows are made once
// by createItem and re-bound to other indices as the list scrolls. Sits on a
// node with a ScrollView; sizes the scroll content to the whole list.
#include <functional>
#include <vector>

#include "engine/node/Component.h"

namespace engine {

class Node;

class RecycledList : public Component {
  public:
    float itemHeight = 80;
    float spacing = 0;
    // Builds one row under `content` and returns it.
    std::function<Node*(Node& content)> createItem;
    // Fills a row with the data of `index`.
    std::function<void(Node& item, int index)> bindItem;

    void SetCount(int count);
    int Count() const { return _count; }
    // Binds every row in view again (the data changed).
    void Refresh();
    // Scrolls so that `index` is at the top.
    void ScrollTo(int index);
    int FirstVisible() const { return _first; }
    std::size_t RowsMade() const { return _rows.size(); }

    void LateUpdate(double) override { Layout(false); }

  private:
    void Layout(bool rebindAll);
    int _count = 0;
    int _first = 0;
    std::vector<Node*> _rows;
    std::vector<int> _bound;
};

}  // namespace engine
