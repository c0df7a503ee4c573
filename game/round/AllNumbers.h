#pragma once
// The board of called numbers: 75 cells, the one for n at position n - 1.
#include <vector>

#include "engine/node/Component.h"

namespace quill {

class AllNumbers : public engine::Component {
  public:
    struct NumberCell {
        engine::Node* image = nullptr;  // lit when called
        engine::Node* text = nullptr;
    };

    engine::Node* canvasGroup = nullptr;
    std::vector<NumberCell> numbers;

    // Lights a number's cell; a board without that cell ignores it.
    void MarkNumber(int number);
};

}  // namespace quill
