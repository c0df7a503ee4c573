/*
 * Issues and checks login tokens; both sides hash the hex text, not the raw bytes, and have to
 * keep doing it alike for a token to find its stored row.
 */
#include "server/rules/Sessions.h"

#include "common/util/Crypto.h"

namespace quill::server {

Result<std::string> Sessions::Issue(StoreTx& tx, int64_t accountId, int64_t now, int64_t ttl) {
    std::string raw = RandomBytes(32);
    if (raw.size() != 32) return Status(Code::Internal, "no random bytes for a session");
    std::string token = HexEncode(raw);
    QUILL_TRY(tx.DeleteExpiredSessions(accountId, now));
    QUILL_TRY(tx.InsertSession(SessionRow{Sha256Hex(token), accountId, now, now + ttl}));
    return token;
}

Result<int64_t> Sessions::Authenticate(Storage& storage, const std::string& token, int64_t now) {
    // 32 bytes make 64 hex characters, so another length is refused without touching storage.
    if (token.size() != 64) return Status(Code::Unauthorized, "missing or malformed session token");
    int64_t account = 0;
    Status s = storage.Hold([&](StoreTx& tx) -> Status {
        auto found = tx.FindSession(Sha256Hex(token));
        QUILL_TRY(found);
        // Issued at 1000 with a ttl of 60, a token works at 1059 and is refused at 1060.
        if (!found->has_value() || (*found)->expiresAt <= now)
            return Status(Code::Unauthorized, "session unknown or expired");
        account = (*found)->accountId;
        return Status::Ok();
    });
    if (!s.ok()) return s;
    return account;
}

}  // namespace quill::server
