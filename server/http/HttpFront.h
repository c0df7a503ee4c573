#pragma once
// The HTTP(S) face of the server on cpp-httplib: decodes the game's form,
// checks members and the session, calls the endpoint's rule and wraps its
// answer in the `result` envelope. Also /healthz and /metrics.

#include <memory>
#include <string>
#include <vector>

#include "server/core/Status.h"
#include "server/http/Metrics.h"
#include "server/http/RequestLimits.h"
#include "server/http/RequestLog.h"
#include "server/rules/GameService.h"

namespace httplib {
class Server;
}

namespace quill::server {

struct FrontConfig {
    std::string host = "127.0.0.1";
    int port = 8765;              // 0: any free port (tests)
    std::string tlsCert, tlsKey;  // both set: HTTPS
    int threads = 32;             // one keep-alive connection holds one thread
    size_t maxBody = size_t{64} * 1024;
    int backlog = 1024;       // pending connections the kernel queues
    bool noop = false;        // answer every POST with an empty OK (to measure the HTTP stack)
    bool dev = false;         // development pictures for development social ids
    std::string promoFolder;  // served as /promo/<file>; empty: not served
    std::string webRoot;      // the browser build, served as /play/…; empty: not served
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

  private:
    void Install();

    FrontConfig _config;
    const GameService* _service;
    Storage* _storage;
    Metrics* _metrics;
    RequestLog* _log;
    std::unique_ptr<httplib::Server> _server;
    std::unique_ptr<RequestLimits> _limits;
    int _port = 0;
    int _listenSocket = -1;
};

}  // namespace quill::server
