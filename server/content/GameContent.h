#pragma once
// Game content: rooms, levels, bonuses, shop. Operators edit it as one JSON
// file (assets/content/game.json); ContentLoader checks it at start, so the
// rules below can trust every number here.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/records/ThemeModel.h"

namespace quill::server {

// ShopProductType on the wire.
enum class GoodsType : int { None = 0, Coin = 1, Ticket = 2, Chest = 3, Key = 4, Power = 5 };

// The six power items, in UserModel order.
enum class PowerItem : int { Coin = 0, Chest, SingleDaub, DoubleDaub, Bomb, InstantBingo };
constexpr int kPowerItemCount = 6;
// UserModel field names of the six items, index = PowerItem.
extern const std::array<const char*, kPowerItemCount> kPowerItemFields;

// A room is the shared room record: the content file is read into the very
// record the login answer carries, so the two cannot drift apart.
using Room = ThemeModel;

// One prize of the wheel or the calendar, or the goods of a shop product.
struct Prize {
    int id = 0;
    int p = 0;  // cumulative per-mille bound (wheel only)
    int value = 0;
    GoodsType type = GoodsType::None;
    std::optional<PowerItem> item;  // which power item a Power prize gives
};

struct ShopProduct {
    std::string productId;
    GoodsType type = GoodsType::None;
    int paymentMethod = 0;  // 0 cash, 1 coin
    double price = 0;
    int bonusRate = 0;
    int value = 0;
    std::optional<PowerItem> item;
};

// A tournament reward for ranks rankMin … rankMax; a chest holds power items.
struct TournamentReward {
    int rankMin = 1, rankMax = 1;
    int ticket = 0, coin = 0;
    std::array<int, kPowerItemCount> chest{};
    bool HasChest() const;
};

// Tournaments follow each other without end: tournament firstId starts at
// `epoch`, each runs lengthSeconds, then scores are settled for
// calculatingSeconds before the next (id + 1) starts.
struct TournamentPlan {
    int64_t epoch = 0;
    int firstId = 1;
    int64_t lengthSeconds = 86400;
    int64_t calculatingSeconds = 3600;
    int roomId = 0;
    int rounds = 4;  // rounds per player, before bought extras
    // Score of a round: earnCoin × perCoin + daubCount × perDaub + bingoCount × perBingo.
    int perCoin = 1, perDaub = 1, perBingo = 1;
    std::vector<TournamentReward> rewards;  // by rising rank, not overlapping

    // Seconds a development server has pulled the schedule forward (the
    // endTournament command); shared by every copy of the plan.
    std::shared_ptr<std::atomic<int64_t>> pulled = std::make_shared<std::atomic<int64_t>>(0);

    int64_t Epoch() const { return epoch - pulled->load(); }
    int64_t Period() const { return lengthSeconds + calculatingSeconds; }
    // The tournament running or being settled at `now` (firstId before the epoch).
    int CurrentId(int64_t now) const;
    int64_t StartOf(int id) const { return Epoch() + (id - firstId) * Period(); }
    int64_t EndOf(int id) const { return StartOf(id) + lengthSeconds; }
    int64_t SettledAt(int id) const { return StartOf(id) + Period(); }
    const TournamentReward* RewardFor(int64_t rank) const;
};

// A gift the operators send from the game itself (an inbox entry of type 2).
struct SpecialGift {
    std::string id;
    int coin = 0, ticket = 0;
};

struct SocialPlan {
    int giftTicket = 1;    // a friend's free gift, once per friend per UTC day
    int inviteTicket = 1;  // the inviter's bonus when an invited account accepts
    std::vector<SpecialGift> specialGifts;
    const SpecialGift* FindSpecial(const std::string& id) const;
};

struct PromotionOffer {
    int id = 0;
    std::string offerId;    // unique over all promotions
    std::string productId;  // store product (cash) or a name of the offer (coin)
    int available = 1;      // purchases allowed per account
    int paymentMethod = 0;  // 0 cash, 1 coin (price 0: free)
    double price = 0;
    int bonusRate = 0;
    int coin = 0, ticket = 0, key = 0;
    int itemRandom = 0;  // power items of kinds drawn at purchase
    std::array<int, kPowerItemCount> items{};
    double buttonX = 0, buttonY = 0, buttonW = 0, buttonH = 0;
    int buttonHue = 0;
};

// A time-limited promotion: type 0 bundle (cash offers), 1 combo (offer n on
// sale once offer n - 1 is sold out).
struct Promotion {
    int promotionId = 0;
    int type = 0;
    std::string imageUrl, iconUrl, bannerUrl;
    int64_t startTime = 0, endTime = 0;  // running in [startTime, endTime)
    std::vector<PromotionOffer> offers;
    bool RunningAt(int64_t now) const { return now >= startTime && now < endTime; }
};

struct ServerConfig {
    int collectionBonusMultiplier = 10;
    int dailyBonusDefault = 30;
    bool isForceUpdate = false;
    std::string updateVersion = "1.0.0";
    std::string updateUrl;
    int videoAdsTicketCount = 3;
    bool useAppleId = false;
};

struct StartingBalance {
    int coin = 0, ticket = 0, key = 0;
    std::array<int, kPowerItemCount> items{};
};

struct GameContent {
    ServerConfig config;
    int64_t sessionTtlSeconds = int64_t{30} * 86400;
    int avatarCount = 1;
    StartingBalance newAccount;
    std::vector<int64_t> levelExpMin;  // index = level - 1; [0] is 0
    std::vector<Room> rooms;           // classic rooms, lobby order
    std::vector<Room> tournamentRooms;
    int64_t levelBonusPeriod = 86400;
    int64_t wheelPeriod = 86400;
    std::vector<Prize> wheel;  // 8 slices, id = position
    int64_t calendarPeriod = 86400;
    std::array<std::vector<Prize>, 7> calendarWeekly;   // by week day 1..7
    std::map<int, std::vector<Prize>> calendarMonthly;  // milestone month day -> chest prizes
    std::vector<ShopProduct> shop;
    std::vector<std::string> iapConsumable;  // store ids beyond the cash shop products
    int rewardedVideoDailyCap = 10;
    TournamentPlan tournament;
    SocialPlan social;
    std::vector<Promotion> promotions;

    const Room* FindRoom(int id) const;  // classic rooms only
    const Room* FindTournamentRoom(int id) const;
    const ShopProduct* FindProduct(const std::string& id) const;
    // Level for an experience total, and the span [expMin, expMax) of that level.
    int LevelFor(int64_t exp) const;
    int64_t ExpMin(int level) const;
    int64_t ExpMax(int level) const;
};

}  // namespace quill::server
