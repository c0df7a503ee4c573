#pragma once
// The engine's HTTP client contract. The game has no worker threads: requests
// progress only when Pump() runs (once per frame, on the main thread), and
// every callback fires from inside Pump().
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;
using HttpFormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    // True when an HTTP answer arrived, whatever its status code.
    bool completed = false;
    long status = 0;         // HTTP status code, 0 when no answer arrived
    bool timedOut = false;   // the request's time-out (real time) ran out
    std::string error;       // transport error text when !completed
    std::string body;        // answer bytes
};

using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = std::uint64_t;

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // application/x-www-form-urlencoded POST. timeoutSeconds counts real time.
    virtual HttpRequestId PostForm(const std::string& url, const HttpFormFields& fields,
                                   const HttpHeaders& headers, double timeoutSeconds,
                                   HttpCallback done) = 0;
    // GET of raw bytes (pictures).
    virtual HttpRequestId Get(const std::string& url, const HttpHeaders& headers,
                              double timeoutSeconds, HttpCallback done) = 0;
    // Drops a request; its callback never fires.
    virtual void Cancel(HttpRequestId id) = 0;
    // Moves transfers along and fires callbacks of finished ones.
    virtual void Pump() = 0;
    // Number of requests still in flight.
    virtual std::size_t Pending() const = 0;
    // False after a transport failure (refused, unresolved, timed out) until a
    // later request gets an answer again.
    virtual bool InternetReachable() const = 0;
};

}  // namespace engine
