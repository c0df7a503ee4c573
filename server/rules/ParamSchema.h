#pragma once
// What an endpoint expects of its request members: presence, JSON type and
// range. Checked before any handler runs, so handlers read values safely.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/core/Status.h"

namespace quill::server {

// Name: a text a player sees as someone's name (see PlayerName.h).
enum class MemberKind { Int, Text, Bool, Object, Digits, Name };

struct MemberSpec {
    const char* name;
    MemberKind kind;
    bool required = true;
    int64_t min = 0;  // Int: smallest value; Text/Digits: shortest length
    int64_t max = 0;  // Int: largest value; Text/Digits: longest length (bytes)
};

// Ok, or BadRequest naming the first member that does not fit. A member sent
// as null is refused like any other wrong type: absent is the only way to
// leave an optional member out, so handlers never meet a null.
Status ValidateMembers(const nlohmann::json& params, const std::vector<MemberSpec>& specs);

// Common specs.
MemberSpec IntMember(const char* name, int64_t min, int64_t max, bool required = true);
MemberSpec TextMember(const char* name, int64_t maxLength, bool required = true,
                      int64_t minLength = 0);
// A decimal id written as text, like userId.
MemberSpec DigitsMember(const char* name, bool required = true);
// A player name: 1 to maxPoints code points, none that breaks a line or the
// text direction.
MemberSpec NameMember(const char* name, int64_t maxPoints);

}  // namespace quill::server
