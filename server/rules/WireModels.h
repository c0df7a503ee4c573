#pragma once
// The server's records as the game reads them: member names and value forms
// of the wire (ints, ISO UTC times, "d.hh:mm:ss" spans, enum values).

#include <nlohmann/json.hpp>

#include "server/content/GameContent.h"
#include "server/store/Records.h"

namespace quill::server::wire {

using nlohmann::json;

json Config(const ServerConfig& config);
json User(const AccountRow& account, const GameContent& content, int64_t now);
json Collection(const CollectionMap& collections);
json Theme(const Room& room);
json Themes(const std::vector<Room>& rooms);
json BonusTime(const AccountRow& account);
json WheelBonus(const GameContent& content);
// The prizes of the account's next calendar collection: that week day's and
// the next milestone chest's.
json CalendarBonus(const GameContent& content, int calendarDay);
json ShopProducts(const GameContent& content);
json IapConsumable(const GameContent& content);
json ShopResult(const Wallet& delivered);
json Friends(const std::vector<FriendRow>& friends);

// Goods of a prize or product as a wallet change.
Wallet GoodsWallet(GoodsType type, int value, const std::optional<PowerItem>& item);

// The account's complete collections (all 16 pieces).
int CompleteCollections(const CollectionMap& collections);

}  // namespace quill::server::wire
