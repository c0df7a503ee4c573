#pragma once
// One place card of the round summary.
#include "engine/node/Component.h"

namespace quill {

class SummaryCardPlace : public engine::Component {
  public:
    engine::Node* txtPlace = nullptr;

    void SetPlace(int place);
    int Place() const { return _place; }

  private:
    int _place = 0;
};

}  // namespace quill
