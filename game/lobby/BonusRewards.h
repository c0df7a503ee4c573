#pragma once
// The top bar's earn animation of a bonus prize, by the prize's kind.
#include "common/records/Enums.h"

namespace quill {

class UserDisplay;

// Coin, Ticket and Power always animate; Key only where the bonus shows
// keys (the wheel); other kinds play nothing.
void RunEarnAnimation(UserDisplay& bar, ShopProductType type, bool withKey);

}  // namespace quill
