#pragma once
// What the simulator and the content checks read from a content file: the
// classic rooms, the level table, the new account's balances and power
// items, and the daily bonuses reduced to what they pay on an average day.
#include <cstdint>
#include <string>
#include <vector>

#include "common/records/ThemeModel.h"
#include "common/records/UserModel.h"

namespace quill {

// Currencies a source pays or a sink takes, per day, round or hour.
struct Purse {
    double ticket = 0, coin = 0, key = 0, exp = 0, items = 0;
    Purse& operator+=(const Purse& o) {
        ticket += o.ticket, coin += o.coin, key += o.key, exp += o.exp, items += o.items;
        return *this;
    }
    Purse Scaled(double f) const { return {ticket * f, coin * f, key * f, exp * f, items * f}; }
};

struct SimContent {
    std::string path;
    std::vector<ThemeModel> rooms;     // classic rooms, lobby order
    std::vector<std::int64_t> levels;  // experience at which level i + 1 starts
    UserModel newAccount;
    int dailyBonusDefault = 0;
    int collectionBonusMultiplier = 0;
    Purse wheelPerDay;     // the free spin's expectation
    Purse calendarPerDay;  // the 30-day calendar's mean day

    // The daily level bonus's tickets at a level with complete collections.
    int LevelBonusTickets(int level, int completeCollections) const {
        return dailyBonusDefault + level / 10 + completeCollections * collectionBonusMultiplier;
    }
    const ThemeModel* Room(int id) const;
};

// Reads a content file (the server's format); false with a reason otherwise.
bool ReadSimContent(const std::string& path, SimContent& out, std::string& error);
bool ParseSimContent(const std::string& text, SimContent& out, std::string& error);

// The pieces of each room's collection.
inline constexpr int COLLECTION_PIECES = 16;

}  // namespace quill
