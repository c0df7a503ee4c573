/*
 * Copies account rows, wallets, friend rows and configured content into record structs, and hands
 * those to their JSON writers. The conversions keep no state: each call works from its arguments
 * and returns a fresh value, so the caller supplies the clock wherever time matters. Small helpers
 * at the top narrow 64-bit numbers, wrap Unix seconds and convert prizes for the functions below
 * them. GoodsWallet is the exception in direction, as it builds a wallet change instead of JSON.
 */
#include "server/rules/WireModels.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "common/records/BonusTimeModel.h"
#include "common/records/ConfigModel.h"
#include "common/records/DailyRewardModels.h"
#include "common/records/PromotionModels.h"
#include "common/records/ShopModels.h"
#include "common/records/SocialModels.h"
#include "common/records/ThemeModel.h"
#include "common/records/UserModel.h"
#include "server/core/DevPictureAddress.h"

namespace quill::server::wire {
namespace {

// The records hold 32-bit ints; balances are kept inside that range by the
// ledger, counters that only grow are held at its top.
int Int(int64_t v) {
    // The clamp must come before the cast, which alone would wrap: 3,000,000,000 becomes
    // 2,147,483,647 here instead of a negative balance.
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                std::numeric_limits<int32_t>::max()));
}

DateTime At(int64_t unixSeconds) {
    return DateTime{std::chrono::seconds(unixSeconds)};
}

// The type is carried over by number without a check, so the content's numbers must match the
// values of ShopProductType.
DailyWheelDataModel PrizeModel(const Prize& p) {
    DailyWheelDataModel m;
    m.id = p.id;
    m.p = p.p;
    m.value = p.value;
    m.type = static_cast<ShopProductType>(p.type);
    return m;
}

}  // namespace

// Only the fields copied here reach the client; a new ServerConfig field stays on the server until
// it gets a line of its own.
OrderedJson Config(const ServerConfig& c) {
    ConfigModel m;
    m.collectionBonusMultiplier = c.collectionBonusMultiplier;
    m.dailyBonusDefault = c.dailyBonusDefault;
    m.isForceUpdate = c.isForceUpdate;
    m.updateVersion = c.updateVersion;
    m.updateUrl = c.updateUrl;
    m.videoAdsTicketCount = c.videoAdsTicketCount;
    m.useAppleId = c.useAppleId;
    return ToJson(m);
}

OrderedJson User(const AccountRow& a, const GameContent& content, int64_t now) {
    char support[32];
    // Pads to at least eight digits and never cuts a longer id: 42 gives QM00000042 and 123456789
    // gives QM123456789. The longest 64-bit number still fits the 32 bytes with its prefix and
    // terminator.
    std::snprintf(support, sizeof support, "QM%08lld", static_cast<long long>(a.id));
    UserModel u;
    u.userId = std::to_string(a.id);
    u.supportId = support;
    u.avatar = a.avatar;
    u.name = a.name;
    u.level = a.level;
    u.exp = Int(a.exp);
    // The level's experience bounds are looked up in the content, not stored with the account, so
    // a content change moves them for existing players too.
    u.expMin = Int(content.ExpMin(a.level));
    u.expMax = Int(content.ExpMax(a.level));
    u.coin = Int(a.wallet.coin);
    u.ticket = Int(a.wallet.ticket);
    u.key = Int(a.wallet.key);
    const auto& items = a.wallet.items;
    // The item slots are indexed by PowerItem, so the order of that enum decides which stored
    // count lands in which field.
    u.itemCoin = Int(items[static_cast<int>(PowerItem::Coin)]);
    u.itemChest = Int(items[static_cast<int>(PowerItem::Chest)]);
    u.itemSingleDaub = Int(items[static_cast<int>(PowerItem::SingleDaub)]);
    u.itemDoubleDaub = Int(items[static_cast<int>(PowerItem::DoubleDaub)]);
    u.itemBomb = Int(items[static_cast<int>(PowerItem::Bomb)]);
    u.itemInstantBingo = Int(items[static_cast<int>(PowerItem::InstantBingo)]);
    u.bingoCount = Int(a.bingoCount);
    // Seconds since the account was created, held at zero when createdAt lies after now. Created
    // at 1000 and asked at 1600 gives 600.
    u.playSince = std::chrono::seconds(std::max<int64_t>(0, now - a.createdAt));
    u.tutorial = a.tutorial;
    return ToJson(u);
}

// Holds only the themes that have an entry in the map; Collection adds the untouched rooms
// afterwards.
UserCollectionModel CollectionModel(const CollectionMap& collections) {
    UserCollectionModel m;
    for (const auto& [themeId, pieces] : collections)
        m.themes[themeId] = std::vector<int>(pieces.begin(), pieces.end());
    return m;
}

// Starts from the stored pieces and fills the gaps. try_emplace leaves an existing entry alone, so
// a room the player has pieces of is not reset to zeros, and a stored theme outside `rooms` stays
// in the answer.
OrderedJson Collection(const CollectionMap& collections, const std::vector<Room>& rooms) {
    UserCollectionModel m = CollectionModel(collections);
    // Every classic room goes out, empty ones as 16 zeros: the client can only
    // award a piece of a room it knows the missing pieces of.
    for (const Room& room : rooms)
        m.themes.try_emplace(room.id, UserCollectionModel::PIECE_COUNT, 0);
    return UserCollectionModel::WriteJson(m);
}

OrderedJson Themes(const std::vector<Room>& rooms) {
    return ToJson(rooms);
}

OrderedJson BonusTime(const AccountRow& a) {
    BonusTimeModel m;
    m.levelBonusTime = At(a.levelBonusAt);
    m.wheelBonusTime = At(a.wheelBonusAt);
    m.calendarBonusTime = At(a.calendarBonusAt);
    m.calendarBonusDay = a.calendarDay;
    return ToJson(m);
}

OrderedJson WheelBonus(const GameContent& content) {
    std::vector<DailyWheelDataModel> out;
    // The prizes keep the content's order.
    for (const Prize& p : content.wheel) out.push_back(PrizeModel(p));
    return ToJson(out);
}

OrderedJson CalendarBonus(const GameContent& content, int calendarDay) {
    DailyCalendarModel m;
    // The day counts from zero and must not be negative, since it indexes the week directly: day 9
    // takes entry 9 % 7 = 2.
    for (const Prize& p : content.calendarWeekly[calendarDay % 7])
        m.weekly.push_back(PrizeModel(p));
    // Milestones are keyed by day of a 30-day cycle counted from 1, hence the + 1. Day 9 searches
    // from key 10, so with chests at 7 and 14 it finds 14; day 30 starts over at key 1.
    auto chest = content.calendarMonthly.lower_bound(calendarDay % 30 + 1);
    // Past the cycle's last milestone there is no chest to show, and the monthly list stays empty
    // instead of wrapping to the first one.
    if (chest != content.calendarMonthly.end())
        for (const Prize& p : chest->second) m.monthly.push_back(PrizeModel(p));
    return ToJson(m);
}

OrderedJson ShopProducts(const GameContent& content) {
    std::vector<ShopProductModel> out;
    for (const ShopProduct& p : content.shop) {
        ShopProductModel m;
        m.productId = p.productId;
        // Type and payment method are cast from the content's plain numbers, so both enums must
        // keep their numeric values.
        m.type = static_cast<ShopProductType>(p.type);
        m.paymentMethod = static_cast<PaymentMethod>(p.paymentMethod);
        m.price = static_cast<float>(p.price);
        m.bonusRate = p.bonusRate;
        m.value = p.value;
        out.push_back(std::move(m));
    }
    return ToJson(out);
}

OrderedJson IapConsumable(const GameContent& content) {
    OrderedJson out = OrderedJson::array();
    // Payment method 0 is cash, the only kind that goes through the store.
    for (const ShopProduct& p : content.shop)
        if (p.paymentMethod == 0) out.push_back(p.productId);
    // These ids are appended as they stand. Only the promotion offers below are checked against
    // the list so far, which keeps an offer that shares a shop product from being listed twice.
    // Offers count whether or not their promotion is running.
    for (const std::string& id : content.iapConsumable) out.push_back(id);
    // Promotion offers paid in cash are store products too.
    for (const Promotion& promotion : content.promotions)
        for (const PromotionOffer& o : promotion.offers)
            if (o.paymentMethod == 0 && std::find(out.begin(), out.end(), o.productId) == out.end())
                out.push_back(o.productId);
    return out;
}

// Reports the amounts in the wallet passed in, not the account's balances, so the caller passes
// what was just delivered.
OrderedJson ShopResult(const Wallet& d) {
    ShopResultModel m;
    m.ticket = Int(d.ticket);
    m.coin = Int(d.coin);
    m.key = Int(d.key);
    m.itemCoin = Int(d.items[static_cast<int>(PowerItem::Coin)]);
    m.itemChest = Int(d.items[static_cast<int>(PowerItem::Chest)]);
    m.itemSingleDaub = Int(d.items[static_cast<int>(PowerItem::SingleDaub)]);
    m.itemDoubleDaub = Int(d.items[static_cast<int>(PowerItem::DoubleDaub)]);
    m.itemBomb = Int(d.items[static_cast<int>(PowerItem::Bomb)]);
    m.itemInstantBingo = Int(d.items[static_cast<int>(PowerItem::InstantBingo)]);
    return ToJson(m);
}

OrderedJson Friends(const std::vector<FriendRow>& friends, bool devPictures) {
    std::vector<FriendModel> out;
    for (const FriendRow& f : friends) {
        FriendModel m;
        m.facebookId = f.facebookId;
        m.name = f.name;
        m.level = f.level;
        m.canGift = f.canGift;
        // Without devPictures the address keeps the record's default.
        if (devPictures) m.pictureUrl = DevPictureAddress(f.facebookId);
        out.push_back(std::move(m));
    }
    return ToJson(out);
}

OrderedJson Promotions(const GameContent& content, const std::map<std::string, int>& owns,
                       int64_t now) {
    std::vector<PromotionModel> out;
    for (const Promotion& p : content.promotions) {
        // A promotion outside its running time is left out entirely, with its offers.
        if (!p.RunningAt(now)) continue;
        PromotionModel m;
        m.promotionId = p.promotionId;
        m.type = static_cast<PromotionType>(p.type);
        m.imageUrl = p.imageUrl;
        m.iconUrl = p.iconUrl;
        m.bannerUrl = p.bannerUrl;
        m.endTime = At(p.endTime);
        for (const PromotionOffer& o : p.offers) {
            PromotionOfferModel om;
            om.id = o.id;
            om.promotionId = p.promotionId;
            om.offerId = o.offerId;
            om.productId = o.productId;
            // The counts are keyed by offer id, not by product id. An offer missing from the map
            // was not bought yet and goes out as 0.
            auto it = owns.find(o.offerId);
            om.own = it == owns.end() ? 0 : it->second;
            om.available = o.available;
            om.paymentMethod = static_cast<PaymentMethod>(o.paymentMethod);
            om.price = static_cast<float>(o.price);
            om.bonusRate = o.bonusRate;
            om.coin = o.coin;
            om.ticket = o.ticket;
            om.key = o.key;
            om.itemRandom = o.itemRandom;
            // Slots are taken by position here: coin, chest, single daub, double daub, bomb,
            // instant bingo. The content's item array must keep that order.
            om.itemCoin = o.items[0];
            om.itemChest = o.items[1];
            om.itemSingleDaub = o.items[2];
            om.itemDoubleDaub = o.items[3];
            om.itemBomb = o.items[4];
            om.itemInstantBingo = o.items[5];
            om.buttonX = static_cast<float>(o.buttonX);
            om.buttonY = static_cast<float>(o.buttonY);
            om.buttonW = static_cast<float>(o.buttonW);
            om.buttonH = static_cast<float>(o.buttonH);
            om.buttonHue = o.buttonHue;
            m.offers.push_back(std::move(om));
        }
        out.push_back(std::move(m));
    }
    return ToJson(out);
}

// Sets at most one amount. For example Power, 3 and Bomb put 3 in the bomb slot and leave coins,
// tickets and keys alone.
Wallet GoodsWallet(GoodsType type, int value, const std::optional<PowerItem>& item) {
    Wallet w;
    switch (type) {
        case GoodsType::Coin:
            w.coin = value;
            break;
        case GoodsType::Ticket:
            w.ticket = value;
            break;
        case GoodsType::Key:
            w.key = value;
            break;
        case GoodsType::Power:
            // A power prize without a chosen item adds nothing, so the caller has to pick the
            // item, for instance for a random one, before calling.
            if (item) w.items[static_cast<int>(*item)] = value;
            break;
        // Goods of other types have no place in a wallet and yield no change; a caller that grants
        // them must do so separately.
        default:
            break;
    }
    return w;
}

}  // namespace quill::server::wire
