/*
 * Shows won prizes in the top bar, flying them there or running the bar's earn animation. Keys
 * take part only when withKey is set. FlyPrizes skips types that don't animate.
 */
#include "game/lobby/BonusRewards.h"

#include "game/shell/topbar/FlyToTopBar.h"
#include "game/shell/topbar/UserDisplay.h"

namespace quill {
namespace {

bool Animates(ShopProductType type, bool withKey) {
    switch (type) {
        case ShopProductType::Coin:
        case ShopProductType::Ticket:
        case ShopProductType::Power:
            return true;
        case ShopProductType::Key:
            return withKey;
        default:
            return false;
    }
}

}  // namespace

void RunEarnAnimation(UserDisplay& bar, ShopProductType type, bool withKey) {
    if (type != ShopProductType::Key || withKey) bar.RunEarnAnimation(type);
}

void FlyPrizes(engine::World& world, const engine::Node* from,
               const std::vector<DailyWheelDataModel>& prizes, bool withKey) {
    bool flew = false;
    for (const DailyWheelDataModel& prize : prizes) {
        if (!Animates(prize.type, withKey)) continue;
        FlyToTopBar(world, from, prize.type, prize.value);
        flew = true;
    }
    // With no flight, as for an empty list or a lone Key without withKey, the bar's text is
    // refreshed here directly.
    if (!flew) UserDisplay::Instance(world).RefreshText(true);
}

}  // namespace quill
