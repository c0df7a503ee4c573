#pragma once
// The HTTP(S) face of the server: decodes the game's form, checks members
// and the session, calls the endpoint's rule and wraps its answer in the
// `result` envelope. Also /healthz and /metrics. The routes see only
// HttpRequest and HttpAnswer; AsyncServer carries them.

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "server/core/Status.h"
#include "server/http/AsyncServer.h"
#include "server/http/HttpExchange.h"
#include "server/http/Metrics.h"
#include "server/http/RequestLimits.h"
#include "server/http/RequestLog.h"
#include "server/rules/GameService.h"

namespace quill::server {

struct FrontConfig {
    std::string host = "127.0.0.1";
    int port = 8765;              // 0: any free port (tests)
    std::string tlsCert, tlsKey;  // both set: HTTPS
    int threads = 0;              // request workers; 0: by the cores
    int ioThreads = 0;            // threads that only read and write; 0: by the cores
    size_t maxBody = size_t{64} * 1024;
    TransportLimits transport;  // deadlines, header limits, connection caps
    int backlog = 1024;         // pending connections the kernel queues
    bool noop = false;          // answer every POST with an empty OK (to measure the HTTP stack)
    bool dev = false;           // development pictures for development social ids
    std::string promoFolder;    // served as /promo/<file>; empty: not served
    std::string webRoot;        // the browser build, served as /play/…; empty: not served
    RateLimits limits;
    // Proxies whose X-Forwarded-For names the client (the limits count clients).
    std::vector<std::string> trustedProxies;
};

class HttpFront {
  public:
    // service and storage may be null in noop mode.
    HttpFront(FrontConfig config, const GameService* service, Storage* storage, Metrics* metrics,
              RequestLog* log);
    ~HttpFront();

    // Binds the socket; afterwards Port() is the real port.
    Status Bind();
    int Port() const { return _port; }
    // Serves until Stop(); returns once every request in flight is answered.
    void Serve();
    void Stop();

    // Fills the answer; what the transport calls on a worker.
    void Handle(HttpRequest& req, HttpAnswer& res);
    // The envelope of a request refused before any route (400, 404, 413, 431).
    void Refuse(int httpStatus, const HttpRequest& req, HttpAnswer& res) const;

  private:
    using Route = std::function<void(const HttpRequest&, HttpAnswer&)>;
    struct GetRoute {
        std::regex pattern;  // the whole path; captures land in req.matches
        Route route;
    };
    void Install();
    void Get(const std::string& pattern, Route route);
    // Runs the first GET route matching the path; false when none does.
    bool DispatchGet(HttpRequest& req, HttpAnswer& res) const;
    void Post(const HttpRequest& req, HttpAnswer& res) const;
    void WrongMethod(const HttpRequest& req, HttpAnswer& res) const;
    void Options(const HttpRequest& req, HttpAnswer& res) const;
    void Failed(const HttpRequest& req, HttpAnswer& res, const std::string& what) const;

    FrontConfig _config;
    const GameService* _service;
    Storage* _storage;
    Metrics* _metrics;
    RequestLog* _log;
    std::vector<GetRoute> _gets;
    std::unique_ptr<RequestLimits> _limits;
    std::unique_ptr<AsyncServer> _server;
    int _port = 0;
};

}  // namespace quill::server
