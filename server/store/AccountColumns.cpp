/*
 * Turns an account row into a fixed list of column values, compares two such lists into a bit
 * mask, and builds the UPDATE statement for the columns in that mask. One index ties the parts
 * together: position i in the name table, in the value array and in the mask means the same
 * column. The id stands outside this list and is bound last.
 */
#include "server/store/AccountColumns.h"

namespace quill::server {
namespace {

// The order must match AccountValues exactly, or values are written to the wrong columns. One name
// too many fails to compile, but one too few leaves a null pointer at the end of the table.
constexpr const char* kNames[kAccountColumnCount] = {"provider",
                                                     "device_id",
                                                     "facebook_id",
                                                     "name",
                                                     "avatar",
                                                     "level",
                                                     "exp",
                                                     "coin",
                                                     "ticket",
                                                     "keys",
                                                     "item_coin",
                                                     "item_chest",
                                                     "item_single_daub",
                                                     "item_double_daub",
                                                     "item_bomb",
                                                     "item_instant_bingo",
                                                     "bingo_count",
                                                     "tutorial",
                                                     "created_at",
                                                     "level_bonus_at",
                                                     "wheel_bonus_at",
                                                     "calendar_bonus_at",
                                                     "calendar_day",
                                                     "ads_day",
                                                     "ads_count",
                                                     "deleted_at"};

}  // namespace

// Text entries point into the row instead of copying it, so the row must outlive the array and its
// strings must not change meanwhile.
std::array<AccountValue, kAccountColumnCount> AccountValues(const AccountRow& a) {
    const auto& w = a.wallet;
    auto n = [](int64_t v) { return AccountValue{nullptr, v}; };
    auto t = [](const std::string& v) { return AccountValue{&v, 0}; };
    return {n(int64_t(a.provider)),
            t(a.deviceId),
            t(a.facebookId),
            t(a.name),
            n(a.avatar),
            n(a.level),
            n(a.exp),
            n(w.coin),
            n(w.ticket),
            n(w.key),
            n(w.items[0]),
            n(w.items[1]),
            n(w.items[2]),
            n(w.items[3]),
            n(w.items[4]),
            n(w.items[5]),
            n(a.bingoCount),
            n(a.tutorial),
            n(a.createdAt),
            n(a.levelBonusAt),
            n(a.wheelBonusAt),
            n(a.calendarBonusAt),
            n(a.calendarDay),
            n(a.adsDay),
            n(a.adsCount),
            n(a.deletedAt)};
}

uint32_t ChangedAccountColumns(const AccountRow& before, const AccountRow& after) {
    auto b = AccountValues(before), a = AccountValues(after);
    uint32_t changed = 0;
    for (size_t i = 0; i < kAccountColumnCount; ++i) {
        // The text pointer tells the two kinds apart. Both arrays come from the same function, so
        // a text entry on one side has a text entry on the other.
        bool same = a[i].text ? *a[i].text == *b[i].text : a[i].number == b[i].number;
        // Coin is column 7 and ticket column 8, so a change to both gives 128 + 256 = 384.
        if (!same) changed |= 1u << i;
    }
    return changed;
}

// The mask needs at least one bit, since SET needs an assignment. Mask 384 with numbering gives
// "UPDATE accounts SET coin=$1, ticket=$2 WHERE id=$3"; the caller binds the changed values in
// column order, then the id.
std::string AccountUpdate(uint32_t changed, bool numbered) {
    std::string sql = "UPDATE accounts SET ";
    int n = 0;
    // Counts in both styles, because the comma test in the loop relies on n even when the
    // placeholder is a plain question mark.
    auto param = [&] { return numbered ? "$" + std::to_string(++n) : (++n, std::string("?")); };
    for (size_t i = 0; i < kAccountColumnCount; ++i) {
        if (!(changed & (1u << i))) continue;
        if (n > 0) sql += ", ";
        sql += std::string(kNames[i]) + "=" + param();
    }
    return sql + " WHERE id=" + param();
}

}  // namespace quill::server
