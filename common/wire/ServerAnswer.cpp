/*
 * Sorts an answer text into a stage and keeps its body, then lets readers reach members only in
 * the stage they belong to. Check() returns at the first step that fails, leaving the later fields
 * at their defaults.
 */
#include "common/wire/ServerAnswer.h"

namespace quill::api {

ServerAnswer ServerAnswer::Check(const std::optional<std::string>& text) {
    ServerAnswer a;
    // An empty text counts the same as none: the stage stays NoText.
    if (!text || text->empty()) return a;
    auto parsed = ParseJson(*text);
    if (!parsed || !parsed->is_object()) {
        a._stage = AnswerStage::NotJson;
        return a;
    }
    a._body = std::move(*parsed);
    auto it = a._body.find("result");
    if (it == a._body.end() || it->is_null()) {
        a._stage = AnswerStage::NoResult;
        return a;
    }
    // A result that is not an object reads as nothing: status stays 1.
    if (auto envelope = FromJson<ServerResultModel>(*it)) a._result = *envelope;
    a._stage = a._result.IsOk() ? AnswerStage::Ok : AnswerStage::NotOk;
    return a;
}

// The pointer leads into _body, so it must not be used after this answer is gone or reassigned.
const Json* ServerAnswer::Member(const char* name) const {
    if (_stage != AnswerStage::Ok) return nullptr;
    auto it = _body.find(name);
    if (it == _body.end() || it->is_null()) return nullptr;
    return &*it;
}

// Works on the opposite stage from Member(), so for one name at most one of the two returns a
// pointer.
const Json* ServerAnswer::RefusalMember(const char* name) const {
    if (_stage != AnswerStage::NotOk) return nullptr;
    auto it = _body.find(name);
    if (it == _body.end() || it->is_null()) return nullptr;
    return &*it;
}

OrderedJson MakeAnswer(int status, const std::string& message) {
    OrderedJson answer = OrderedJson::object();
    ServerResultModel result;
    result.status = status;
    result.message = message;
    answer["result"] = ToJson(result);
    return answer;
}

}  // namespace quill::api
