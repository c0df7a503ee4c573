/*
 * Turns the text of a JSON content document into a GameContent, or into a Status that says what is
 * wrong with it. LoadFile reads the whole file and hands it to Parse, which walks the sections in
 * turn and passes one ContentChecker to the helpers that read rooms, prizes and goods. Reading
 * goes on after a bad value, and the GameContent is given out only if the checker holds no errors
 * at the end. The order of sections matters for tournamentRooms, which must be read before
 * tournament because the plan's roomId is looked up among them.
 */
#include "server/content/ContentLoader.h"

#include "server/content/ContentChecker.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace quill::server {
namespace {

using nlohmann::json;

// Held as int64_t because it serves as a bound for Int, which compares in 64 bits before the
// callers here cast the result down to int.
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

// Matching is exact and case-sensitive, so "coin" gives nullopt.
std::optional<GoodsType> GoodsFromName(const std::string& s) {
    if (s == "Coin") return GoodsType::Coin;
    if (s == "Ticket") return GoodsType::Ticket;
    if (s == "Key") return GoodsType::Key;
    if (s == "Power") return GoodsType::Power;
    return std::nullopt;
}

// A name's position in kPowerItemFields is its enum value: "itemBomb" at index 4 becomes PowerItem
// 4. The array and the enum therefore have to keep the same order.
std::optional<PowerItem> ItemFromName(const std::string& s) {
    for (int i = 0; i < kPowerItemCount; ++i)
        if (s == kPowerItemFields[i]) return static_cast<PowerItem>(i);
    return std::nullopt;
}

// A prize or the goods of a product: type, value and, for Power, which item.
void ReadGoods(ContentChecker& c, const json& j, const std::string& path, GoodsType& type,
               int& value, std::optional<PowerItem>& item) {
    std::string t = c.Text(j, path, "type");
    auto goods = GoodsFromName(t);
    // Text returns "" after reporting a missing or mistyped member, so the test on t avoids a
    // second message for the same fault.
    if (!goods && !t.empty()) c.Fail(path + ".type", "must be Coin, Ticket, Key or Power");
    type = goods.value_or(GoodsType::None);
    value = static_cast<int>(c.Int(j, path, "value", 1, 1000000));
    if (type == GoodsType::Power) {
        std::string name = c.Text(j, path, "item");
        item = ItemFromName(name);
        if (!item && !name.empty())
            c.Fail(path + ".item", "must name a power item (itemCoin … itemInstantBingo)");
    } else if (j.contains("item")) {
        // This branch is also reached when the type could not be recognised. An explicit "item":
        // null is refused too, since contains looks only for the key.
        c.Fail(path + ".item", "only Power goods name an item");
    }
}

// Fills only the goods part of a prize. The callers set the id: the wheel reads it from the file
// together with p, while the calendar uses the position in the list.
Prize ReadPrize(ContentChecker& c, const json& j, const std::string& path) {
    Prize prize;
    if (!j.is_object()) {
        c.Fail(path, "must be an object");
        return prize;
    }
    ReadGoods(c, j, path, prize.type, prize.value, prize.item);
    return prize;
}

// Members that fail their check become 0, so an id of 0 tells ReadRooms that the id has already
// been reported; valid ids start at 1.
Room ReadRoom(ContentChecker& c, const json& j, const std::string& path) {
    Room r;
    if (!j.is_object()) {
        c.Fail(path, "must be an object");
        return r;
    }
    r.id = static_cast<int>(c.Int(j, path, "id", 1, kIntMax));
    r.name = c.Text(j, path, "name");
    r.openLevel = static_cast<int>(c.Int(j, path, "openLevel", 1, 10000));
    r.cardCountMax = static_cast<int>(c.Int(j, path, "cardCountMax", 1, 12));
    r.cardPrice = static_cast<int>(c.Int(j, path, "cardPrice", 1, 100000));
    // Optional, unlike its neighbours: an absent or null member quietly means "Ticket", but a
    // value that is not a text is still an error.
    r.cardPriceType = c.Text(j, path, "cardPriceType", false, "Ticket");
    r.autoPrice = static_cast<int>(c.Int(j, path, "autoPrice", 0, 1000000));
    r.daubExp = static_cast<int>(c.Int(j, path, "daubExp", 0, 100000));
    r.bingoTicket = static_cast<int>(c.Int(j, path, "bingoTicket", 0, 100000));
    r.bingoCoin = static_cast<int>(c.Int(j, path, "bingoCoin", 0, 1000000));
    r.itemExp = static_cast<int>(c.Int(j, path, "itemExp", 0, 100000));
    r.itemCoin = static_cast<int>(c.Int(j, path, "itemCoin", 0, 1000000));
    r.itemChest = static_cast<int>(c.Int(j, path, "itemChest", 0, 100));
    r.itemKey = static_cast<int>(c.Int(j, path, "itemKey", 0, 100));
    r.chestExp = static_cast<int>(c.Int(j, path, "chestExp", 0, 100000));
    r.chestCoin = static_cast<int>(c.Int(j, path, "chestCoin", 0, 1000000));
    r.chestTicket = static_cast<int>(c.Int(j, path, "chestTicket", 0, 100000));
    r.chestKey = static_cast<int>(c.Int(j, path, "chestKey", 0, 100));
    r.chestCollection = static_cast<int>(c.Int(j, path, "chestCollection", 0, 100));
    r.playerMin = static_cast<int>(c.Int(j, path, "playerMin", 0, 1000));
    r.playerMax = static_cast<int>(c.Int(j, path, "playerMax", 0, 1000));
    // Equal bounds are accepted. An unreadable playerMax counts as 0 here, so with a positive
    // playerMin it draws this message as well.
    if (r.playerMax < r.playerMin) c.Fail(path + ".playerMax", "must not be below playerMin");
    r.playerFree = static_cast<int>(c.Int(j, path, "playerFree", 0, 1000));
    r.playerInstant = static_cast<int>(c.Int(j, path, "playerInstant", 0, 1000));
    r.playerPower = static_cast<int>(c.Int(j, path, "playerPower", 1, 1000));
    r.playerMiss = static_cast<int>(c.Int(j, path, "playerMiss", 0, 1000));

    if (const json* m = c.Array(j, path, "winMultiplier")) {
        // A short list is only recorded, and the loop still runs so that its entries are checked
        // in the same pass.
        if (m->size() < 3) c.Fail(path + ".winMultiplier", "needs at least three entries");
        for (size_t i = 0; i < m->size(); ++i) {
            const json& v = (*m)[i];
            // The type test has to stay first, since get<double>() throws on a value that is not a
            // number. A refused entry is left out and shifts the later ones down, which has no
            // effect because the recorded error rejects the whole content.
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1000)
                c.Fail(path + ".winMultiplier[" + std::to_string(i) + "]",
                       "must be a number from 0 to 1000");
            else
                r.winMultiplier.push_back(v.get<float>());
        }
    }
    if (const json* pats = c.Array(j, path, "winPatterns")) {
        if (pats->empty()) c.Fail(path + ".winPatterns", "needs at least one pattern");
        for (size_t i = 0; i < pats->size(); ++i) {
            std::string pp = path + ".winPatterns[" + std::to_string(i) + "]";
            const json& pat = (*pats)[i];
            std::vector<int> cells;
            std::set<int> seen;
            if (!pat.is_array() || pat.empty()) {
                c.Fail(pp, "must be a non-empty list of cell indexes");
                continue;
            }
            for (const json& cell : pat) {
                // Cells are numbered column by column on a 5 x 5 card: column 2, row 3 is 5 x 2 +
                // 3 = 13, and column 4, row 4 is the last index, 24. The range is tested in 64
                // bits before the value is narrowed to int.
                if (!cell.is_number_integer() || cell.get<int64_t>() < 0 ||
                    cell.get<int64_t>() > 24) {
                    c.Fail(pp, "cells are indexes 0 to 24 (5 x column + row)");
                    // Leaves only the loop over cells, so each pattern reports at most one bad
                    // index and the next pattern is still checked.
                    break;
                }
                int idx = cell.get<int>();
                if (!seen.insert(idx).second)
                    c.Fail(pp, "names cell " + std::to_string(idx) + " twice");
                cells.push_back(idx);
            }
            r.winPatterns.push_back(cells);
        }
    }
    return r;
}

// Applies the rules that span rooms: ids unique within the list and on the right side of 20000,
// and, for classic rooms only, an openLevel that does not fall from one room to the next.
void ReadRooms(ContentChecker& c, const json& list, const std::string& path, std::vector<Room>& out,
               bool tournament) {
    // Local to one call, so it covers one list. The two lists cannot share an id anyway, because
    // the split at 20000 keeps their ranges apart.
    std::set<int> ids;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string rp = path + "[" + std::to_string(i) + "]";
        Room room = ReadRoom(c, list[i], rp);
        // 20000 itself still counts as classic; 20001 is the first tournament id.
        bool isTournamentId = room.id > 20000;
        if (room.id != 0 && isTournamentId != tournament)
            c.Fail(rp + ".id", tournament ? "tournament room ids lie above 20000"
                                          : "classic room ids lie at or below 20000");
        if (room.id != 0 && !ids.insert(room.id).second) c.Fail(rp + ".id", "is used twice");
        // Only the room just before is compared, and equal levels pass: 1, 3, 3, 7 is accepted,
        // while 1, 5, 3 fails at the third room.
        if (!tournament && !out.empty() && room.openLevel < out.back().openLevel)
            c.Fail(rp + ".openLevel", "must not fall below the previous room's");
        out.push_back(std::move(room));
    }
}

}  // namespace

Result<GameContent> ContentLoader::LoadFile(const std::string& path) {
    // Binary mode keeps the bytes as stored, without newline translation on platforms that do it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status(Code::NotFound, "cannot read content file " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    // The path doubles as the source name that opens each message from Parse.
    return Parse(ss.str(), path);
}

// Broken syntax or a root that is not an object ends the parse at once; after that, problems are
// gathered and returned together.
Result<GameContent> ContentLoader::Parse(const std::string& text, const std::string& source) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        size_t line = 1;
        for (size_t i = 0; i < e.byte && i < text.size(); ++i)
            if (text[i] == '\n') ++line;
        return Status(Code::BadRequest,
                      source + ":" + std::to_string(line) + ": not valid JSON (" + e.what() + ")");
    }
    if (!doc.is_object()) return Status(Code::BadRequest, source + ": must hold one JSON object");

    ContentChecker c;
    GameContent g;
    // Paths in messages start here, so a member is named like $.config.updateUrl.
    const std::string root = "$";

    // If a section is missing or is not an object, Object reports it and the block is skipped,
    // which keeps its members from being reported one by one. The other sections follow the same
    // pattern.
    if (const json* cfg = c.Object(doc, root, "config")) {
        std::string p = "$.config";
        g.config.collectionBonusMultiplier =
            static_cast<int>(c.Int(*cfg, p, "collectionBonusMultiplier", 0, 100000));
        g.config.dailyBonusDefault =
            static_cast<int>(c.Int(*cfg, p, "dailyBonusDefault", 0, 100000));
        g.config.isForceUpdate = c.Bool(*cfg, p, "isForceUpdate");
        g.config.updateVersion = c.Text(*cfg, p, "updateVersion");
        {
            // Two to four dotted numbers: anything else the client cannot compare.
            const std::string& v = g.config.updateVersion;
            // Starts at 1 because there is one part more than there are dots: "1.0.0" gives 3,
            // while "7" stays at 1 and is refused.
            int parts = 1;
            // The emptiness test comes first because front() and back() are undefined on an empty
            // string. A dot at either end would mean an empty part.
            bool good = !v.empty() && v.front() != '.' && v.back() != '.';
            for (size_t i = 0; i < v.size() && good; ++i) {
                if (v[i] == '.') {
                    ++parts;
                    // Two dots in a row enclose an empty part, so "1..2" is refused although its
                    // count of parts is within range.
                    if (i + 1 < v.size() && v[i + 1] == '.') good = false;
                } else if (v[i] < '0' || v[i] > '9') {
                    good = false;
                }
            }
            if (!good || parts < 2 || parts > 4)
                c.Fail(p + ".updateVersion", "must be two to four dotted numbers, like 1.0.0");
        }
        g.config.updateUrl = c.Text(*cfg, p, "updateUrl");
        g.config.videoAdsTicketCount =
            static_cast<int>(c.Int(*cfg, p, "videoAdsTicketCount", 0, 10000));
        g.config.useAppleId = c.Bool(*cfg, p, "useAppleId");
    }

    // Accepts one minute up to 400 days, which is 34,560,000 seconds. The member is required, so
    // the fallback never makes an absent value acceptable.
    g.sessionTtlSeconds =
        c.Int(doc, root, "sessionTtlSeconds", 60, 400LL * 86400, g.sessionTtlSeconds);
    g.avatarCount = static_cast<int>(c.Int(doc, root, "avatarCount", 1, 1000));

    if (const json* na = c.Object(doc, root, "newAccount")) {
        std::string p = "$.newAccount";
        g.newAccount.coin = static_cast<int>(c.Int(*na, p, "coin", 0, kIntMax));
        g.newAccount.ticket = static_cast<int>(c.Int(*na, p, "ticket", 0, kIntMax));
        g.newAccount.key = static_cast<int>(c.Int(*na, p, "key", 0, kIntMax));
        // The starting power items are separate members of newAccount, and a name's index in
        // kPowerItemFields is its slot in items.
        for (int i = 0; i < kPowerItemCount; ++i)
            g.newAccount.items[i] =
                static_cast<int>(c.Int(*na, p, kPowerItemFields[i], 0, kIntMax));
    }

    if (const json* lv = c.Array(doc, root, "levels")) {
        // Entry i is the experience at which level i + 1 begins: with 0, 100, 250, level 2 starts
        // at 100 and level 3 at 250.
        for (size_t i = 0; i < lv->size(); ++i) {
            std::string p = "$.levels[" + std::to_string(i) + "]";
            const json& v = (*lv)[i];
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > kIntMax) {
                c.Fail(p, "must be a whole number of experience from 0 to 2147483647");
                continue;
            }
            int64_t n = v.get<int64_t>();
            if (i == 0 && n != 0) c.Fail(p, "level 1 starts at 0 experience");
            // The comparison is with the last entry that was kept, as unreadable ones are skipped.
            // Equal thresholds are refused too: with 0, 100, 100, LevelFor would go from level 1
            // straight to 3.
            if (!g.levelExpMin.empty() && n <= g.levelExpMin.back())
                c.Fail(p, "thresholds must rise from level to level");
            g.levelExpMin.push_back(n);
        }
        // GameContent::ExpMin and ExpMax read levelExpMin without testing for an empty list, so at
        // least one level must be guaranteed here.
        if (lv->empty()) c.Fail("$.levels", "needs at least one level");
    }

    if (const json* rooms = c.Array(doc, root, "rooms")) {
        ReadRooms(c, *rooms, "$.rooms", g.rooms, false);
        if (g.rooms.empty()) c.Fail("$.rooms", "needs at least one room");
    }
    // An empty list passes at this point, but tournament.roomId then has no room to name and is
    // reported further down.
    if (const json* rooms = c.Array(doc, root, "tournamentRooms"))
        ReadRooms(c, *rooms, "$.tournamentRooms", g.tournamentRooms, true);

    if (const json* b = c.Object(doc, root, "dailyLevelBonus"))
        g.levelBonusPeriod = c.Int(*b, "$.dailyLevelBonus", "periodSeconds", 60, 30LL * 86400);

    if (const json* w = c.Object(doc, root, "wheel")) {
        g.wheelPeriod = c.Int(*w, "$.wheel", "periodSeconds", 60, 30LL * 86400);
        if (const json* slices = c.Array(*w, "$.wheel", "slices")) {
            if (slices->size() != 8) c.Fail("$.wheel.slices", "needs exactly 8 slices");
            // The p values are cumulative bounds out of 1000, not shares: with 100 followed by
            // 250, the second slice's own share is 150. Strictly rising bounds give every slice a
            // share above zero.
            int lastP = 0;
            for (size_t i = 0; i < slices->size(); ++i) {
                std::string p = "$.wheel.slices[" + std::to_string(i) + "]";
                Prize s = ReadPrize(c, (*slices)[i], p);
                // ReadPrize has already reported an entry that is not an object; going on would
                // add messages for its id and p.
                if (!(*slices)[i].is_object()) continue;
                s.id = static_cast<int>(c.Int((*slices)[i], p, "id", 0, 7));
                // In accepted content a slice's id is therefore also its index in g.wheel.
                if (s.id != static_cast<int>(i))
                    c.Fail(p + ".id", "must equal the slice's position");
                s.p = static_cast<int>(c.Int((*slices)[i], p, "p", 1, 1000));
                // An unreadable p counts as 0, so it draws this message as well, and the next
                // slice is then compared with 0.
                if (s.p <= lastP) c.Fail(p + ".p", "cumulative bounds must rise");
                lastP = s.p;
                g.wheel.push_back(s);
            }
            // Together with the rising bounds this makes the shares add up to the full 1000. An
            // empty list fails here too, with lastP still 0.
            if (lastP != 1000) c.Fail("$.wheel.slices", "the last slice's p must be 1000");
        }
    }

    if (const json* cal = c.Object(doc, root, "calendar")) {
        g.calendarPeriod = c.Int(*cal, "$.calendar", "periodSeconds", 60, 30LL * 86400);
        if (const json* weekly = c.Array(*cal, "$.calendar", "weekly")) {
            if (weekly->size() != 7) c.Fail("$.calendar.weekly", "needs exactly 7 days");
            // A wrong number of days has only been recorded, so the second bound keeps surplus
            // days from being used as an index into calendarWeekly.
            for (size_t d = 0; d < weekly->size() && d < 7; ++d) {
                std::string p = "$.calendar.weekly[" + std::to_string(d) + "]";
                const json& day = (*weekly)[d];
                if (!day.is_array() || day.empty()) {
                    c.Fail(p, "must be a non-empty list of prizes");
                    continue;
                }
                for (size_t k = 0; k < day.size(); ++k) {
                    Prize prize = ReadPrize(c, day[k], p + "[" + std::to_string(k) + "]");
                    // The id is the prize's position within its day and is not read from the file.
                    prize.id = static_cast<int>(k);
                    g.calendarWeekly[d].push_back(prize);
                }
            }
        }
        if (const json* monthly = c.Object(*cal, "$.calendar", "monthly")) {
            // Walks the four expected days rather than the keys in the file, so that a missing
            // milestone is noticed.
            for (int day : {8, 15, 22, 30}) {
                std::string key = std::to_string(day);
                std::string p = "$.calendar.monthly." + key;
                auto it = monthly->find(key);
                // The test against end() has to come first, as the iterator may not be
                // dereferenced otherwise. Missing, mistyped, empty and overlong lists share one
                // message.
                if (it == monthly->end() || !it->is_array() || it->empty() || it->size() > 3) {
                    c.Fail(p, "must list one to three prizes");
                    continue;
                }
                for (size_t k = 0; k < it->size(); ++k) {
                    Prize prize = ReadPrize(c, (*it)[k], p + "[" + std::to_string(k) + "]");
                    prize.id = static_cast<int>(k);
                    g.calendarMonthly[day].push_back(prize);
                }
            }
            // A pass over the keys in the file is needed as well, since the loop above cannot
            // notice an extra one such as "9".
            for (auto& [key, value] : monthly->items()) {
                (void)value;
                if (key != "8" && key != "15" && key != "22" && key != "30")
                    c.Fail("$.calendar.monthly." + key, "milestones are days 8, 15, 22 and 30");
            }
        }
    }

    if (const json* shop = c.Array(doc, root, "shop")) {
        std::set<std::string> ids;
        for (size_t i = 0; i < shop->size(); ++i) {
            std::string p = "$.shop[" + std::to_string(i) + "]";
            const json& j = (*shop)[i];
            if (!j.is_object()) {
                c.Fail(p, "must be an object");
                continue;
            }
            ShopProduct prod;
            prod.productId = c.Text(j, p, "productId");
            if (prod.productId.empty() || prod.productId.size() > 100)
                c.Fail(p + ".productId", "must be 1 to 100 characters");
            if (!ids.insert(prod.productId).second) c.Fail(p + ".productId", "is used twice");
            // A product carries type, value and item beside its own members, so the goods reader
            // can work on the product object itself.
            ReadGoods(c, j, p, prod.type, prod.value, prod.item);
            // Stored as a code, 0 for Cash and 1 for Coin, the same as for promotion offers.
            std::string pay = c.Text(j, p, "paymentMethod");
            if (pay == "Cash")
                prod.paymentMethod = 0;
            else if (pay == "Coin")
                prod.paymentMethod = 1;
            else if (!pay.empty())
                c.Fail(p + ".paymentMethod", "must be Cash or Coin");
            prod.price = c.Number(j, p, "price", 0.01, 1e7);
            // Casting to int64_t and back drops any fraction, so only whole prices compare equal:
            // 250.0 stays 250 and passes, 2.5 becomes 2 and is refused.
            if (prod.paymentMethod == 1 &&
                prod.price != static_cast<double>(static_cast<int64_t>(prod.price)))
                c.Fail(p + ".price", "a coin price is a whole number of coins");
            prod.bonusRate = static_cast<int>(c.Int(j, p, "bonusRate", 0, 1000));
            g.shop.push_back(prod);
        }
    }

    if (const json* iap = c.Array(doc, root, "iapConsumable")) {
        for (size_t i = 0; i < iap->size(); ++i) {
            if (!(*iap)[i].is_string())
                c.Fail("$.iapConsumable[" + std::to_string(i) + "]", "must be a text");
            else
                g.iapConsumable.push_back((*iap)[i].get<std::string>());
        }
    }

    if (const json* rv = c.Object(doc, root, "rewardedVideo"))
        g.rewardedVideoDailyCap =
            static_cast<int>(c.Int(*rv, "$.rewardedVideo", "dailyCap", 0, 1000));

    if (const json* t = c.Object(doc, root, "tournament")) {
        const std::string tp = "$.tournament";
        TournamentPlan& r = g.tournament;
        // The upper bound does not fit in 32 bits, so this value is stored without the cast to int
        // that the ids get.
        r.epoch = c.Int(*t, tp, "epoch", 0, 4102444800LL);
        r.firstId = static_cast<int>(c.Int(*t, tp, "firstId", 1, 1000000));
        r.lengthSeconds = c.Int(*t, tp, "lengthSeconds", 60, 90LL * 86400);
        r.calculatingSeconds = c.Int(*t, tp, "calculatingSeconds", 0, 7LL * 86400);
        r.roomId = static_cast<int>(c.Int(*t, tp, "roomId", 20001, kIntMax));
        // Int has already reported a missing or too small id and returned 0, so the lookup is kept
        // for ids that passed. It depends on g.tournamentRooms being filled by now.
        if (r.roomId > 20000 && !g.FindTournamentRoom(r.roomId))
            c.Fail(tp + ".roomId", "must name one of tournamentRooms");
        r.rounds = static_cast<int>(c.Int(*t, tp, "rounds", 1, 4));
        if (const json* s = c.Object(*t, tp, "score")) {
            r.perCoin = static_cast<int>(c.Int(*s, tp + ".score", "perCoin", 0, 1000));
            r.perDaub = static_cast<int>(c.Int(*s, tp + ".score", "perDaub", 0, 1000));
            r.perBingo = static_cast<int>(c.Int(*s, tp + ".score", "perBingo", 0, 100000));
        }
        if (const json* rewards = c.Array(*t, tp, "rewards")) {
            // Rank ranges must follow on from rank 1 without gaps or overlaps: after 1 to 1 the
            // next has to start at 2, and if that one runs to 5 the next starts at 6. RewardFor
            // then finds at most one match for a rank.
            int nextRank = 1;
            for (size_t i = 0; i < rewards->size(); ++i) {
                std::string p = tp + ".rewards[" + std::to_string(i) + "]";
                const json& j = (*rewards)[i];
                if (!j.is_object()) {
                    c.Fail(p, "must be an object");
                    continue;
                }
                TournamentReward w;
                w.rankMin = static_cast<int>(c.Int(j, p, "rankMin", 1, 1000000));
                w.rankMax = static_cast<int>(c.Int(j, p, "rankMax", 1, 1000000));
                if (w.rankMin != nextRank)
                    c.Fail(p + ".rankMin",
                           "must be " + std::to_string(nextRank) + " (ranks follow on)");
                if (w.rankMax < w.rankMin) c.Fail(p + ".rankMax", "must not be below rankMin");
                // Advances from this entry's own rankMax even if its rankMin was wrong, so that
                // one slip does not make the later entries fail in turn.
                nextRank = w.rankMax + 1;
                w.ticket = static_cast<int>(c.Int(j, p, "ticket", 0, 1000000));
                w.coin = static_cast<int>(c.Int(j, p, "coin", 0, 10000000));
                // The contains test makes the chest optional, because Object reports an absent
                // member. An explicit null still counts as present and is an error.
                if (const json* chest = j.contains("chest") ? c.Object(j, p, "chest") : nullptr) {
                    // Goes through the keys in the file instead of the known item names, so that a
                    // misspelled item is reported and not silently ignored.
                    for (auto it = chest->begin(); it != chest->end(); ++it) {
                        auto item = ItemFromName(it.key());
                        if (!item) {
                            c.Fail(p + ".chest." + it.key(),
                                   "must name a power item (itemCoin … itemInstantBingo)");
                            continue;
                        }
                        w.chest[static_cast<int>(*item)] = static_cast<int>(
                            c.Int(*chest, p + ".chest", it.key().c_str(), 0, 1000));
                    }
                }
                r.rewards.push_back(w);
            }
        }
    }

    if (const json* so = c.Object(doc, root, "social")) {
        const std::string sp = "$.social";
        g.social.giftTicket = static_cast<int>(c.Int(*so, sp, "giftTicket", 1, 100000));
        g.social.inviteTicket = static_cast<int>(c.Int(*so, sp, "inviteTicket", 1, 100000));
        if (const json* gifts = c.Array(*so, sp, "specialGifts")) {
            std::set<std::string> ids;
            for (size_t i = 0; i < gifts->size(); ++i) {
                std::string p = sp + ".specialGifts[" + std::to_string(i) + "]";
                const json& j = (*gifts)[i];
                if (!j.is_object()) {
                    c.Fail(p, "must be an object");
                    continue;
                }
                SpecialGift gift;
                gift.id = c.Text(j, p, "id");
                // An unreadable id comes back as "" and is kept out of the set, so two such gifts
                // are not also called duplicates.
                if (!gift.id.empty() && !ids.insert(gift.id).second)
                    c.Fail(p + ".id", "is used twice");
                gift.coin = static_cast<int>(c.Int(j, p, "coin", 0, 10000000));
                gift.ticket = static_cast<int>(c.Int(j, p, "ticket", 0, 100000));
                // Either amount may be 0, but not both. Amounts that failed their check are 0 as
                // well and can add this message.
                if (gift.coin == 0 && gift.ticket == 0) c.Fail(p, "must give coins or tickets");
                g.social.specialGifts.push_back(gift);
            }
        }
    }

    if (const json* promos = c.Array(doc, root, "promotions")) {
        // Declared outside the loop because an offerId has to be unique across all promotions, not
        // just within its own.
        std::set<std::string> offerIds;
        std::set<int> promotionIds;
        for (size_t i = 0; i < promos->size(); ++i) {
            std::string p = "$.promotions[" + std::to_string(i) + "]";
            const json& j = (*promos)[i];
            if (!j.is_object()) {
                c.Fail(p, "must be an object");
                continue;
            }
            Promotion pr;
            pr.promotionId = static_cast<int>(c.Int(j, p, "promotionId", 1, kIntMax));
            if (!promotionIds.insert(pr.promotionId).second)
                c.Fail(p + ".promotionId", "is used twice");
            // Kept as 0 for Bundle and 1 for Combo. The checks on the offers depend on this code,
            // so it has to be read before them.
            std::string type = c.Text(j, p, "type");
            if (type == "Bundle")
                pr.type = 0;
            else if (type == "Combo")
                pr.type = 1;
            else
                c.Fail(p + ".type", "must be Bundle or Combo");
            // Passing false makes the three image members optional: absent or null gives an empty
            // string and no error.
            pr.imageUrl = c.Text(j, p, "imageUrl", false);
            pr.iconUrl = c.Text(j, p, "iconUrl", false);
            pr.bannerUrl = c.Text(j, p, "bannerUrl", false);
            pr.startTime = c.Int(j, p, "startTime", 0, 4102444800LL);
            pr.endTime = c.Int(j, p, "endTime", 0, 4102444800LL);
            // Equal times are refused as well, so an accepted promotion lasts at least one second.
            if (pr.endTime <= pr.startTime) c.Fail(p + ".endTime", "must be after startTime");
            if (const json* offers = c.Array(j, p, "offers")) {
                if (pr.type == 1 && offers->size() != 3)
                    c.Fail(p + ".offers", "a combo has exactly three offers");
                if (offers->empty()) c.Fail(p + ".offers", "needs at least one offer");
                for (size_t k = 0; k < offers->size(); ++k) {
                    std::string op = p + ".offers[" + std::to_string(k) + "]";
                    const json& o = (*offers)[k];
                    if (!o.is_object()) {
                        c.Fail(op, "must be an object");
                        continue;
                    }
                    PromotionOffer of;
                    of.id = static_cast<int>(c.Int(o, op, "id", 1, kIntMax));
                    of.offerId = c.Text(o, op, "offerId");
                    if (!of.offerId.empty() && !offerIds.insert(of.offerId).second)
                        c.Fail(op + ".offerId", "is used twice");
                    of.productId = c.Text(o, op, "productId");
                    of.available = static_cast<int>(c.Int(o, op, "available", 1, 1000));
                    std::string pay = c.Text(o, op, "paymentMethod");
                    if (pay == "Cash")
                        of.paymentMethod = 0;
                    else if (pay == "Coin")
                        of.paymentMethod = 1;
                    else
                        c.Fail(op + ".paymentMethod", "must be Cash or Coin");
                    // Only bundles are held to cash; a combo may mix cash and coin offers.
                    if (pr.type == 0 && of.paymentMethod != 0)
                        c.Fail(op + ".paymentMethod", "bundle offers are paid in cash");
                    // Zero is accepted, so an offer may be free, unlike a shop product, whose
                    // price starts at 0.01.
                    of.price = c.Number(o, op, "price", 0, 10000000);
                    if (of.paymentMethod == 1 &&
                        of.price != static_cast<double>(static_cast<int64_t>(of.price)))
                        c.Fail(op + ".price", "coin prices are whole coins");
                    // The trailing 0 and false make a member optional: absent counts as 0 without
                    // a message, but a value that is present is still checked for type and range.
                    of.bonusRate = static_cast<int>(c.Int(o, op, "bonusRate", 0, 1000, 0, false));
                    of.coin = static_cast<int>(c.Int(o, op, "coin", 0, 10000000, 0, false));
                    of.ticket = static_cast<int>(c.Int(o, op, "ticket", 0, 1000000, 0, false));
                    of.key = static_cast<int>(c.Int(o, op, "key", 0, 100000, 0, false));
                    of.itemRandom = static_cast<int>(c.Int(o, op, "itemRandom", 0, 1000, 0, false));
                    for (int it = 0; it < kPowerItemCount; ++it)
                        of.items[it] =
                            static_cast<int>(c.Int(o, op, kPowerItemFields[it], 0, 1000, 0, false));
                    // Pairs each member name with the address of its field in this offer, so the
                    // loop must run before the offer is copied into pr.offers. The contains test
                    // keeps absent members from being reported by Number, and their fields keep
                    // their initial values.
                    for (auto [name, field] :
                         {std::pair{"buttonX", &of.buttonX}, std::pair{"buttonY", &of.buttonY},
                          std::pair{"buttonW", &of.buttonW}, std::pair{"buttonH", &of.buttonH}})
                        if (o.contains(name)) *field = c.Number(o, op, name, -10000, 10000);
                    of.buttonHue = static_cast<int>(c.Int(o, op, "buttonHue", -360, 360, 0, false));
                    pr.offers.push_back(of);
                }
            }
            g.promotions.push_back(pr);
        }
    }

    // Nothing stored in g gets out while an error is recorded, which is why the steps above may
    // keep fallbacks and partial lists. The message puts each problem on its own line, up to the
    // checker's limit of 30.
    if (!c.errors.empty()) {
        std::string all = source + ": content is not valid:";
        for (const std::string& e : c.errors) all += "\n  " + e;
        return Status(Code::BadRequest, all);
    }
    return g;
}

}  // namespace quill::server
