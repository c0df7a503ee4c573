/*
 * Turns a content file's text into the figures a simulation needs. ReadSimContent loads the file
 * and hands its text to ParseSimContent, which copies rooms, levels and the new account, then
 * folds the wheel's and the calendar's prizes into daily averages through AddPrize. Rooms are
 * required; the other sections may be absent. A false result can leave `out` half filled.
 */
#include "roundcore/SimContent.h"

#include <fstream>
#include <sstream>

#include "common/records/JsonRecord.h"

namespace quill {
namespace {

// A missing key or a non-number counts as 0, so an absent prize value or setting adds nothing
// instead of failing the parse.
double Num(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// One prize ("Coin", "Ticket", "Key", "Power", …) added to a purse.
void AddPrize(const Json& prize, double weight, Purse& purse) {
    if (!prize.is_object()) return;
    const std::string type = prize.value("type", std::string());
    // The weight is the prize's chance or its share of the days: a value of 100 at weight 0.25
    // adds 25. A type that matches none of the names below adds nothing.
    const double value = Num(prize, "value") * weight;
    if (type == "Coin") purse.coin += value;
    if (type == "Ticket") purse.ticket += value;
    if (type == "Key") purse.key += value;
    if (type == "Power") purse.items += value;
}

}  // namespace

// The pointer leads into `rooms`, so it holds until the vector is next changed; an unknown id
// gives null.
const ThemeModel* SimContent::Room(int id) const {
    for (const ThemeModel& r : rooms)
        if (r.id == id) return &r;
    return nullptr;
}

bool ParseSimContent(const std::string& text, SimContent& out, std::string& error) {
    std::optional<Json> doc = ParseJson(text);
    if (!doc || !doc->is_object()) {
        error = "not a JSON object";
        return false;
    }
    const Json& c = *doc;
    auto rooms = c.find("rooms");
    if (rooms == c.end() || !rooms->is_array() || rooms->empty()) {
        error = "the content has no rooms";
        return false;
    }
    out.rooms.clear();
    for (const Json& room : *rooms) {
        std::optional<ThemeModel> theme = FromJson<ThemeModel>(room);
        if (!theme) {
            error = "a room is unreadable";
            return false;
        }
        out.rooms.push_back(std::move(*theme));
    }
    out.levels.clear();
    if (auto levels = c.find("levels"); levels != c.end() && levels->is_array()) {
        for (const Json& l : *levels)
            if (l.is_number_integer()) out.levels.push_back(l.get<std::int64_t>());
    }
    if (auto fresh = c.find("newAccount"); fresh != c.end()) {
        if (auto user = FromJson<UserModel>(*fresh)) out.newAccount = *user;
    }
    // Set after the record is read, so a fresh account starts at level 1 whatever the file says.
    out.newAccount.level = 1;
    if (auto config = c.find("config"); config != c.end() && config->is_object()) {
        out.dailyBonusDefault = static_cast<int>(Num(*config, "dailyBonusDefault"));
        out.collectionBonusMultiplier = static_cast<int>(Num(*config, "collectionBonusMultiplier"));
    }
    // The wheel's slices carry cumulative per-mille bounds.
    out.wheelPerDay = {};
    if (auto wheel = c.find("wheel"); wheel != c.end() && wheel->is_object()) {
        double last = 0;
        for (const Json& slice : wheel->value("slices", Json::array())) {
            const double p = Num(slice, "p");
            // A slice's own chance is the step from the bound before it: bounds 250 and 1000 give
            // 0.25 and 0.75. This needs the slices in rising order of `p`.
            AddPrize(slice, (p - last) / 1000.0, out.wheelPerDay);
            last = p;
        }
    }
    // The calendar: day d pays the weekly prizes of (d - 1) mod 7 and the
    // monthly ones of d; its mean over the 30 days.
    out.calendarPerDay = {};
    if (auto cal = c.find("calendar"); cal != c.end() && cal->is_object()) {
        const Json weekly = cal->value("weekly", Json::array());
        const Json monthly = cal->value("monthly", Json::object());
        for (int day = 1; day <= 30; ++day) {
            if (weekly.is_array() && !weekly.empty()) {
                // With seven weekly entries, day 8 comes back to entry 0. Over 30 days entries 0
                // and 1 are paid five times and the others four, so 300 coins in entry 0 add 5 *
                // 300 / 30 = 50 a day.
                for (const Json& p : weekly[static_cast<std::size_t>(day - 1) % weekly.size()])
                    AddPrize(p, 1.0 / 30, out.calendarPerDay);
            }
            if (monthly.is_object()) {
                if (auto it = monthly.find(std::to_string(day));
                    it != monthly.end() && it->is_array())
                    for (const Json& p : *it) AddPrize(p, 1.0 / 30, out.calendarPerDay);
            }
        }
    }
    return true;
}

bool ReadSimContent(const std::string& path, SimContent& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    out.path = path;
    if (!ParseSimContent(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace quill
