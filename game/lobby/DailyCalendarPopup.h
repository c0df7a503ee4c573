#pragma once
// The daily calendar: a seven-day strip of day prizes and a 30-day bar with
// chests on days 8, 15, 22 and 30. Collecting a day plays the day's
// animation, advances the bar, and on a chest day opens the chest and shows
// its prizes in DailyCalendarItemPopup. A refused collect (the day was
// collected on another device, the day or the clock disagree with the
// server) closes the popup with the server's timers and prizes. The back key
// closes it until a collect is on its way or has succeeded.
//
// Animation states of `anim` (with the layout), {0} = weekday 1-7:
// "Reward Daily Open {0}", "Reward Daily {0}" (ends with
// OnCollectAnimationFinished), "Reward Daily Close {0}" (ends by closing)
// and "Reward Daily Close {0} Gift".
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/records/DailyRewardModels.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Animator;
}

namespace quill {

class DailyCalendarPopup : public TarnPopup {
  public:
    static constexpr float BAR_LEFT = -249;
    static constexpr float UNITS_PER_DAY = 506.0f / 30.0f;
    static constexpr std::array<int, 4> CHEST_DAYS = {8, 15, 22, 30};
    static constexpr float BLACK_ALPHA = 0.72f;
    static constexpr double BLACK_SECONDS = 0.33;
    static constexpr double BAR_SECONDS = 5.0 / 12.0;
    static constexpr double CHEST_POPUP_DELAY = 3.2166667;

    engine::Animator* anim = nullptr;
    engine::Node* imgBlack = nullptr;
    engine::Node* imgProgress = nullptr;
    engine::Node* rtProgressHead = nullptr;
    std::array<engine::Node*, 4> giftBoxes{};
    // The amount labels over the week strip's prize pictures, days 1-7. The
    // data carries the prizes of the day to collect only, so that day's
    // label is the one filled and shown.
    std::array<engine::Node*, 7> txtWeeklyValues{};
    int weeklyDay = 1;
    int monthlyDay = 1;
    bool isCollected = false;
    std::optional<DailyCalendarModel> bonusData;

    static int WeeklyDay(int calendarBonusDay) { return calendarBonusDay % 7 + 1; }
    static int MonthlyDay(int calendarBonusDay) { return calendarBonusDay % 30 + 1; }
    // Where the bar's head stands after `days` collected days this month.
    static float HeadX(int days) { return days * UNITS_PER_DAY + BAR_LEFT; }
    // The chest of a month day (0-3), -1 on other days.
    static int ChestIndex(int day);
    // "1,000", or "20 + 1" for a day of several prizes; "" for none.
    static std::string AmountText(const std::vector<DailyWheelDataModel>& prizes);

    void Start() override;
    void OnClickCollect();
    void OnCollectAnimationFinished();
    void OnBackButtonPressed() override;

  private:
    void OpenChest(int chest);
    void ShowChestPrizes();
    void FadeBlack(float alpha, double delay);
};

}  // namespace quill
