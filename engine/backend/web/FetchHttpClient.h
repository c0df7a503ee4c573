#pragma once
// HttpClient on the browser's own requests (emscripten's fetch). The rules
// are the desktop channel's: the time-out counts real time for the whole
// transfer, headers with line breaks fail before sending, an answer with an
// error status is completed with "HTTP <status>", and callbacks fire only
// from Pump(), in the order the transfers finished. The browser adds the
// headers it alone may set (user agent, encodings) itself.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/http/HttpClient.h"

namespace engine {

class FetchHttpClient : public HttpClient {
  public:
    FetchHttpClient();
    ~FetchHttpClient() override;

    HttpRequestId PostForm(const std::string& url, const HttpFormFields& fields,
                           const HttpHeaders& headers, double timeoutSeconds,
                           HttpCallback done) override;
    HttpRequestId Get(const std::string& url, const HttpHeaders& headers, double timeoutSeconds,
                      HttpCallback done) override;
    void Cancel(HttpRequestId id) override;
    void Pump() override;
    std::size_t Pending() const override { return _transfers.size(); }
    bool InternetReachable() const override;

    // Header names a page may not set; they are left to the browser.
    static bool BrowserOwnsHeader(const std::string& name);

    struct Transfer;
    // Called from the fetch callbacks.
    void Finished(Transfer& t, bool answered, long status, std::string body, bool timedOut);

  private:
    HttpRequestId Start(const char* method, const std::string& url, const HttpHeaders& headers,
                        std::string body, double timeoutSeconds, HttpCallback done);

    std::map<HttpRequestId, std::unique_ptr<Transfer>> _transfers;
    std::vector<HttpRequestId> _finished;
    HttpRequestId _next = 1;
    bool _pumping = false;
};

}  // namespace engine
