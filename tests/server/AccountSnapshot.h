/*
 * Reduces an account row to a tuple of references, so that two rows compare field by field and a
 * failed expectation can print the row as text.
 */
#pragma once
// Compares everything a request could change on an account.

#include <ostream>
#include <tuple>

#include "server/store/Records.h"

namespace quill::server {

// The tuple points into the row, which must outlive it. A field missing here escapes the equality
// tests.
inline auto Tie(const AccountRow& a) {
    return std::tie(a.id, a.name, a.avatar, a.level, a.exp, a.wallet.coin, a.wallet.ticket,
                    a.wallet.key, a.wallet.items, a.bingoCount, a.tutorial, a.levelBonusAt,
                    a.wheelBonusAt, a.calendarBonusAt, a.calendarDay, a.adsDay, a.adsCount,
                    a.deletedAt, a.facebookId, a.deviceId);
}
inline bool operator==(const AccountRow& a, const AccountRow& b) {
    return Tie(a) == Tie(b);
}

inline std::ostream& operator<<(std::ostream& os, const AccountRow& a) {
    os << "account " << a.id << " " << a.name << " level " << a.level << " exp " << a.exp
       << " coin " << a.wallet.coin << " ticket " << a.wallet.ticket << " key " << a.wallet.key
       << " items";
    for (auto n : a.wallet.items) os << " " << n;
    return os << " bingo " << a.bingoCount << " calendarDay " << a.calendarDay;
}

}  // namespace quill::server
