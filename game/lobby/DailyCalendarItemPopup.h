#pragma once
// The prizes of a calendar chest: up to three gifts with their amounts.
// Collecting plays "Gifts Disappear", whose end closes the popup; the back
// key does nothing.
#include <array>
#include <optional>

#include "common/records/DailyRewardModels.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Animator;
}

namespace quill {

class DailyCalendarItemPopup : public TarnPopup {
  public:
    engine::Animator* anim = nullptr;
    std::array<engine::Node*, 3> gifts{};
    std::array<engine::Node*, 3> txtValues{};
    std::array<engine::Node*, 3> images{};
    std::optional<DailyCalendarModel> bonusData;

    // The slot of monthly prize i of n: two prizes take the middle and
    // right slots, otherwise prizes start at the left.
    static int SlotOf(int i, int n) { return n == 2 ? i + 1 : i; }

    void SetData(const std::optional<DailyCalendarModel>& data);
    void OnClickCollect();
    void OnBackButtonPressed() override {}
};

}  // namespace quill
