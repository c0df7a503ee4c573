#pragma once
// Wheel slices and calendar prizes (members `wheelBonus`, `calendarBonus`).
#include <vector>

#include "common/records/Enums.h"

namespace quill {

// One wheel slice, or one calendar prize.
struct DailyWheelDataModel {
    int id = 0;
    int p = 0;  // cumulative per-mille bound, tried in list order
    int value = 0;
    ShopProductType type = ShopProductType::None;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("id", s.id);
        v("p", s.p);
        v("value", s.value);
        v("type", s.type);
    }
};

struct DailyCalendarModel {
    std::vector<DailyWheelDataModel> weekly;
    std::vector<DailyWheelDataModel> monthly;

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("weekly", s.weekly);
        v("monthly", s.monthly);
    }
};

}  // namespace quill
