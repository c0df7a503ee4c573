#pragma once
// What every rule needs: storage, content, the clock and the social verifier.
// Owned by the server app; the rules only borrow.

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/records/JsonRecord.h"

#include "server/auth/SocialVerifier.h"
#include "server/content/GameContent.h"
#include "server/core/Clock.h"
#include "server/store/Storage.h"

namespace quill::server {

struct RulesContext {
    Storage& storage;
    const GameContent& content;
    const Clock& clock;
    SocialVerifier* social = nullptr;  // null: social sign-in refused
    // Public key that store receipts must be signed with; empty: cash refused.
    std::string receiptKey;
    bool sandbox = false;  // credit purchases the store marks as sandbox
    bool dev = false;      // development server: serves the /Dev/ endpoints
};

// The answer's members beside `result`, in the order they are sent.
using Answer = OrderedJson;

// One validated request: its members and the account its session proved.
struct Call {
    const nlohmann::json& params;
    std::string_view paramsText;    // the decoded JSON text, for members whose order matters
    int64_t accountId = 0;          // 0 for endpoints that take no session
    int64_t* logAccount = nullptr;  // login reports the account it signed in, for the request log
    // Members sent beside a refusal, so the game can catch up with what the
    // server holds (the bonus timers after a collect made on another device).
    Answer* refusal = nullptr;
    // Asked by login just before it creates an account (the sign-up limit).
    std::function<Status()> signUpGate;
};

}  // namespace quill::server
