/*
 * Fills up to three gift slots with a chest's monthly prizes and, on collecting, sends the
 * credited prizes flying to the top bar. SetData keeps the data in bonusData, which OnClickCollect
 * reads later, so it has to run before the click.
 */
#include "game/lobby/DailyCalendarItemPopup.h"

#include <string>

#include "engine/ui/Animator.h"
#include "game/lobby/BonusRewards.h"
#include "game/shell/SpritePool.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/PopupParts.h"

namespace quill {

void DailyCalendarItemPopup::SetData(const std::optional<DailyCalendarModel>& data) {
    bonusData = data;
    if (!data) return;
    const int n = static_cast<int>(data->monthly.size());
    engine::World* world = GetWorld();
    for (int i = 0; i < n; ++i) {
        // With two prizes, i = 0 and 1 give slots 1 and 2; with three they give 0 to 2. Slots no
        // prize maps to are left as the layout has them.
        const int slot = SlotOf(i, n);
        // Three slots: a fourth prize has nowhere to go.
        if (slot >= static_cast<int>(gifts.size())) break;
        const DailyWheelDataModel& prize = data->monthly[i];
        parts::Show(gifts[slot], true);
        parts::SetText(txtValues[slot], std::to_string(prize.value));
        if (!world) continue;
        const SpritePool& sprites = SpritePool::Instance(*world);
        switch (prize.type) {
            case ShopProductType::Coin:
                sprites.dailyBonusCoin.ApplyTo(images[slot]);
                break;
            case ShopProductType::Ticket:
                sprites.dailyBonusTicket.ApplyTo(images[slot]);
                break;
            case ShopProductType::Power:
                sprites.dailyBonusPower.ApplyTo(images[slot]);
                break;
            default:
                break;
        }
    }
}

void DailyCalendarItemPopup::OnClickCollect() {
    if (anim && anim->HasState("Gifts Disappear")) {
        anim->Play("Gifts Disappear");
    }
    if (engine::World* world = GetWorld()) {
        std::vector<DailyWheelDataModel> prizes;
        if (bonusData) {
            // The day's weekly prize flies along with the chest's, because DailyCalendarPopup
            // skips its own flight on chest days.
            prizes = bonusData->monthly;
            prizes.insert(prizes.end(), bonusData->weekly.begin(), bonusData->weekly.end());
        }
        FlyPrizes(*world, &GetNode(), prizes, false);
    }
    // Without that animation nothing else would end the popup, so it closes here.
    if (!anim || !anim->HasState("Gifts Disappear")) Close();
}

}  // namespace quill
