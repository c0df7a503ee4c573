/*
 * Turns form posts and GETs into emscripten fetches and holds each result until the caller pumps.
 * Start builds a Transfer, stores it in _transfers and launches the fetch; the C callbacks reach
 * it again through userData, and Finished fills its response and queues its id in _finished. Pump
 * then takes the Transfer out of the map and runs its callback, so a request refused before
 * sending reports along the same path as an answered one. An id may outlive its Transfer in
 * _finished; Pump skips such ids.
 */
#include "engine/backend/web/FetchHttpClient.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/http/FormEncoding.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// %g drops trailing zeros, so messages read "30" or "2.5" and not "30.000000".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, hence the cast through unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Everything one request needs until its callback has run. It lives on the heap behind a
// unique_ptr, so its address, which the fetch holds as userData, stays the same when ownership
// moves into the map.
struct FetchHttpClient::Transfer {
    FetchHttpClient* owner = nullptr;
    HttpRequestId id = 0;
    HttpCallback done;
    HttpResponse response;
    double timeoutSeconds = 0;
    double startedMs = 0;
    emscripten_fetch_t* fetch = nullptr;
    std::string method, body;
    // Names and values alternate here; headerPointers points into these strings.
    std::vector<std::string> headerText;
    std::vector<const char*> headerPointers;
};

namespace {

void OnDone(emscripten_fetch_t* f, bool answered) {
    auto* t = static_cast<FetchHttpClient::Transfer*>(f->userData);
    // A null userData means the client has let go of this request, so there is no Transfer to
    // report to.
    if (!t) {
        emscripten_fetch_close(f);
        return;
    }
    // Body and status are copied out before the close below, which frees the fetch.
    std::string body(f->data ? f->data : "", f->data ? static_cast<std::size_t>(f->numBytes) : 0);
    const double elapsed = (emscripten_get_now() - t->startedMs) / 1000;
    // The 1% margin allows for clocks that disagree slightly: with a limit of 10 s, a failure
    // after 9.95 s counts as a time-out, one after 3 s as a failed connection.
    const bool timedOut = !answered && t->timeoutSeconds > 0 && elapsed >= t->timeoutSeconds * 0.99;
    const long status = f->status;
    t->fetch = nullptr;
    emscripten_fetch_close(f);
    t->owner->Finished(*t, answered && status > 0, status, std::move(body), timedOut);
}

void OnSuccess(emscripten_fetch_t* f) {
    OnDone(f, true);
}
void OnError(emscripten_fetch_t* f) {
    // An error status still is an answer; status 0 is none (refused, offline,
    // timed out, blocked).
    OnDone(f, f->status > 0);
}

}  // namespace

FetchHttpClient::FetchHttpClient() = default;

FetchHttpClient::~FetchHttpClient() {
    for (auto& [id, t] : _transfers) {
        if (t->fetch) {
            // Cleared before the close, so that a callback for this fetch cannot reach the
            // Transfer.
            t->fetch->userData = nullptr;
            emscripten_fetch_close(t->fetch);
        }
    }
}

bool FetchHttpClient::BrowserOwnsHeader(const std::string& name) {
    static const char* OWNED[] = {"accept-charset",
                                  "accept-encoding",
                                  "access-control-request-headers",
                                  "access-control-request-method",
                                  "connection",
                                  "content-length",
                                  "cookie",
                                  "date",
                                  "dnt",
                                  "expect",
                                  "host",
                                  "keep-alive",
                                  "origin",
                                  "referer",
                                  "te",
                                  "trailer",
                                  "transfer-encoding",
                                  "upgrade",
                                  "user-agent",
                                  "via"};
    // The comparison ignores case on the caller's side only; entries in the table must be lower
    // case.
    const std::string lower = Lower(name);
    for (const char* o : OWNED)
        if (lower == o) return true;
    // rfind with position 0 matches at the start only: "Sec-Fetch-Mode" is owned, "X-Sec-Mode" is
    // not.
    return lower.rfind("proxy-", 0) == 0 || lower.rfind("sec-", 0) == 0;
}

HttpRequestId FetchHttpClient::PostForm(const std::string& url, const HttpFormFields& fields,
                                        const HttpHeaders& headers, double timeoutSeconds,
                                        HttpCallback done) {
    HttpHeaders all = headers;
    all.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return Start("POST", url, all, EncodeFormFields(fields), timeoutSeconds, std::move(done));
}

HttpRequestId FetchHttpClient::Get(const std::string& url, const HttpHeaders& headers,
                                   double timeoutSeconds, HttpCallback done) {
    return Start("GET", url, headers, "", timeoutSeconds, std::move(done));
}

HttpRequestId FetchHttpClient::Start(const char* method, const std::string& url,
                                     const HttpHeaders& headers, std::string body,
                                     double timeoutSeconds, HttpCallback done) {
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    t->id = _next++;
    t->done = std::move(done);
    t->timeoutSeconds = timeoutSeconds;
    t->method = method;
    t->body = std::move(body);
    const HttpRequestId id = t->id;
    for (const auto& [name, value] : headers) {
        // This check comes before the ownership test, so a line break fails the request even in a
        // header that would be skipped. The id is queued without a fetch, and the caller learns of
        // the error from the next Pump.
        if (HasLineBreak(name) || HasLineBreak(value)) {
            t->response.error = "header '" + (HasLineBreak(name) ? std::string("?") : name) +
                                "' holds a line break; request not sent";
            _finished.push_back(id);
            _transfers.emplace(id, std::move(t));
            return id;
        }
        if (BrowserOwnsHeader(name)) continue;
        t->headerText.push_back(name);
        t->headerText.push_back(value);
    }
    // Pointers are taken only once headerText is complete; a later push_back could move the
    // strings and leave them dangling. The list ends in a null pointer.
    for (const std::string& s : t->headerText) t->headerPointers.push_back(s.c_str());
    t->headerPointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    // The attribute struct was zeroed by the init call, so copying one byte less than its size
    // keeps the name terminated.
    std::strncpy(attr.requestMethod, method, sizeof attr.requestMethod - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnSuccess;
    attr.onerror = OnError;
    attr.userData = t.get();
    attr.requestHeaders = t->headerPointers.data();
    // A day is "no limit" for a game, as on the desktop.
    const double limit = timeoutSeconds > 0 ? std::min(timeoutSeconds, 86400.0) : 0;
    // 2.5 s becomes 2500 ms; zero or a negative limit becomes 0, which means no time-out.
    attr.timeoutMSecs = static_cast<unsigned long>(limit * 1000);
    if (!t->body.empty() || t->method == "POST") {
        // The fetch reads the body through this pointer while it runs, which is why the body
        // belongs to the Transfer and not to this function.
        attr.requestData = t->body.data();
        attr.requestDataSize = t->body.size();
    }
    t->startedMs = emscripten_get_now();
    Transfer* raw = t.get();
    _transfers.emplace(id, std::move(t));
    raw->fetch = emscripten_fetch(&attr, url.c_str());
    if (!raw->fetch) {
        raw->response.error = "could not create the request";
        _finished.push_back(id);
    }
    return id;
}

// Runs inside the browser's callback, so it only records the result and queues the id; user code
// waits for Pump. A 404 ends as completed with status 404, error "HTTP 404" and its body kept,
// while no answer leaves status 0 and an empty body.
void FetchHttpClient::Finished(Transfer& t, bool answered, long status, std::string body,
                               bool timedOut) {
    HttpResponse& r = t.response;
    r.body = std::move(body);
    if (answered) {
        r.completed = true;
        r.status = status;
        if (status >= 400) r.error = "HTTP " + std::to_string(status);
    } else {
        r.completed = false;
        r.status = 0;
        r.timedOut = timedOut;
        // The browser does not say why a request got no answer.
        r.error = timedOut ? "timed out after " + Seconds(t.timeoutSeconds) + " s"
                           : std::string("could not connect (the browser gave no answer)");
        r.body.clear();
    }
    _finished.push_back(t.id);
}

// Unknown or already delivered ids are ignored. The callback of a cancelled request does not run,
// even if its id is already queued.
void FetchHttpClient::Cancel(HttpRequestId id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    if (it->second->fetch) {
        it->second->fetch->userData = nullptr;
        emscripten_fetch_close(it->second->fetch);
    }
    _transfers.erase(it);
}

void FetchHttpClient::Pump() {
    // A callback that calls Pump itself returns here, so deliveries do not nest.
    if (_pumping || _finished.empty()) return;
    _pumping = true;
    std::vector<HttpRequestId> finished;
    // Requests that finish while callbacks run go into the emptied list and wait for the next
    // Pump.
    finished.swap(_finished);
    for (HttpRequestId id : finished) {
        auto it = _transfers.find(id);
        if (it == _transfers.end()) continue;
        // Taken out of the map before the callback runs, so Pending no longer counts it and the
        // callback may start or cancel requests without disturbing this loop.
        std::unique_ptr<Transfer> t = std::move(it->second);
        _transfers.erase(it);
        if (t->done) t->done(t->response);
    }
    _pumping = false;
}

bool FetchHttpClient::InternetReachable() const {
    // onLine tells whether the browser has a network at all, not whether a given server answers.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

}  // namespace engine
