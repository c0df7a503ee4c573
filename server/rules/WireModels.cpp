#include "server/rules/WireModels.h"

#include <algorithm>
#include <cstdio>

#include "server/core/TimeText.h"

namespace quill::server::wire {

json Config(const ServerConfig& c) {
    return json{{"collectionBonusMultiplier", c.collectionBonusMultiplier},
                {"dailyBonusDefault", c.dailyBonusDefault},
                {"isForceUpdate", c.isForceUpdate},
                {"updateVersion", c.updateVersion},
                {"updateUrl", c.updateUrl},
                {"videoAdsTicketCount", c.videoAdsTicketCount},
                {"useAppleId", c.useAppleId}};
}

json User(const AccountRow& a, const GameContent& content, int64_t now) {
    char support[32];
    std::snprintf(support, sizeof support, "QM%08lld", static_cast<long long>(a.id));
    json u = {{"userId", std::to_string(a.id)},
              {"supportId", support},
              {"avatar", a.avatar},
              {"name", a.name},
              {"level", a.level},
              {"exp", a.exp},
              {"expMin", content.ExpMin(a.level)},
              {"expMax", content.ExpMax(a.level)},
              {"coin", a.wallet.coin},
              {"ticket", a.wallet.ticket},
              {"key", a.wallet.key}};
    for (int i = 0; i < kPowerItemCount; ++i) u[kPowerItemFields[i]] = a.wallet.items[i];
    u["bingoCount"] = a.bingoCount;
    u["playSince"] = TimeSpanText(now - a.createdAt);
    u["tutorial"] = a.tutorial;
    return u;
}

json Collection(const CollectionMap& collections) {
    json out = json::object();
    for (const auto& [themeId, pieces] : collections) out[std::to_string(themeId)] = pieces;
    return out;
}

json Theme(const Room& r) {
    return json{{"id", r.id},
                {"name", r.name},
                {"openLevel", r.openLevel},
                {"cardCountMax", r.cardCountMax},
                {"cardPrice", r.cardPrice},
                {"cardPriceType", r.cardPriceType},
                {"winPatterns", r.winPatterns},
                {"autoPrice", r.autoPrice},
                {"daubExp", r.daubExp},
                {"bingoTicket", r.bingoTicket},
                {"bingoCoin", r.bingoCoin},
                {"winMultiplier", r.winMultiplier},
                {"itemExp", r.itemExp},
                {"itemCoin", r.itemCoin},
                {"itemChest", r.itemChest},
                {"itemKey", r.itemKey},
                {"chestExp", r.chestExp},
                {"chestCoin", r.chestCoin},
                {"chestTicket", r.chestTicket},
                {"chestKey", r.chestKey},
                {"chestCollection", r.chestCollection},
                {"playerMin", r.playerMin},
                {"playerMax", r.playerMax},
                {"playerFree", r.playerFree},
                {"playerInstant", r.playerInstant},
                {"playerPower", r.playerPower},
                {"playerMiss", r.playerMiss}};
}

json Themes(const std::vector<Room>& rooms) {
    json out = json::array();
    for (const Room& r : rooms) out.push_back(Theme(r));
    return out;
}

json BonusTime(const AccountRow& a) {
    return json{{"levelBonusTime", IsoUtc(a.levelBonusAt)},
                {"wheelBonusTime", IsoUtc(a.wheelBonusAt)},
                {"calendarBonusTime", IsoUtc(a.calendarBonusAt)},
                {"calendarBonusDay", a.calendarDay}};
}

static json PrizeJson(const Prize& p) {
    return json{{"id", p.id}, {"p", p.p}, {"value", p.value}, {"type", static_cast<int>(p.type)}};
}

json WheelBonus(const GameContent& content) {
    json out = json::array();
    for (const Prize& p : content.wheel) out.push_back(PrizeJson(p));
    return out;
}

json CalendarBonus(const GameContent& content, int calendarDay) {
    json weekly = json::array(), monthly = json::array();
    for (const Prize& p : content.calendarWeekly[calendarDay % 7]) weekly.push_back(PrizeJson(p));
    int monthDay = calendarDay % 30 + 1;
    auto it = content.calendarMonthly.lower_bound(monthDay);
    if (it != content.calendarMonthly.end())
        for (const Prize& p : it->second) monthly.push_back(PrizeJson(p));
    return json{{"weekly", weekly}, {"monthly", monthly}};
}

json ShopProducts(const GameContent& content) {
    json out = json::array();
    for (const ShopProduct& p : content.shop)
        out.push_back(json{{"productId", p.productId},
                           {"type", static_cast<int>(p.type)},
                           {"paymentMethod", p.paymentMethod},
                           {"price", p.price},
                           {"bonusRate", p.bonusRate},
                           {"value", p.value}});
    return out;
}

json IapConsumable(const GameContent& content) {
    json out = json::array();
    for (const ShopProduct& p : content.shop)
        if (p.paymentMethod == 0) out.push_back(p.productId);
    for (const std::string& id : content.iapConsumable) out.push_back(id);
    return out;
}

json ShopResult(const Wallet& d) {
    json r = {{"ticket", d.ticket}, {"coin", d.coin}, {"key", d.key}};
    for (int i = 0; i < kPowerItemCount; ++i) r[kPowerItemFields[i]] = d.items[i];
    return r;
}

json Friends(const std::vector<FriendRow>& friends) {
    json out = json::array();
    // Gifts are not served yet, so no friend can be sent one.
    for (const FriendRow& f : friends)
        out.push_back(json{{"facebookId", f.facebookId}, {"name", f.name}, {"level", f.level},
                           {"canGift", false}});
    return out;
}

Wallet GoodsWallet(GoodsType type, int value, const std::optional<PowerItem>& item) {
    Wallet w;
    switch (type) {
        case GoodsType::Coin: w.coin = value; break;
        case GoodsType::Ticket: w.ticket = value; break;
        case GoodsType::Key: w.key = value; break;
        case GoodsType::Power:
            if (item) w.items[static_cast<int>(*item)] = value;
            break;
        default: break;
    }
    return w;
}

int CompleteCollections(const CollectionMap& collections) {
    int complete = 0;
    for (const auto& [id, pieces] : collections) {
        int sum = 0;
        for (int p : pieces) sum += p;
        if (sum == 16) ++complete;
    }
    return complete;
}

}  // namespace quill::server::wire
