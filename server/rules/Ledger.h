#pragma once
// The only way a balance changes: the account row and one ledger row, in the
// caller's transaction, under an idempotency key that the ledger keeps unique.

#include <string>

#include "server/content/GameContent.h"
#include "server/core/Status.h"
#include "server/store/Storage.h"

namespace quill::server {

struct LedgerEntry {
    LedgerReason reason;
    std::string idempotencyKey;
    Wallet delta;
    int64_t expDelta = 0;
};

class Ledger {
  public:
    // Applies the entry to `account` and saves it (with whatever else the
    // caller changed on it). Returns true when applied, false when the key was
    // already credited (nothing changed). A balance that would fall below zero
    // gives NotEnough; one past the 32-bit range of the wire gives Conflict.
    static Result<bool> Apply(StoreTx& tx, AccountRow& account, const LedgerEntry& entry,
                              int64_t now, const GameContent& content);
};

}  // namespace quill::server
