/*
 * Answers questions about loaded content: finding rooms, products, gifts and rewards, the current
 * tournament id, and the level for an amount of experience. The finders return pointers into the
 * content's own lists, or null without a match, so a pointer must not outlive that content. The
 * level methods rely on levelExpMin being non-empty and rising, which ContentLoader::Parse
 * enforces.
 */
#include "server/content/GameContent.h"

#include <algorithm>

namespace quill::server {

const std::array<const char*, kPowerItemCount> kPowerItemFields = {
    "itemCoin", "itemChest", "itemSingleDaub", "itemDoubleDaub", "itemBomb", "itemInstantBingo"};

const Room* GameContent::FindRoom(int id) const {
    for (const Room& room : rooms)
        if (room.id == id) return &room;
    return nullptr;
}

const Room* GameContent::FindTournamentRoom(int id) const {
    for (const Room& room : tournamentRooms)
        if (room.id == id) return &room;
    return nullptr;
}

bool TournamentReward::HasChest() const {
    for (int n : chest)
        if (n > 0) return true;
    return false;
}

const SpecialGift* SocialPlan::FindSpecial(const std::string& id) const {
    for (const SpecialGift& g : specialGifts)
        if (g.id == id) return &g;
    return nullptr;
}

int TournamentPlan::CurrentId(int64_t now) const {
    int64_t start = Epoch();
    if (now < start) return firstId;
    // Ids go up by one per whole period: with firstId 5 and a period of 100, 250 seconds after the
    // start gives 7.
    return firstId + static_cast<int>((now - start) / Period());
}

const TournamentReward* TournamentPlan::RewardFor(int64_t rank) const {
    for (const TournamentReward& r : rewards)
        if (rank >= r.rankMin && rank <= r.rankMax) return &r;
    return nullptr;
}

const ShopProduct* GameContent::FindProduct(const std::string& id) const {
    for (const ShopProduct& product : shop)
        if (product.productId == id) return &product;
    return nullptr;
}

int GameContent::LevelFor(int64_t exp) const {
    // Counts the thresholds at or below exp: with 0, 100, 250, exp 100 gives level 2. A negative
    // exp counts none and is raised to level 1.
    auto it = std::upper_bound(levelExpMin.begin(), levelExpMin.end(), exp);
    return std::max<int>(1, static_cast<int>(it - levelExpMin.begin()));
}

int64_t GameContent::ExpMin(int level) const {
    level = std::clamp<int>(level, 1, static_cast<int>(levelExpMin.size()));
    return levelExpMin[level - 1];
}

int64_t GameContent::ExpMax(int level) const {
    if (level < static_cast<int>(levelExpMin.size())) return levelExpMin[level];
    // The top level has no next threshold; keep the bar's span non-zero.
    int64_t last = levelExpMin.back();
    // Repeats the last level's span: 0, 100, 250 gives 250 + 150 = 400.
    int64_t step = levelExpMin.size() > 1 ? last - levelExpMin[levelExpMin.size() - 2] : 1;
    return last + std::max<int64_t>(step, 1);
}

}  // namespace quill::server
