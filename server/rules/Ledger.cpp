/*
 * Moves an account's balances by one signed entry. All checks run first, then the ledger row is
 * inserted, and only a newly inserted row lets the account in memory change and be saved, so a
 * repeated key returns false before any balance is touched.
 */
#include "server/rules/Ledger.h"

#include <limits>

namespace quill::server {
namespace {

constexpr int64_t kWireMax = std::numeric_limits<int32_t>::max();

Status CheckBalance(int64_t now, int64_t delta, const char* what) {
    int64_t after = now + delta;
    if (after < 0) return Status(Code::NotEnough, std::string("not enough ") + what);
    // With 2147483000 held, a delta of 1000 gives 2147484000, past 2147483647, and is refused.
    if (after > kWireMax)
        return Status(Code::Conflict, std::string(what) + " would pass the balance limit");
    return Status::Ok();
}

}  // namespace

Result<bool> Ledger::Apply(StoreTx& tx, AccountRow& account, const LedgerEntry& entry, int64_t now,
                           const GameContent& content) {
    Wallet& w = account.wallet;
    const Wallet& d = entry.delta;
    QUILL_TRY(CheckBalance(w.coin, d.coin, "coins"));
    QUILL_TRY(CheckBalance(w.ticket, d.ticket, "tickets"));
    QUILL_TRY(CheckBalance(w.key, d.key, "keys"));
    for (int i = 0; i < kPowerItemCount; ++i)
        QUILL_TRY(CheckBalance(w.items[i], d.items[i], kPowerItemFields[i]));
    QUILL_TRY(CheckBalance(account.exp, entry.expDelta, "experience"));

    LedgerRow row{account.id, entry.reason, entry.idempotencyKey, d, entry.expDelta, now};
    Result<bool> inserted = tx.InsertLedger(row);
    if (!inserted.ok()) return inserted.status();
    if (!*inserted) return false;

    w.coin += d.coin;
    w.ticket += d.ticket;
    w.key += d.key;
    for (int i = 0; i < kPowerItemCount; ++i) w.items[i] += d.items[i];
    account.exp += entry.expDelta;
    // The level is derived from the new experience, so this has to follow the addition above.
    account.level = content.LevelFor(account.exp);
    QUILL_TRY(tx.SaveAccount(account));
    return true;
}

}  // namespace quill::server
