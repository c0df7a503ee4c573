/*
 * Runs HTTP requests on libcurl without blocking, tracked in one map of transfers keyed by id.
 * PostForm and Get prepare an easy handle; Start enters it in the map, sets the common options and
 * adds it to the multi handle. Pump drives the I/O, has Finish turn each libcurl result into a
 * response, and fires the callbacks. Requests that fail in Start join the same _finished queue, so
 * their callbacks come from Pump too. An entry leaves the map when it is cancelled or just before
 * its callback fires.
 */
#include "engine/http/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/http/FormEncoding.h"
#include "engine/http/NetworkInterfaces.h"
#include "engine/log/Log.h"

namespace engine {

// One request with the buffers libcurl writes to while it runs. It must keep its address during
// that time, and its handle must leave the multi before it is destroyed; inMulti records whether
// that removal is still due.
struct CurlHttpClient::Transfer {
    HttpRequestId id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool inMulti = false;
    HttpCallback done;
    HttpResponse response;
    double timeoutSeconds = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The easy handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

// libcurl may call this many times for one body, with user being the response body set in Start.
// Returning anything but the full byte count would make it abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

std::string Seconds(double seconds) {
    char text[32];
    // %g drops trailing zeros, so 15.0 reads "15" and 2.5 reads "2.5".
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// What went wrong in words a log reader can act on, then libcurl's detail.
std::string TransportError(CURL* easy, int code, double timeoutSeconds, const std::string& detail) {
    std::string reason;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            reason = "timed out after " + Seconds(timeoutSeconds) + " s";
            break;
        case CURLE_COULDNT_CONNECT: {
            // One libcurl code covers every failed connect; the system's errno tells a refusal
            // from a missing route.
            long osErrno = 0;
            curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
            if (osErrno == ECONNREFUSED)
                reason = "connection refused";
            else if (osErrno == ENETUNREACH || osErrno == EHOSTUNREACH)
                reason = "network unreachable";
            else
                reason = "could not connect";
            break;
        }
        case CURLE_COULDNT_RESOLVE_HOST:
            reason = "host name not found";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
            reason = "secure connection failed";
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
            reason = "connection dropped";
            break;
        default:
            // With no plainer wording for the code, libcurl's detail stands alone, without
            // brackets.
            return detail;
    }
    return detail.empty() ? reason : reason + " (" + detail + ")";
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlHttpClientOptions options) : _options(std::move(options)) {
    static std::once_flag once;
    // Global set-up belongs to the process, so it runs once however many clients are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _multi = curl_multi_init();
    if (!_multi) {
        LogError("HTTP client could not start (curl_multi_init failed); every request will fail");
        return;
    }
    // Like a browser: a handful of kept-alive connections per host, later
    // requests wait their turn instead of opening dozens of sockets.
    curl_multi_setopt(Multi(_multi), CURLMOPT_MAX_HOST_CONNECTIONS, MAX_HOST_CONNECTIONS);
}

CurlHttpClient::~CurlHttpClient() {
    // Handles must leave the multi before they are cleaned up, and the multi itself goes last,
    // once no transfer uses it.
    for (auto& [id, transfer] : _transfers) {
        if (transfer->inMulti) curl_multi_remove_handle(Multi(_multi), transfer->easy);
    }
    _transfers.clear();
    if (_multi) curl_multi_cleanup(Multi(_multi));
}

std::string CurlHttpClient::EncodeForm(const HttpFormFields& fields) {
    return EncodeFormFields(fields);
}

HttpRequestId CurlHttpClient::PostForm(const std::string& url, const HttpFormFields& fields,
                                       const HttpHeaders& headers, double timeoutSeconds,
                                       HttpCallback done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->done = std::move(done);
    // A null handle is left for Start to report, so the caller still gets an id and the failure
    // reaches the callback.
    transfer->easy = curl_easy_init();
    if (transfer->easy) {
        const std::string body = EncodeForm(fields);
        // The size must be set before COPYPOSTFIELDS, which then copies exactly that many bytes
        // instead of stopping at a zero byte. The copy is needed because body ends with this
        // block.
        curl_easy_setopt(transfer->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(transfer->easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        // Form posts are never replayed to another address.
        curl_easy_setopt(transfer->easy, CURLOPT_FOLLOWLOCATION, 0L);
    }
    HttpHeaders all = headers;
    all.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return Start(std::move(transfer), url, all, timeoutSeconds, true);
}

HttpRequestId CurlHttpClient::Get(const std::string& url, const HttpHeaders& headers,
                                  double timeoutSeconds, HttpCallback done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->done = std::move(done);
    transfer->easy = curl_easy_init();
    if (transfer->easy) {
        curl_easy_setopt(transfer->easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(transfer->easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(transfer->easy, CURLOPT_MAXREDIRS, _options.maxRedirects);
    }
    return Start(std::move(transfer), url, headers, timeoutSeconds, false);
}

HttpRequestId CurlHttpClient::Start(std::unique_ptr<Transfer> transfer, const std::string& url,
                                    const HttpHeaders& headers, double timeoutSeconds, bool post) {
    const HttpRequestId id = _nextId++;
    transfer->id = id;
    Transfer& t = *transfer;
    // The entry is made before the first check so that Pump can find requests that fail below.
    // Moving the unique_ptr leaves the Transfer where it is, so t stays valid.
    _transfers.emplace(id, std::move(transfer));

    if (!_multi || !t.easy) {
        FailBeforeSending(t, "could not create the request");
        return id;
    }
    for (const auto& [name, value] : headers) {
        // A CR or LF inside a line would end the header early and start another one.
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value)) {
            FailBeforeSending(t, "header '" + (HasLineBreak(name) ? std::string("?") : name) +
                                     "' holds a line break; request not sent");
            return id;
        }
        // "Name;" is libcurl's way to send a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    // Small bodies gain nothing from "Expect: 100-continue" but a round trip.
    if (post) t.headers = curl_slist_append(t.headers, "Expect:");

    CURL* easy = t.easy;
    t.timeoutSeconds = timeoutSeconds;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // A finished message names only the easy handle; this pointer leads Pump from it back to the
    // Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t.response.body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, _options.userAgent.c_str());
    // Named, not "" (whatever this libcurl decodes), so the load generator can
    // send the same list.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, quill::api::GAME_ACCEPT_ENCODING);
    if (t.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    if (!_options.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, _options.caFile.c_str());
    if (timeoutSeconds > 0) {
        // A day is "no limit" for a game; beyond it the milliseconds overflow.
        long ms = std::max(1L, std::lround(std::min(timeoutSeconds, 86400.0) * 1000.0));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
    }

    if (CURLMcode code = curl_multi_add_handle(Multi(_multi), easy); code != CURLM_OK) {
        FailBeforeSending(t, curl_multi_strerror(code));
        return id;
    }
    // Set only after a successful add, so Cancel and the destructor never remove a handle that was
    // not added.
    t.inMulti = true;
    return id;
}

void CurlHttpClient::FailBeforeSending(Transfer& transfer, const std::string& error) {
    transfer.response = HttpResponse{};
    transfer.response.error = error;
    // Queued rather than reported at once: the caller does not have the id yet, and callbacks fire
    // only from Pump.
    _finished.push_back(transfer.id);
}

void CurlHttpClient::Cancel(HttpRequestId id) {
    auto it = _transfers.find(id);
    if (it == _transfers.end()) return;
    if (it->second->inMulti) curl_multi_remove_handle(Multi(_multi), it->second->easy);
    _transfers.erase(it);
    // A stale id left in _finished finds nothing when Pump reaches it.
}

void CurlHttpClient::Finish(Transfer& t, int curlCode) {
    curl_multi_remove_handle(Multi(_multi), t.easy);
    t.inMulti = false;
    HttpResponse& r = t.response;
    if (curlCode == CURLE_OK) {
        // The easy handle outlives its removal from the multi, so its results can still be read
        // here.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        // An error status still counts as completed: a 404 gives status 404, error "HTTP 404" and
        // keeps the body.
        r.completed = r.status > 0;
        if (!r.completed)
            r.error = "no HTTP status in the answer";
        else if (r.status >= 400)
            r.error = "HTTP " + std::to_string(r.status);
    } else {
        r.completed = false;
        r.status = 0;
        r.timedOut = curlCode == CURLE_OPERATION_TIMEDOUT;
        // The error buffer holds the specific message; when libcurl left it empty, the general
        // text for the code is used.
        r.error = TransportError(
            t.easy, curlCode, t.timeoutSeconds,
            t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    }
    _finished.push_back(t.id);
}

void CurlHttpClient::Pump() {
    // A callback that pumps again would fire callbacks out of order.
    if (_pumping || _transfers.empty()) return;
    _pumping = true;

    int running = 0;
    curl_multi_perform(Multi(_multi), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(_multi), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        // The result is passed by value because Finish removes the handle, after which message is
        // no longer valid.
        if (t) Finish(*t, message->data.result);
    }

    // Fire from a copy: callbacks may cancel or start requests meanwhile.
    std::vector<HttpRequestId> finished;
    // The swap also empties _finished, so a request that a callback starts and that fails at once
    // waits for the next Pump.
    finished.swap(_finished);
    for (HttpRequestId id : finished) {
        auto it = _transfers.find(id);
        // An earlier callback in this round may have cancelled this request.
        if (it == _transfers.end()) continue;
        // Taken out of the map before the callback, so cancelling its own id there finds nothing
        // and the response stays alive until the call returns.
        std::unique_ptr<Transfer> t = std::move(it->second);
        _transfers.erase(it);
        if (t->done) t->done(t->response);
    }
    _pumping = false;
}

bool CurlHttpClient::InternetReachable() const {
    // A forced answer wins over the probe, and the probe over the system's list.
    if (_reachableOverride) return *_reachableOverride;
    return NetworkInterfaces::AnyUp(_probe ? _probe() : NetworkInterfaces::List());
}

}  // namespace engine
