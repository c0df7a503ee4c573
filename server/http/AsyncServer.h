#pragma once
// The transport under the HTTP front: HTTP/1.1 (optionally over TLS) on
// Boost.Beast. A few I/O threads only read and write; each request is handed
// to a worker pool, so a handler waiting for the database never holds up
// the other connections, and its answer is posted back to be written. New
// plain connections wait on a door loop of the lowest priority until their
// first whole request is in, so connections that never send one cost the
// players nothing but spare CPU.
//
// Every connection is held to deadlines (idle between requests, the header
// once its first byte came, the body) and to limits (header bytes and count,
// body bytes); connections are capped per client address and in all.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/core/Status.h"
#include "server/http/HttpExchange.h"

namespace quill::server {

struct TransportLimits {
    std::chrono::milliseconds idleTimeout{5000};     // between requests
    std::chrono::milliseconds headerTimeout{10000};  // from a request's first byte
    std::chrono::milliseconds bodyTimeout{15000};    // from the header's end; also the write
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxHeaders = 100;
    size_t maxBody = size_t{64} * 1024;
    int maxConnections = 50000;  // open in all
    int maxPerAddress = 1000;    // open from one peer address
};

struct TransportConfig {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string tlsCert, tlsKey;  // both set: TLS only
    int backlog = 1024;
    int ioThreads = 1;
    int workers = 1;
    // Handlers that never wait (the no-op front) run on the I/O thread.
    bool handleInline = false;
    TransportLimits limits;
};

// What the transport counts, for /metrics.
struct TransportCounters {
    std::atomic<uint64_t> accepted{0};
    std::atomic<int64_t> open{0};
    std::atomic<uint64_t> refusedAddress{0};  // over the per-address cap
    std::atomic<uint64_t> refusedTotal{0};    // over the cap in all
    std::atomic<uint64_t> idleClosed{0};
    std::atomic<uint64_t> headerTimeouts{0};
    std::atomic<uint64_t> bodyTimeouts{0};
    std::atomic<uint64_t> headerRefused{0};  // 431: too many or too large
    std::atomic<uint64_t> bodyRefused{0};    // 413
    std::atomic<uint64_t> badRequests{0};    // 400: not HTTP
};

class AsyncServer {
  public:
    // Fills the answer for a request; runs on a worker (or inline).
    using Handler = std::function<void(HttpRequest&, HttpAnswer&)>;
    // The answer to a request the transport refuses itself (400, 413, 431).
    using Refusal = std::function<void(int httpStatus, const HttpRequest&, HttpAnswer&)>;

    AsyncServer(TransportConfig config, Handler handler, Refusal refusal);
    ~AsyncServer();

    Status Bind();
    int Port() const;
    // Serves until Stop(); returns once every request in flight is answered.
    void Serve();
    void Stop();

    const TransportCounters& Counters() const;
    // The counters in the Prometheus text format.
    std::string MetricsText() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> _impl;
};

// Lifts the open-file limit to its hard limit: every connection is a file.
void RaiseOpenFileLimit();

// The cores this process may run on (its affinity, not the machine's count).
int UsableCores();

}  // namespace quill::server
