#pragma once
// When the three daily bonuses come due (member `bonusTime`).
#include "common/util/DateTime.h"

namespace quill {

struct BonusTimeModel {
    DateTime levelBonusTime = MinDateTime();
    DateTime wheelBonusTime = MinDateTime();
    DateTime calendarBonusTime = MinDateTime();
    int calendarBonusDay = 0;  // sent back as `day`

    // Seconds until the bonus is due; 0 or less means due now.
    double LevelBonusTimeLeft() const { return LevelBonusTimeLeft(UtcNow()); }
    double WheelBonusTimeLeft() const { return WheelBonusTimeLeft(UtcNow()); }
    double CalendarBonusTimeLeft() const { return CalendarBonusTimeLeft(UtcNow()); }
    double LevelBonusTimeLeft(DateTime now) const { return SecondsUntil(levelBonusTime, now); }
    double WheelBonusTimeLeft(DateTime now) const { return SecondsUntil(wheelBonusTime, now); }
    double CalendarBonusTimeLeft(DateTime now) const {
        return SecondsUntil(calendarBonusTime, now);
    }

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("levelBonusTime", s.levelBonusTime);
        v("wheelBonusTime", s.wheelBonusTime);
        v("calendarBonusTime", s.calendarBonusTime);
        v("calendarBonusDay", s.calendarBonusDay);
    }
};

}  // namespace quill
