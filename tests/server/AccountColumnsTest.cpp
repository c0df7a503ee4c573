// A save names exactly the columns whose fields changed, and each field
// its own column.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "server/store/AccountColumns.h"

namespace quill::server {
namespace {

// Checks the bit mask ChangedAccountColumns makes from two rows and the UPDATE text AccountUpdate
// makes from that mask. A table pairs each column's name with a change to one field, and each
// change is applied to a copy of the same base row. The masks are joined as the loop runs, to show
// that together they cover every column.
TEST(AccountColumnsTest, EachFieldChangesItsOwnColumnOnly) {
    const std::vector<std::pair<const char*, std::function<void(AccountRow&)>>> fields = {
        {"provider", [](AccountRow& a) { a.provider = Provider::Facebook; }},
        {"device_id", [](AccountRow& a) { a.deviceId = "d2"; }},
        {"facebook_id", [](AccountRow& a) { a.facebookId = "f2"; }},
        {"name", [](AccountRow& a) { a.name = "n2"; }},
        {"avatar", [](AccountRow& a) { a.avatar = 9; }},
        {"level", [](AccountRow& a) { a.level = 9; }},
        {"exp", [](AccountRow& a) { a.exp = 9; }},
        {"coin", [](AccountRow& a) { a.wallet.coin = 9; }},
        {"ticket", [](AccountRow& a) { a.wallet.ticket = 9; }},
        {"keys", [](AccountRow& a) { a.wallet.key = 9; }},
        {"item_coin", [](AccountRow& a) { a.wallet.items[0] = 9; }},
        {"item_chest", [](AccountRow& a) { a.wallet.items[1] = 9; }},
        {"item_single_daub", [](AccountRow& a) { a.wallet.items[2] = 9; }},
        {"item_double_daub", [](AccountRow& a) { a.wallet.items[3] = 9; }},
        {"item_bomb", [](AccountRow& a) { a.wallet.items[4] = 9; }},
        {"item_instant_bingo", [](AccountRow& a) { a.wallet.items[5] = 9; }},
        {"bingo_count", [](AccountRow& a) { a.bingoCount = 9; }},
        {"tutorial", [](AccountRow& a) { a.tutorial = 9; }},
        {"created_at", [](AccountRow& a) { a.createdAt = 9; }},
        {"level_bonus_at", [](AccountRow& a) { a.levelBonusAt = 9; }},
        {"wheel_bonus_at", [](AccountRow& a) { a.wheelBonusAt = 9; }},
        {"calendar_bonus_at", [](AccountRow& a) { a.calendarBonusAt = 9; }},
        {"calendar_day", [](AccountRow& a) { a.calendarDay = 9; }},
        {"ads_day", [](AccountRow& a) { a.adsDay = 9; }},
        {"ads_count", [](AccountRow& a) { a.adsCount = 9; }},
        {"deleted_at", [](AccountRow& a) { a.deletedAt = 9; }},
    };
    // A column added to the store without a line in the table stops the test here.
    ASSERT_EQ(fields.size(), kAccountColumnCount);
    AccountRow before;
    before.id = 5;
    before.deviceId = "d1";
    EXPECT_EQ(ChangedAccountColumns(before, before), 0u);
    uint32_t all = 0;
    for (const auto& [column, change] : fields) {
        SCOPED_TRACE(column);
        // A new copy each time, so earlier changes do not add bits. The value set must differ from
        // the base row's, or no bit appears.
        AccountRow after = before;
        change(after);
        uint32_t changed = ChangedAccountColumns(before, after);
        // Clearing the lowest bit leaves zero for a single bit: 1000 & 0111 is 0, but 1010 & 1001
        // is 1000. An empty mask passes too; the text below catches it.
        EXPECT_EQ(changed & (changed - 1), 0u) << "one column";
        EXPECT_EQ(AccountUpdate(changed, true),
                  std::string("UPDATE accounts SET ") + column + "=$1 WHERE id=$2");
        all |= changed;
    }
    EXPECT_EQ(all, kAllAccountColumns);
    AccountRow two = before;
    // Coin is changed first yet name comes first in the text: the order is the columns' own.
    two.wallet.coin = 1;
    two.name = "x";
    EXPECT_EQ(AccountUpdate(ChangedAccountColumns(before, two), false),
              "UPDATE accounts SET name=?, coin=? WHERE id=?");
}

}  // namespace
}  // namespace quill::server
