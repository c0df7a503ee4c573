#pragma once
// The server's rows turned into the game's records (game/data) and written by
// the records' own JSON rules, so both ends read and write the same records
// with the same code.

#include <map>
#include <string>

#include "common/records/UserCollectionModel.h"
#include "server/content/GameContent.h"
#include "server/store/Records.h"

namespace quill::server::wire {

OrderedJson Config(const ServerConfig& config);
OrderedJson User(const AccountRow& account, const GameContent& content, int64_t now);
UserCollectionModel CollectionModel(const CollectionMap& collections);
// The player's pieces of every classic room in `rooms`.
OrderedJson Collection(const CollectionMap& collections, const std::vector<Room>& rooms);
OrderedJson Themes(const std::vector<Room>& rooms);
OrderedJson BonusTime(const AccountRow& account);
OrderedJson WheelBonus(const GameContent& content);
// The prizes of the account's next calendar collection: that week day's and
// the next milestone chest's.
OrderedJson CalendarBonus(const GameContent& content, int calendarDay);
OrderedJson ShopProducts(const GameContent& content);
OrderedJson IapConsumable(const GameContent& content);
OrderedJson ShopResult(const Wallet& delivered);
// devPictures: each friend's picture address is the development server's.
OrderedJson Friends(const std::vector<FriendRow>& friends, bool devPictures);
// The promotions running at `now`, with the account's bought counts.
OrderedJson Promotions(const GameContent& content, const std::map<std::string, int>& owns,
                       int64_t now);

// Goods of a prize or product as a wallet change.
Wallet GoodsWallet(GoodsType type, int value, const std::optional<PowerItem>& item);

}  // namespace quill::server::wire
