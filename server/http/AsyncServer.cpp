/*
 * Accepts TCP or TLS connections and carries HTTP requests from them to the handler and the
 * answers back. Each connection is a Session driven by asynchronous callbacks: wait, read header,
 * read body, dispatch, write, then wait again or close. The handler runs on the event loop or on a
 * worker pool, but socket work stays on the connection's loop. Bind opens the listening port,
 * Serve blocks while the loops run, and Stop closes what is not being answered, after which Serve
 * returns. The caps, the address counts and the list of sessions are shared under one mutex.
 */
#include "server/http/AsyncServer.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quill::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A refused or oversized request is answered, then its rest is read and
// dropped for a while: closing with unread bytes would reset the connection
// and lose the answer on the way.
constexpr std::chrono::milliseconds kDrainTime{2000};
// 1 MiB. The check follows each read of up to 4096 bytes, so at most 1,052,672 bytes are dropped.
constexpr size_t kDrainBytes = size_t{1} << 20;
// What an idle connection holds for its next request's first bytes.
constexpr size_t kIdleBuffer = 1024;
// The door thread runs under SCHED_IDLE: any request thread that wakes takes
// its core at once (under a nice value the door would keep its slice, up to
// a few milliseconds, and players beside a flood of hostile connections
// measured p99 6-8 ms against 3-5 ms). It is a weight, not a ban: on a core
// that is busy all the time the door still runs, new connections wait
// longer (a new connection to a no-op front at full CPU: 20 ms median
// against 3 ms). Where the policy is refused, the lowest nice value.
constexpr int kDoorNice = 19;

// Lets one map hold plain and TLS sessions, which are different template instances.
struct SessionBase {
    virtual ~SessionBase() = default;
    // The server stops: close now unless a request is being answered.
    virtual void Shutdown() = 0;
};

}  // namespace

// State shared by the sessions and the server. Member order matters: destroying the loops drops
// pending handlers and with them the last sessions, whose destructors call Release and whose TLS
// streams use `tls`, so the mutex, maps, counters and `tls` are declared before the loops and
// outlive them.
struct AsyncServer::Impl {
    // One event loop per I/O thread, each connection on one of them: its
    // handlers never run concurrently and need no strand or shared lock.
    // A plain connection starts on the door, a loop of its own on a thread of
    // lower priority, and moves to a serving loop with its first whole
    // request: however many connections are opened, cut or trickled in, that
    // work only takes the time the players leave over.
    explicit Impl(int ioThreads)
        : ios(Contexts(ioThreads)), door(1), acceptor(door), acceptRetry(door) {}
    // At least one loop is made, even for 0 or a negative count. The hint 1 tells Asio that a
    // single thread runs each; the pointers are there because an io_context cannot be moved.
    static std::vector<std::unique_ptr<asio::io_context>> Contexts(int n) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (int i = 0; i < std::max(1, n); ++i)
            out.push_back(std::make_unique<asio::io_context>(1));
        return out;
    }

    TransportConfig config;
    Handler handler;
    Refusal refusal;
    TransportCounters counters;
    std::atomic<bool> stopping{false};
    int port = 0;

    std::mutex mutex;  // the maps below
    std::unordered_map<std::string, int> perAddress;
    // Weak, so being listed does not keep a connection alive; its pending handlers do that.
    std::unordered_map<SessionBase*, std::weak_ptr<SessionBase>> sessions;

    std::optional<asio::ssl::context> tls;
    std::vector<std::unique_ptr<asio::io_context>> ios;
    asio::io_context door;
    tcp::acceptor acceptor;
    asio::steady_timer acceptRetry;
    // Without a guard, run() would return as soon as a loop had nothing to do. Stop clears them.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::atomic<size_t> nextLoop{0};
    std::unique_ptr<asio::thread_pool> pool;

    // Round robin: with 3 loops the picks go 0, 1, 2, 0.
    asio::io_context& NextLoop() { return *ios[nextLoop++ % ios.size()]; }
    void Accept();
    void OnAccept(asio::io_context& loop, tcp::socket socket);
    // Undoes the counting of OnAccept. It is called from the session's destructor, on whichever
    // thread drops the last reference, hence the lock. An address leaves the map with its last
    // connection, so the map does not grow with every address ever seen.
    void Release(SessionBase* session, const std::string& address) {
        std::lock_guard lock(mutex);
        auto it = perAddress.find(address);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
        sessions.erase(session);
        counters.open.fetch_sub(1, std::memory_order_relaxed);
    }
};

namespace {

// One connection. Every pending operation holds a shared_ptr to the session, so it lives as long
// as something is outstanding and is destroyed, and uncounted, after the last callback. Apart from
// the atomic _home, its fields have no lock: they are used on the connection's current loop, and a
// pool thread hands its answer back there.
template <class Stream>
class Session : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;
    // Shutdown spares only Busy, and the idle read goes on only if the phase is still Idle when it
    // completes.
    enum class Phase { Handshake, Idle, Reading, Busy, Closing };

  public:
    template <class... Args>
    Session(AsyncServer::Impl& impl, asio::io_context& loop, std::string address,
            tcp::socket&& socket, Args&... args)
        : _impl(impl), _home(&loop), _address(std::move(address)) {
        // The stream sits in an optional so that Promote can replace it with one on another loop.
        // For TLS, args carries the ssl context.
        _stream.emplace(std::move(socket), args...);
    }
    ~Session() override { _impl.Release(this, _address); }

    void Start() {
        if constexpr (kTls) {
            _phase = Phase::Handshake;
            // The handshake shares the header deadline, so a peer that connects and says nothing
            // is cut.
            Lowest().expires_after(Limits().headerTimeout);
            _stream->async_handshake(asio::ssl::stream_base::server,
                                     [self = this->shared_from_this()](beast::error_code ec) {
                                         if (ec) return self->Close();
                                         self->WaitRequest();
                                     });
        } else {
            WaitRequest();
        }
    }

    void Shutdown() override { ShutdownOn(*_home.load()); }

  private:
    const TransportLimits& Limits() const { return _impl.config.limits; }
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(*_stream); }

    // Runs on the loop the connection is on, following it should it have
    // moved off the door meanwhile.
    void ShutdownOn(asio::io_context& loop) {
        asio::post(loop, [self = this->shared_from_this(), &loop] {
            asio::io_context* home = self->_home.load();
            if (home != &loop) return self->ShutdownOn(*home);
            // A Busy session is left to finish: Write sees `stopping` and does not keep the
            // connection, or WaitRequest closes it if the write had already begun.
            if (self->_phase != Phase::Busy) self->Close();
        });
    }

    // The first whole request: the socket leaves the door for a serving
    // loop, where the request goes on. TLS connections are on one from the
    // start (their stream cannot change loops).
    void Promote(bool tooLarge) {
        static_assert(!kTls);
        beast::error_code ec;
        tcp::socket& old = Lowest().socket();
        // Read before the release, since assign below needs to know whether the socket is IPv4 or
        // IPv6.
        const tcp::endpoint local = old.local_endpoint(ec);
        if (ec) return Close();
        // From here until assign succeeds no object owns the descriptor, which is why the failure
        // path closes it by hand.
        const tcp::socket::native_handle_type fd = old.release(ec);
        if (ec) return Close();
        asio::io_context& home = _impl.NextLoop();
        tcp::socket moved(home);
        moved.assign(local.protocol(), fd, ec);
        if (ec) {
            ::close(fd);
            return Close();
        }
        // Only the stream is replaced; _parser and _buffer stay, so the request already read, and
        // any bytes after it, move along.
        _stream.emplace(std::move(moved));
        // Stored before the post, so Dispatch finds a home other than the door and does not
        // promote again.
        _home.store(&home);
        asio::post(home, [self = this->shared_from_this(), tooLarge] { self->Dispatch(tooLarge); });
    }

    // Between requests the connection keeps a small buffer only: it reads
    // what comes under the idle deadline (through the TLS layer, which may
    // already hold records a socket wait would not see).
    void WaitRequest() {
        // Reached at the start, after each kept answer and after the idle read. In the last case
        // the buffer is no longer empty, so the call goes straight on to ReadHeader.
        if (_impl.stopping) return Close();
        if (_buffer.size() > 0) return ReadHeader();  // pipelined
        if (_buffer.capacity() > kIdleBuffer) _buffer.shrink_to_fit();
        _phase = Phase::Idle;
        Lowest().expires_after(Limits().idleTimeout);
        _stream->async_read_some(_buffer.prepare(kIdleBuffer), [self = this->shared_from_this()](
                                                                   beast::error_code ec, size_t n) {
            if (ec == beast::error::timeout)
                self->_impl.counters.idleClosed.fetch_add(1, std::memory_order_relaxed);
            // Close may have run while this completion was queued; the bytes are then ignored.
            if (ec || self->_phase != Phase::Idle) return self->Close();
            self->_buffer.commit(n);
            self->WaitRequest();
        });
    }

    void ReadHeader() {
        _phase = Phase::Reading;
        // A Beast parser takes one message only, so each request gets a new one, with its limits
        // set before the first read.
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(Limits().maxHeaderBytes));
        _parser->body_limit(Limits().maxBody);
        // One deadline for the whole header: sending it byte by byte does not extend it.
        Lowest().expires_after(Limits().headerTimeout);
        http::async_read_header(*_stream, _buffer, *_parser,
                                [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                    self->OnHeader(ec);
                                });
    }

    // Checks the field count, then picks the way on: dispatch at once if the message is complete
    // without a body, send the interim 100 answer if the client waits for it, or read the body.
    void OnHeader(beast::error_code ec) {
        if (ec) return ReadFailed(ec, _impl.counters.headerTimeouts);
        auto& message = _parser->get();
        size_t fields = 0;
        for (auto it = message.begin(); it != message.end(); ++it) ++fields;
        if (fields > Limits().maxHeaders) {
            _impl.counters.headerRefused.fetch_add(1, std::memory_order_relaxed);
            return Refuse(431);
        }
        if (_parser->is_done()) return Dispatch();
        if (beast::iequals(message[http::field::expect], "100-continue")) {
            // Held by the callback as well, because async_write only refers to the message and it
            // must last until the write ends.
            auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                           message.version());
            Lowest().expires_after(Limits().bodyTimeout);
            http::async_write(*_stream, *cont,
                              [self = this->shared_from_this(), cont](beast::error_code e, size_t) {
                                  if (e) return self->Close();
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        Lowest().expires_after(Limits().bodyTimeout);
        http::async_read(*_stream, _buffer, *_parser,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             if (ec) return self->ReadFailed(ec, self->_impl.counters.bodyTimeouts);
                             self->Dispatch();
                         });
    }

    // Sorts a failed header or body read; the caller passes the counter that a timeout belongs to.
    // Timeouts and lost connections are closed without an answer, while limits and malformed input
    // get one.
    void ReadFailed(beast::error_code ec, std::atomic<uint64_t>& timeouts) {
        if (ec == beast::error::timeout) {
            timeouts.fetch_add(1, std::memory_order_relaxed);
            return Close();
        }
        if (ec == http::error::header_limit) {
            _impl.counters.headerRefused.fetch_add(1, std::memory_order_relaxed);
            return Refuse(431);
        }
        if (ec == http::error::body_limit) {
            // The rules answer it (logged and counted like any refusal).
            _impl.counters.bodyRefused.fetch_add(1, std::memory_order_relaxed);
            // Makes Write drain the rest of the body after the answer. The flag passed to Dispatch
            // survives a promotion and reaches the handler as bodyTooLarge.
            _drainAfter = true;
            return Dispatch(true);
        }
        // bad_method serves only to name Beast's HTTP error category. Its errors mean unparsable
        // input, except the two excluded here, which mean that the peer ended the connection.
        if (ec.category() == http::make_error_code(http::error::bad_method).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message) {
            _impl.counters.badRequests.fetch_add(1, std::memory_order_relaxed);
            return Refuse(400);
        }
        Close();
    }

    // Also keeps the version, keep-alive and HEAD flags for Write, because Dispatch drops the
    // parser before the answer exists.
    HttpRequest MakeRequest(bool tooLarge) {
        HttpRequest r;
        auto& m = _parser->get();
        r.method = std::string(m.method_string());
        r.target = std::string(m.target());
        SplitTarget(r.target, r.path, r.query);
        for (const auto& f : m) r.headers.emplace_back(f.name_string(), f.value());
        if (tooLarge)
            r.bodyTooLarge = true;
        else
            r.body = std::move(m.body());
        r.remoteAddr = _address;
        _version = m.version();
        // After an oversized body the unread rest would be taken for the next request, so the
        // connection is not kept.
        _keepAlive = m.keep_alive() && !tooLarge;
        _head = m.method() == http::verb::head;
        return r;
    }

    // Answers without the handler, and without leaving the door if the connection is still there.
    // No parsed request is used: the refusal callback sees only the address, and the fields Write
    // needs are set here, with 11 for HTTP/1.1.
    void Refuse(int status) {
        HttpRequest r;
        r.remoteAddr = _address;
        _version = 11;
        _keepAlive = false;
        _head = false;
        _drainAfter = true;
        HttpAnswer answer;
        answer.status = status;
        _impl.refusal(status, r, answer);
        Write(std::move(answer));
    }

    void Dispatch(bool tooLarge = false) {
        // The constexpr test keeps Promote from being instantiated for TLS, where its
        // static_assert would fail. For plain connections Promote calls back here on the new loop.
        if constexpr (!kTls) {
            if (_home.load() == &_impl.door) return Promote(tooLarge);
        }
        _phase = Phase::Busy;
        // The read deadline must not run on while the handler works; Write sets a new one.
        Lowest().expires_never();
        HttpRequest request = MakeRequest(tooLarge);
        _parser.reset();
        if (_impl.config.handleInline) {
            HttpAnswer answer;
            _impl.handler(request, answer);
            return Write(std::move(answer));
        }
        asio::post(*_impl.pool, [self = this->shared_from_this(), request = std::move(request),
                                 work = asio::make_work_guard(*_home.load())]() mutable {
            auto answer = std::make_shared<HttpAnswer>();
            // An exception leaving a pool thread would end the process. A half-filled answer is
            // replaced as a whole.
            try {
                self->_impl.handler(request, *answer);
            } catch (...) {
                *answer = HttpAnswer{};
                answer->status = 500;
            }
            // Back to the connection's loop, since the stream and the phase may not be touched
            // from a pool thread.
            asio::post(self->Lowest().get_executor(),
                       [self, answer] { self->Write(std::move(*answer)); });
        });
    }

    // Sends the answer and decides what follows: drain after a refusal, close, or wait for the
    // next request. The shared response lasts until the callback has run.
    void Write(HttpAnswer answer) {
        _phase = Phase::Busy;
        auto res = std::make_shared<http::response<http::string_body>>();
        res->version(_version);
        res->result(static_cast<unsigned>(answer.status));
        // insert, unlike set, keeps repeated names, so two Set-Cookie headers both go out.
        for (auto& [name, value] : answer.headers) res->insert(name, value);
        const bool keep = _keepAlive && !_drainAfter && !_impl.stopping;
        res->keep_alive(keep);
        if (_head) {
            // A HEAD answer states the length GET would have but carries no body: for 1500 bytes,
            // Content-Length is 1500 and nothing follows.
            res->content_length(answer.body.size());
        } else {
            res->body() = std::move(answer.body);
            res->prepare_payload();
        }
        Lowest().expires_after(Limits().bodyTimeout);
        http::async_write(
            *_stream, *res,
            [self = this->shared_from_this(), res, keep](beast::error_code ec, size_t) {
                if (ec) return self->Close();
                if (self->_drainAfter) return self->Drain();
                if (!keep) return self->Close();
                self->WaitRequest();
            });
    }

    void Drain() {
        _phase = Phase::Closing;
        beast::error_code ignored;
        // Ends the sending side only: the peer sees the end of the answer while its remaining
        // bytes are still read.
        Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        _scratch.resize(4096);
        _drained = 0;
        // Set once for the whole drain, not per read, so a slow sender cannot stretch it.
        Lowest().expires_after(kDrainTime);
        DrainMore();
    }

    void DrainMore() {
        // Reads below any TLS layer, as the bytes are thrown away undecoded.
        Lowest().async_read_some(asio::buffer(_scratch),
                                 [self = this->shared_from_this()](beast::error_code ec, size_t n) {
                                     self->_drained += n;
                                     if (ec || self->_drained > kDrainBytes) return self->Close();
                                     self->DrainMore();
                                 });
    }

    // May be called repeatedly: closing the socket completes pending operations with an error, and
    // their callbacks come here again. The session itself goes when the last of them lets go.
    void Close() {
        if (_closed) return;
        _closed = true;
        _phase = Phase::Closing;
        beast::error_code ignored;
        Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        Lowest().close();
    }

    AsyncServer::Impl& _impl;
    std::atomic<asio::io_context*> _home;  // changes once, on the door's thread
    std::string _address;
    std::optional<Stream> _stream;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::vector<char> _scratch;
    size_t _drained = 0;
    Phase _phase = Phase::Idle;
    unsigned _version = 11;
    bool _keepAlive = true;
    bool _head = false;
    bool _drainAfter = false;
    bool _closed = false;
};

}  // namespace

// Keeps one accept outstanding and starts the next from its callback, which runs on the door
// whichever loop the new socket belongs to.
void AsyncServer::Impl::Accept() {
    asio::io_context& loop = tls ? NextLoop() : door;
    acceptor.async_accept(loop, [this, &loop](beast::error_code ec, tcp::socket s) {
        // Stop closes the acceptor, which completes the pending accept with an error; this test
        // keeps that from starting a retry.
        if (!acceptor.is_open()) return;
        if (ec) {
            // Out of files or memory: try again shortly instead of spinning.
            acceptRetry.expires_after(std::chrono::milliseconds(20));
            acceptRetry.async_wait([this](beast::error_code e) {
                if (!e) Accept();
            });
            return;
        }
        OnAccept(loop, std::move(s));
        Accept();
    });
}

void AsyncServer::Impl::OnAccept(asio::io_context& loop, tcp::socket socket) {
    beast::error_code ec;
    auto peer = socket.remote_endpoint(ec);
    // The peer is already gone; nothing has been counted yet, so there is nothing to undo.
    if (ec) return;
    std::string address = peer.address().to_string();
    counters.accepted.fetch_add(1, std::memory_order_relaxed);
    {
        // Checking the caps and counting happen under one lock, which Release takes too, so the
        // two counts and the caps stay in step.
        std::lock_guard lock(mutex);
        if (counters.open.load() >= config.limits.maxConnections) {
            counters.refusedTotal.fetch_add(1, std::memory_order_relaxed);
            socket.close(ec);
            return;
        }
        int& mine = perAddress[address];
        if (mine >= config.limits.maxPerAddress) {
            counters.refusedAddress.fetch_add(1, std::memory_order_relaxed);
            socket.close(ec);
            return;
        }
        // From here on the session's destructor is what takes the connection off the counts again.
        ++mine;
        counters.open.fetch_add(1, std::memory_order_relaxed);
    }
    // Sends small answers at once instead of holding them back for more data.
    socket.set_option(tcp::no_delay(true), ec);
    std::shared_ptr<SessionBase> session;
    if (tls) {
        auto s = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
            *this, loop, address, std::move(socket), *tls);
        session = s;
        {
            // Listed before Start. Stop collects sessions on the door as well, so it cannot run
            // between accepting a connection and listing it.
            std::lock_guard lock(mutex);
            sessions[s.get()] = s;
        }
        s->Start();
    } else {
        auto s =
            std::make_shared<Session<beast::tcp_stream>>(*this, loop, address, std::move(socket));
        session = s;
        {
            std::lock_guard lock(mutex);
            sessions[s.get()] = s;
        }
        s->Start();
    }
}

AsyncServer::AsyncServer(TransportConfig config, Handler handler, Refusal refusal)
    : _impl(std::make_unique<Impl>(config.ioThreads)) {
    _impl->config = std::move(config);
    _impl->handler = std::move(handler);
    _impl->refusal = std::move(refusal);
    for (auto& loop : _impl->ios) _impl->work.push_back(asio::make_work_guard(*loop));
    _impl->work.push_back(asio::make_work_guard(_impl->door));
    // Inline handling needs no pool, and Dispatch returns before it would use one.
    if (!_impl->config.handleInline)
        _impl->pool = std::make_unique<asio::thread_pool>(std::max(1, _impl->config.workers));
}

AsyncServer::~AsyncServer() {
    // Waits for requests still in the pool, as they use the handler and the sessions inside _impl.
    if (_impl->pool) _impl->pool->join();
}

// Loads TLS if a certificate is set, then opens the port. Connections queue in the backlog from
// listen on, until Serve starts to accept them.
Status AsyncServer::Bind() {
    Impl& m = *_impl;
    RaiseOpenFileLimit();
    if (!m.config.tlsCert.empty()) {
        try {
            m.tls.emplace(asio::ssl::context::tls_server);
            m.tls->set_options(asio::ssl::context::default_workarounds |
                               asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                               asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
            m.tls->use_certificate_chain_file(m.config.tlsCert);
            m.tls->use_private_key_file(m.config.tlsKey, asio::ssl::context::pem);
            // Idle connections keep no read and write buffers.
            SSL_CTX_set_mode(m.tls->native_handle(), SSL_MODE_RELEASE_BUFFERS);
        } catch (const std::exception&) {
            m.tls.reset();
            return Status(Code::BadRequest, "cannot load the TLS certificate or key");
        }
    }
    const std::string where =
        m.config.port == 0 ? m.config.host : m.config.host + ":" + std::to_string(m.config.port);
    beast::error_code ec;
    tcp::resolver resolver(*m.ios[0]);
    auto found = resolver.resolve(m.config.host, std::to_string(m.config.port),
                                  tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) return Status(Code::Internal, "cannot bind " + where);
    // Only the first resolved address is used.
    tcp::endpoint endpoint = found.begin()->endpoint();
    m.acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while connections of the previous run are still in TIME_WAIT.
    if (!ec) m.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) m.acceptor.bind(endpoint, ec);
    if (!ec) m.acceptor.listen(m.config.backlog > 0 ? m.config.backlog : 1024, ec);
    if (ec) {
        // This overwrites ec, so the failure is returned without looking at it again.
        m.acceptor.close(ec);
        return Status(Code::Internal, "cannot bind " + where);
    }
    // Read back from the socket, because with port 0 the system picks one.
    m.port = m.acceptor.local_endpoint(ec).port();
    return Status::Ok();
}

int AsyncServer::Port() const {
    return _impl->port;
}

// Blocks until Stop has been called and the loops have run dry. With 4 serving loops it uses 5
// threads: the caller runs loop 0, three more run the others and one runs the door.
void AsyncServer::Serve() {
    Impl& m = *_impl;
    if (!m.acceptor.is_open()) return;
    asio::post(m.door, [&m] {
        if (!m.stopping) m.Accept();
    });
    auto run = [&m](asio::io_context& loop) {
        // run() may be called again after an exception without a restart; a normal return means
        // that no work is left.
        for (;;) {
            try {
                loop.run();
                return;
            } catch (const std::exception&) {
                // A handler fault must not take the server down; go on.
            }
        }
    };
    std::vector<std::thread> more;
    for (size_t i = 1; i < m.ios.size(); ++i) more.emplace_back(run, std::ref(*m.ios[i]));
    more.emplace_back([&m, &run] {
        sched_param idle{};
        // On Linux, 0 means the calling thread, and setpriority with a thread id likewise changes
        // that thread alone.
        if (sched_setscheduler(0, SCHED_IDLE, &idle) != 0)
            setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kDoorNice);
        run(m.door);
    });
    run(*m.ios[0]);
    for (auto& t : more) t.join();
}

// Only the first call acts. The rest is posted to the door, the thread that uses the acceptor and
// its retry timer.
void AsyncServer::Stop() {
    Impl& m = *_impl;
    if (m.stopping.exchange(true)) return;
    asio::post(m.door, [&m] {
        beast::error_code ec;
        m.acceptor.close(ec);
        m.acceptRetry.cancel();
        // Strong references are gathered under the lock but released after it: dropping the last
        // one runs Release, which takes the same non-recursive mutex.
        std::vector<std::shared_ptr<SessionBase>> live;
        {
            std::lock_guard lock(m.mutex);
            for (auto& [raw, weak] : m.sessions)
                if (auto s = weak.lock()) live.push_back(std::move(s));
        }
        for (auto& s : live) s->Shutdown();
        // Last, so the closes posted above are queued before the loops are allowed to run out of
        // work.
        m.work.clear();
    });
}

const TransportCounters& AsyncServer::Counters() const {
    return _impl->counters;
}

// Prometheus text format. The counters are read one by one while the server runs, so the figures
// need not belong to the same instant.
std::string AsyncServer::MetricsText() const {
    const TransportCounters& c = _impl->counters;
    auto n = [](const auto& v) { return std::to_string(v.load(std::memory_order_relaxed)); };
    std::string out =
        "# HELP quill_connections_open Connections open now.\n"
        "# TYPE quill_connections_open gauge\nquill_connections_open " +
        n(c.open) +
        "\n# HELP quill_connections_accepted_total Connections accepted.\n"
        "# TYPE quill_connections_accepted_total counter\nquill_connections_accepted_total " +
        n(c.accepted) +
        "\n# HELP quill_connections_refused_total Connections closed at once, over a cap.\n"
        "# TYPE quill_connections_refused_total counter\n"
        "quill_connections_refused_total{cap=\"address\"} " +
        n(c.refusedAddress) + "\nquill_connections_refused_total{cap=\"total\"} " +
        n(c.refusedTotal) +
        "\n# HELP quill_connections_cut_total Connections closed for a deadline or a limit.\n"
        "# TYPE quill_connections_cut_total counter\n";
    for (auto [reason, value] :
         {std::pair{"idle", &c.idleClosed}, std::pair{"header_timeout", &c.headerTimeouts},
          std::pair{"body_timeout", &c.bodyTimeouts},
          std::pair{"header_too_large", &c.headerRefused},
          std::pair{"body_too_large", &c.bodyRefused}, std::pair{"bad_request", &c.badRequests}})
        out += std::string("quill_connections_cut_total{reason=\"") + reason + "\"} " + n(*value) +
               "\n";
    return out;
}

// Lifts the soft limit to the hard one, which needs no privilege: 1024 of 4096 becomes 4096. Each
// connection takes a descriptor.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Counts the cores this process may run on, not those of the machine: pinned to 2 of 16 it gives
// 2. The fallback covers a failed query, and as hardware_concurrency may report 0, the result is
// at least 1.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace quill::server
