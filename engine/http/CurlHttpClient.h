#pragma once
// HttpClient on libcurl's multi interface. Nothing blocks: Pump() performs
// whatever I/O is ready and returns. Time-outs are libcurl's own, in real
// time, so a game clock running fast (headless tests) never times a request
// out. HTTPS checks certificates against the system CA store; only http and
// https URLs are fetched (also on redirects), so an address from a server
// answer cannot read local files.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/wire/GameHeaders.h"
#include "engine/http/HttpClient.h"
#include "engine/http/NetworkInterfaces.h"

namespace engine {

struct CurlHttpClientOptions {
    // Extra CA bundle to trust instead of the system store (tests with a
    // self-signed server); empty: the system store.
    std::string caFile;
    std::string userAgent = quill::api::GAME_USER_AGENT;
    long maxRedirects = 5;
};

class CurlHttpClient : public HttpClient {
  public:
    // Connections open at once to one host; further requests queue (their
    // time-out runs while they wait).
    static constexpr long MAX_HOST_CONNECTIONS = 8;

    explicit CurlHttpClient(CurlHttpClientOptions options = {});
    ~CurlHttpClient() override;  // drops every request; no callback fires
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequestId PostForm(const std::string& url, const HttpFormFields& fields,
                           const HttpHeaders& headers, double timeoutSeconds,
                           HttpCallback done) override;
    HttpRequestId Get(const std::string& url, const HttpHeaders& headers, double timeoutSeconds,
                      HttpCallback done) override;
    void Cancel(HttpRequestId id) override;
    void Pump() override;
    std::size_t Pending() const override { return _transfers.size(); }
    bool InternetReachable() const override;

    // Forces the answer of InternetReachable (tests, offline runs);
    // std::nullopt asks the interfaces again.
    void SetReachableOverride(std::optional<bool> reachable) { _reachableOverride = reachable; }
    // Where the interfaces come from; empty: the system's list.
    void SetInterfaceProbe(NetworkInterfaces::Probe probe) { _probe = std::move(probe); }
    // Form body as PostForm sends it, for tests and diagnostics.
    static std::string EncodeForm(const HttpFormFields& fields);

  private:
    struct Transfer;

    HttpRequestId Start(std::unique_ptr<Transfer> transfer, const std::string& url,
                        const HttpHeaders& headers, double timeoutSeconds, bool post);
    void Finish(Transfer& transfer, int curlCode);
    void FailBeforeSending(Transfer& transfer, const std::string& error);

    CurlHttpClientOptions _options;
    void* _multi = nullptr;  // CURLM*, kept out of this header
    std::map<HttpRequestId, std::unique_ptr<Transfer>> _transfers;
    std::vector<HttpRequestId> _finished;  // done, callback not fired yet
    HttpRequestId _nextId = 1;
    bool _pumping = false;
    std::optional<bool> _reachableOverride;
    NetworkInterfaces::Probe _probe;
};

}  // namespace engine
