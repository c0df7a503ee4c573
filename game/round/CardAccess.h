#pragma once
// What the accessibility settings change on one of the player's cards, kept
// in step with the settings every frame (they can change mid-round from the
// settings popup):
// - colour-safe daubs: beside its colour, a daubed cell of a called number
//   wears a ring, a daubed cell of a number not called yet a cross in its
//   top-left corner, and a called number still waiting for its daub (where
//   the card hints at it) a tick in its top-right corner;
// - large numbers: the cell numbers are drawn LARGE_NUMBER_SCALE times larger.
// The marks are pictures made on the cells the first time they are needed.
#include <cstdint>
#include <vector>

#include "engine/node/Component.h"

namespace quill {

class Card;

class CardAccess : public engine::Component {
  public:
    enum class Mark { None, Daubed, Called, Wrong };

    static constexpr const char* MARK_DAUBED = "cellMarkDaubed";
    static constexpr const char* MARK_CALLED = "cellMarkCalled";
    static constexpr const char* MARK_WRONG = "cellMarkWrong";
    static constexpr float LARGE_NUMBER_SCALE = 1.3f;

    Card* card = nullptr;

    void LateUpdate(double dt) override;

    // The shape a cell shows with colour-safe daubs on.
    Mark MarkOf(int index) const;

  private:
    void Refresh(bool colorSafe, bool large);

    // What was last drawn, so an unchanged card costs a comparison.
    std::uint64_t _drawnKey = ~std::uint64_t{0};
    std::vector<float> _baseSizes;
};

}  // namespace quill
