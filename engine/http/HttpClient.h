#pragma once
// The engine's HTTP client contract. The game has no worker threads: requests
// progress only when Pump() runs (once per frame, on the main thread), and
// every callback fires from inside Pump(), never from the call that started
// the request.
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
    long status = 0;        // HTTP status code, 0 when no answer arrived
    bool timedOut = false;  // the request's time-out (real time) ran out
    // Transport error text when !completed, led by the cause where it is
    // known ("timed out after 15 s", "connection refused", "host name not
    // found" …); "HTTP <status>" for an answer with an error status (400 and
    // up); empty otherwise.
    std::string error;
    std::string body;  // answer bytes (also those of an error answer)

    // An answer arrived and its status is not an HTTP error.
    bool Ok() const { return completed && status > 0 && status < 400; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = std::uint64_t;

class HttpClient {
  public:
    virtual ~HttpClient() = default;

    // application/x-www-form-urlencoded POST; each name and value is
    // percent-encoded, so '+', '/', '=' and '&' arrive as sent.
    // timeoutSeconds counts real time for the whole transfer (0 or less: no
    // limit). Headers are sent as given; one whose name or value holds CR or LF
    // fails the request without sending it. done may be empty.
    virtual HttpRequestId PostForm(const std::string& url, const HttpFormFields& fields,
                                   const HttpHeaders& headers, double timeoutSeconds,
                                   HttpCallback done) = 0;
    // GET of raw bytes (pictures); follows redirects.
    virtual HttpRequestId Get(const std::string& url, const HttpHeaders& headers,
                              double timeoutSeconds, HttpCallback done) = 0;
    // Drops a request; its callback never fires. Unknown or finished ids are
    // ignored, so it is safe from inside any callback.
    virtual void Cancel(HttpRequestId id) = 0;
    // Moves transfers along and fires callbacks of finished ones, in the order
    // they finished. Callbacks may start or cancel requests.
    virtual void Pump() = 0;
    // Number of requests whose callback has not fired (or been cancelled) yet.
    virtual std::size_t Pending() const = 0;
    // Whether the device has a network to reach the internet with. This is
    // the device's state, not the fate of the last request: callers that skip
    // requests while offline would otherwise never learn they are back online.
    // It says nothing about this machine or the local link (HostScope.h),
    // which answer without any such network.
    virtual bool InternetReachable() const = 0;
};

}  // namespace engine
