#pragma once
// The top bar's earn animation of a bonus prize, by the prize's kind.
#include <vector>

#include "common/records/DailyRewardModels.h"
#include "common/records/Enums.h"

namespace engine {
class Node;
class World;
}  // namespace engine

namespace quill {

class UserDisplay;

// Coin, Ticket and Power always animate; Key only where the bonus shows
// keys (the wheel); other kinds play nothing.
void RunEarnAnimation(UserDisplay& bar, ShopProductType type, bool withKey);

// The credited prizes fly from `from` into their counters, which count up as
// the pictures land (FlyToTopBar); the same kinds as RunEarnAnimation fly.
// With nothing to fly the figures count at once.
void FlyPrizes(engine::World& world, const engine::Node* from,
               const std::vector<DailyWheelDataModel>& prizes, bool withKey);

}  // namespace quill
