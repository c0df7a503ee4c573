#pragma once
// One line per request: endpoint, account, result status, HTTP status and
// milliseconds. Never the body, the token or a receipt.

#include <cstdio>
#include <mutex>
#include <string>

namespace quill::server {

class RequestLog {
  public:
    explicit RequestLog(FILE* out) : _out(out) {}
    // account 0 prints as "-"; reason only for failures.
    void Line(const std::string& method, const std::string& endpoint, int64_t account, int status,
              int httpStatus, double millis, const std::string& reason);
    void Note(const std::string& text);

  private:
    FILE* _out;
    std::mutex _mutex;
};

}  // namespace quill::server
