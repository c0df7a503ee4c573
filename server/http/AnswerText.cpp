/*
 * Builds the answer's JSON as text: it dumps the `result` envelope, takes off its closing brace
 * and appends each member, using a prepared text instead of a dump where the names match.
 */
#include "server/http/AnswerText.h"

#include "common/wire/ServerAnswer.h"

namespace quill::server {

std::string AnswerText(int status, const std::string& message, const Answer* members,
                       const PreparedMembers* prepared) {
    std::string out = DumpJson(api::MakeAnswer(status, message));
    if (!members || members->empty()) return out;
    if (prepared)
        for (const PreparedMember* p : *prepared) out.reserve(out.size() + p->text.size());
    out.pop_back();  // the closing brace
    for (const auto& [name, value] : members->items()) {
        out += ',';
        // Dumping the name as a JSON string quotes and escapes it.
        out += DumpJson(OrderedJson(name));
        out += ':';
        const PreparedMember* splice = nullptr;
        if (prepared)
            for (const PreparedMember* p : *prepared)
                if (p->name == name) splice = p;
        out += splice ? splice->text : DumpJson(value);
    }
    out += '}';
    return out;
}

}  // namespace quill::server
