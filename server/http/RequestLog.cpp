/*
 * Writes one stamped line at a time to a stream that is handed in and not closed here; a null
 * stream turns logging off. The mutex keeps lines from different threads apart.
 */
#include "server/http/RequestLog.h"

#include <ctime>

namespace quill::server {
namespace {

std::string Stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the local struct, so threads share no buffer. The stamp takes 20 characters
    // plus the terminator.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Endpoint paths come from the client: keep the log line one line of plain text.
std::string Plain(const std::string& s) {
    std::string out;
    // Spaces become '?' too, so "a b" stays one field. Bytes above 0x7f fail whether char is
    // signed or not.
    for (char c : s.substr(0, 80)) out += (c > 0x20 && c < 0x7f && c != '"') ? c : '?';
    return out;
}

}  // namespace

void RequestLog::Line(const std::string& method, const std::string& endpoint, int64_t account,
                      int status, int httpStatus, double millis, const std::string& reason) {
    if (!_out) return;
    std::string user = account ? std::to_string(account) : "-";
    std::lock_guard<std::mutex> lock(_mutex);
    if (status == 0)
        std::fprintf(_out, "%s %s %s user=%s status=0 http=%d ms=%.2f\n", Stamp().c_str(),
                     Plain(method).c_str(), Plain(endpoint).c_str(), user.c_str(), httpStatus,
                     millis);
    else
        std::fprintf(_out, "%s %s %s user=%s status=%d http=%d ms=%.2f reason=\"%s\"\n",
                     Stamp().c_str(), Plain(method).c_str(), Plain(endpoint).c_str(), user.c_str(),
                     status, httpStatus, millis, reason.c_str());
}

void RequestLog::Note(const std::string& text) {
    if (!_out) return;
    std::lock_guard<std::mutex> lock(_mutex);
    std::fprintf(_out, "%s %s\n", Stamp().c_str(), text.c_str());
    // Flushed at once, unlike Line, so a note shows without waiting for a full buffer.
    std::fflush(_out);
}

}  // namespace quill::server
