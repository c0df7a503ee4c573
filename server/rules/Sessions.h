#pragma once
// Session tokens: 32 random bytes as hex, handed out once at login. Only their
// SHA-256 is stored, so a copy of the database opens no account.

#include <string>

#include "server/rules/RulesContext.h"

namespace quill::server {

class Sessions {
  public:
    // Creates a session for the account inside the caller's transaction.
    static Result<std::string> Issue(StoreTx& tx, int64_t accountId, int64_t now, int64_t ttl);
    // The account of a live session, or Unauthorized. A live session's check
    // stays open as the request's transaction (Storage::Hold).
    static Result<int64_t> Authenticate(Storage& storage, const std::string& token, int64_t now);
};

}  // namespace quill::server
