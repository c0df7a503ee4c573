#pragma once
// Failures travel as values between the server's modules: a Status says what
// went wrong in words a log reader (never the player) understands, and a
// Result carries either a value or that Status.

#include <optional>
#include <string>
#include <utility>

namespace quill::server {

// Codes double as the `status` of the answer envelope, so they are stable.
enum class Code : int {
    Ok = 0,
    BadRequest = 2,    // malformed, missing or out-of-range input
    Unauthorized = 3,  // no session, expired session, wrong account
    NotFound = 4,      // unknown room, product, account
    NotEnough = 5,     // the account cannot pay
    NotDue = 6,        // a bonus asked for before its moment
    Conflict = 7,      // a state that does not allow the request (no round, already reported)
    LimitReached = 8,  // a daily cap
    Unsupported = 9,   // a request this server does not serve (yet)
    UnknownEndpoint = 10,
    WrongMethod = 11,
    TooLarge = 12,
    RateLimited = 13,  // too many requests, or the social network is busy: try again later
    Internal = 20,     // storage or program fault; details go to the log only
};

// nodiscard: a dropped Status is how a failed write gets committed anyway.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Code code, std::string message) : _code(code), _message(std::move(message)) {}

    static Status Ok() { return {}; }

    bool ok() const { return _code == Code::Ok; }
    Code code() const { return _code; }
    const std::string& message() const { return _message; }

  private:
    Code _code = Code::Ok;
    std::string _message;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : _value(std::move(value)) {}
    Result(Status status) : _status(std::move(status)) {}

    bool ok() const { return _status.ok(); }
    const Status& status() const { return _status; }
    T& value() { return *_value; }
    const T& value() const { return *_value; }
    T& operator*() { return *_value; }
    T* operator->() { return &*_value; }

  private:
    std::optional<T> _value;
    Status _status;
};

}  // namespace quill::server

// Early return of a failed Status or Result from a function returning Status.
#define QUILL_TRY(expr)                                           \
    do {                                                          \
        auto&& quill_try_ = (expr);                               \
        if (!quill_try_.ok()) return quill_status_of(quill_try_); \
    } while (0)

namespace quill::server {
inline const Status& quill_status_of(const Status& s) {
    return s;
}
template <class T>
const Status& quill_status_of(const Result<T>& r) {
    return r.status();
}
}  // namespace quill::server
