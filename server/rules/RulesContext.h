#pragma once
// What every rule needs: storage, content, the clock and the social verifier.
// Owned by the server app; the rules only borrow.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A member whose value only changes with the content: written once when the
// rules are built and spliced into each answer's text by the front, instead
// of being copied into every answer as a value. The answer holds the member
// as null at its place.
struct PreparedMember {
    std::string name;
    std::string text;  // compact JSON, as DumpJson writes it
};
using PreparedMembers = std::vector<const PreparedMember*>;

// One validated request: its members and the account its session proved.
struct Call {
    const nlohmann::json& params;
    std::string_view paramsText;    // the decoded JSON text, for members whose order matters
    int64_t accountId = 0;          // 0 for endpoints that take no session
    int64_t* logAccount = nullptr;  // login reports the account it signed in, for the request log
    // Members sent beside a refusal, so the game can catch up with what the
    // server holds (the bonus timers after a collect made on another device).
    Answer* refusal = nullptr;
    // Where a rule lists the prepared members of its answer; null: the rule
    // puts their values in the answer itself.
    PreparedMembers* prepared = nullptr;
    // Asked by login just before it creates an account (the sign-up limit).
    std::function<Status()> signUpGate;
};

inline PreparedMember Prepare(std::string name, const Answer& value) {
    return {std::move(name), DumpJson(value)};
}

// Puts a prepared member at this place of the answer.
inline void PutPrepared(Answer& answer, const PreparedMember& member, const Call& call) {
    if (call.prepared) {
        answer[member.name] = nullptr;
        call.prepared->push_back(&member);
    } else {
        answer[member.name] = Answer::parse(member.text);
    }
}

}  // namespace quill::server
