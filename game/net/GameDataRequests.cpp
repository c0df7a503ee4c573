/*
 * Copies game state into the plain inputs of the wire builders, without changing GameData. The
 * results are independent snapshots, so a round report has to be taken before the counters are
 * reset for another round.
 */
#include "game/net/GameDataRequests.h"

#include "game/net/GameData.h"

namespace quill::api {

RequestContext ForPlayer(RequestContext device, const GameData& data,
                         const std::optional<std::string>& facebookToken) {
    device.userId = data.user.userId;
    // A token the caller still holds is dropped for a player signed in another way.
    device.facebookToken = data.IsFB() ? facebookToken : std::nullopt;
    return device;
}

RoundReport RoundReportOf(const GameData& d) {
    RoundReport rr;
    rr.themeId = d.currentTheme ? d.currentTheme->id : 0;
    rr.cardCount = d.cardCount;
    rr.bingoCount = d.bingoCount;
    rr.daubCount = d.daubCount;
    // Earned and used amounts are reported side by side, not netted: 5 tickets earned and 2 used
    // go out as 5 and 2.
    rr.earnExp = d.earnProperty.Exp();
    rr.earnCoin = d.earnProperty.Coin();
    rr.earnTicket = d.earnProperty.Ticket();
    rr.earnKey = d.earnProperty.Key();
    rr.earnCollection = d.earnProperty.Collection();
    rr.usedTicket = d.usedProperty.Ticket();
    rr.usedKey = d.usedProperty.Key();
    rr.usedItemCoin = d.usedProperty.ItemCoin();
    rr.usedItemChest = d.usedProperty.ItemChest();
    rr.usedItemSingleDaub = d.usedProperty.ItemDaubSingle();
    rr.usedItemDoubleDaub = d.usedProperty.ItemDaubDouble();
    rr.usedItemBomb = d.usedProperty.ItemBomb();
    rr.usedItemInstantBingo = d.usedProperty.ItemInstant();
    rr.autoDaubCount = d.autoDaubCount;
    return rr;
}

}  // namespace quill::api
