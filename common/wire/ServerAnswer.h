#pragma once
// The answer envelope and the one check every completion handler runs, in
// this order: text present, JSON object readable, `result` present and not
// null, `result.status` 0. Data members are then read only when present and
// not null.
#include <optional>
#include <string>

#include "common/records/JsonRecord.h"

namespace quill::api {

struct ServerResultModel {
    int status = 1;       // 0 is success; a missing status is a failure
    std::string message;  // for the log only, never shown

    bool IsOk() const { return status == 0; }

    template <typename SELF, typename V>
    static void Fields(SELF& s, V& v) {
        v("status", s.status);
        v("message", s.message);
    }
};

// Where the check stopped; Ok when it passed every step.
enum class AnswerStage { NoText, NotJson, NoResult, NotOk, Ok };

class ServerAnswer {
  public:
    // nullopt is the channel's "no text" (offline, time-out, HTTP error).
    static ServerAnswer Check(const std::optional<std::string>& text);

    AnswerStage Stage() const { return _stage; }
    bool IsOk() const { return _stage == AnswerStage::Ok; }
    // The envelope; status 1 and no message unless one was read.
    const ServerResultModel& Result() const { return _result; }

    // A data member that is present and not null; nullptr otherwise, and
    // always nullptr unless the answer is OK.
    const Json* Member(const char* name) const;
    bool Has(const char* name) const { return Member(name) != nullptr; }
    // A member that a refusal (a readable answer whose status is not 0)
    // carries so the client can catch up; nullptr for any other answer.
    const Json* RefusalMember(const char* name) const;
    // The member read as T by the reading rules; nullopt when absent, null or
    // not readable as T.
    template <typename T>
    std::optional<T> Read(const char* name) const {
        const Json* j = Member(name);
        if (!j) return std::nullopt;
        return FromJson<T>(*j);
    }
    // Replaces `field` whole when the member is readable; true if it did.
    template <typename T>
    bool ReplaceIfPresent(const char* name, T& field) const {
        auto value = Read<T>(name);
        if (!value) return false;
        field = std::move(*value);
        return true;
    }

  private:
    AnswerStage _stage = AnswerStage::NoText;
    ServerResultModel _result;
    Json _body;
};

// The server's side of the envelope: {"result":{"status":…,"message":…}}
// followed by the data members added by the caller.
OrderedJson MakeAnswer(int status, const std::string& message = "");

}  // namespace quill::api
