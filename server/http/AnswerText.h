#pragma once
// The text of an answer: `result` first, then the rule's members in order,
// written straight from the rule's answer (no merged copy of it), with the
// prepared members spliced in as the rules wrote them once.

#include <string>

#include "server/rules/RulesContext.h"

namespace quill::server {

// members and prepared may be null. The text is the same, byte for byte, as
// DumpJson of one object holding `result` and then every member's value.
std::string AnswerText(int status, const std::string& message, const Answer* members,
                       const PreparedMembers* prepared);

}  // namespace quill::server
