#include "game/lobby/BonusRewards.h"

#include "game/shell/topbar/UserDisplay.h"

namespace quill {

void RunEarnAnimation(UserDisplay& bar, ShopProductType type, bool withKey) {
    switch (type) {
        case ShopProductType::Coin:
            bar.RunCoinAnimation();
            break;
        case ShopProductType::Ticket:
            bar.RunTicketAnimation();
            break;
        case ShopProductType::Power:
            bar.RunPowerAnimation();
            break;
        case ShopProductType::Key:
            if (withKey) bar.RunKeyAnimation();
            break;
        default:
            break;
    }
}

}  // namespace quill
