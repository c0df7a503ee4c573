#include "server/http/HttpFront.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "server/http/AnswerBody.h"
#include "server/http/AnswerText.h"
#include "server/http/ClientAddress.h"
#include "server/http/DevPicture.h"
#include "server/http/GamePages.h"
#include "server/http/InvitePage.h"
#include "server/http/PlayFiles.h"
#include "server/http/PromoPictures.h"
#include "server/http/RequestDecoder.h"
#include "server/rules/SocialRules.h"

namespace quill::server {
namespace {

using nlohmann::json;

std::string Envelope(int status, const std::string& message, const Answer* answer,
                     const PreparedMembers* prepared = nullptr) {
    return AnswerText(status, message, answer, prepared);
}

int HttpStatusFor(Code code) {
    switch (code) {
        case Code::UnknownEndpoint:
            return 404;
        case Code::WrongMethod:
            return 405;
        case Code::TooLarge:
            return 413;
        // An HTTP failure: the game retries a sign-in or a round report.
        case Code::RateLimited:
            return 429;
        case Code::Internal:
            return 500;
        // Refusals of well-formed requests travel as a failed result, so the
        // game tells "refused" from "no connection".
        default:
            return 200;
    }
}

std::string BearerToken(const httplib::Request& req) {
    std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (h.size() <= prefix.size() || h.compare(0, prefix.size(), prefix) != 0) return {};
    return h.substr(prefix.size());
}

}  // namespace

HttpFront::HttpFront(FrontConfig config, const GameService* service, Storage* storage,
                     Metrics* metrics, RequestLog* log)
    : _config(std::move(config)),
      _service(service),
      _storage(storage),
      _metrics(metrics),
      _log(log),
      _limits(std::make_unique<RequestLimits>(_config.limits)) {}

HttpFront::~HttpFront() = default;

Status HttpFront::Bind() {
    if (!_config.tlsCert.empty() || !_config.tlsKey.empty()) {
        if (_config.tlsCert.empty() || _config.tlsKey.empty())
            return Status(Code::BadRequest, "HTTPS needs both --tls-cert and --tls-key");
        auto ssl =
            std::make_unique<httplib::SSLServer>(_config.tlsCert.c_str(), _config.tlsKey.c_str());
        if (!ssl->is_valid())
            return Status(Code::BadRequest, "cannot load the TLS certificate or key");
        _server = std::move(ssl);
    } else {
        _server = std::make_unique<httplib::Server>();
    }
    Install();
    if (_config.port == 0) {
        _port = _server->bind_to_any_port(_config.host);
        if (_port <= 0) return Status(Code::Internal, "cannot bind " + _config.host);
    } else {
        if (!_server->bind_to_port(_config.host, _config.port))
            return Status(Code::Internal,
                          "cannot bind " + _config.host + ":" + std::to_string(_config.port));
        _port = _config.port;
    }
    // httplib listens with a queue of 5, shorter than the burst of
    // connections a proxy opens when its idle ones run out; the rest would
    // wait a whole second for the kernel's retry. Listening again on the
    // bound socket only resizes its queue (Linux; capped by somaxconn).
    if (_listenSocket >= 0 && _config.backlog > 0) ::listen(_listenSocket, _config.backlog);
    return Status::Ok();
}

void HttpFront::Serve() {
    _server->listen_after_bind();
}

void HttpFront::Stop() {
    if (_server) _server->stop();
}

void HttpFront::Install() {
    httplib::Server& s = *_server;
    int threads = _config.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(100000);
    s.set_keep_alive_timeout(5);
    s.set_read_timeout(15);
    s.set_payload_max_length(_config.maxBody);
    // The library's own options (SO_REUSEADDR), and the socket kept so Bind
    // can deepen the listen backlog the library fixes at 5.
    s.set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        _listenSocket = sock;
    });

    // A handler that throws is a program fault: logged in full, counted, and
    // answered in general terms (the library would put the text in a header).
    s.set_exception_handler([this](const httplib::Request& req, httplib::Response& res,
                                   std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        res.status = 500;
        res.headers.clear();
        SetAnswerBody(req, res, Envelope(static_cast<int>(Code::Internal), "server error", nullptr),
                      "application/json");
        const Endpoint* endpoint = _service ? _service->Find(req.path) : nullptr;
        std::string counted = endpoint ? endpoint->path : "other";
        _metrics->Exception(counted);
        _metrics->Request(counted, true, 0);
        _log->Line(req.method, req.path, 0, static_cast<int>(Code::Internal), 500, 0,
                   "exception: " + what);
    });

    // Errors raised by the HTTP layer itself (oversize body, bad request line)
    // still answer in the game's envelope.
    s.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& req, httplib::Response& res) {
            if (!res.body.empty() || res.content_provider_)
                return httplib::Server::HandlerResponse::Unhandled;
            Code code = res.status == 413   ? Code::TooLarge
                        : res.status == 404 ? Code::UnknownEndpoint
                        : res.status == 405 ? Code::WrongMethod
                        : res.status >= 500 ? Code::Internal
                                            : Code::BadRequest;
            const char* message = res.status == 413 ? "request body too large" : "request refused";
            SetAnswerBody(req, res, Envelope(static_cast<int>(code), message, nullptr),
                          "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));

    if (_config.noop) {
        s.Post(".*", [](const httplib::Request& req, httplib::Response& res) {
            SetAnswerBody(req, res, R"({"result":{"status":0,"message":""}})", "application/json");
        });
        s.Get("/healthz", [](const httplib::Request& req, httplib::Response& res) {
            SetAnswerBody(req, res, "ok\n", "text/plain");
        });
        return;
    }

    s.Get("/healthz", [this](const httplib::Request& req, httplib::Response& res) {
        Status ok = _storage->Ping();
        res.status = ok.ok() ? 200 : 503;
        SetAnswerBody(req, res, ok.ok() ? "ok\n" : "database unavailable\n", "text/plain");
    });
    // Readiness: the database takes a write. The probe inserts an account no
    // login can reach (its device id is not a plain id) and rolls it back.
    s.Get("/readyz", [this](const httplib::Request& req, httplib::Response& res) {
        bool wrote = false;
        const std::string rollBack = "readiness probe rolls back";
        Status st = _storage->Run([&](StoreTx& tx) -> Status {
            AccountRow probe;
            probe.provider = Provider::Guest;
            probe.deviceId = "readyz probe";
            probe.name = "readyz";
            auto created = tx.CreateAccount(probe);
            if (!created.ok()) return created.status();
            wrote = true;
            return Status(Code::Conflict, rollBack);
        });
        bool ready = wrote && st.code() == Code::Conflict && st.message() == rollBack;
        res.status = ready ? 200 : 503;
        SetAnswerBody(req, res, ready ? "ready\n" : "database refuses writes\n", "text/plain");
    });
    s.Get("/metrics", [this](const httplib::Request& req, httplib::Response& res) {
        std::string text = _metrics->Text();
        if (auto c = _storage->Counters()) {
            // What a durable answer cost: requests committed, the batches
            // holding them, and the syncs to disk.
            text +=
                "# HELP quill_store_commits_total Requests committed by the writer.\n"
                "# TYPE quill_store_commits_total counter\nquill_store_commits_total " +
                std::to_string(c->commits) +
                "\n# HELP quill_store_batches_total Transactions those requests were "
                "committed in.\n# TYPE quill_store_batches_total counter\n"
                "quill_store_batches_total " +
                std::to_string(c->batches) +
                "\n# HELP quill_store_syncs_total Syncs to disk of the database files.\n"
                "# TYPE quill_store_syncs_total counter\nquill_store_syncs_total " +
                std::to_string(c->syncs) + "\n";
        }
        text += _limits->MetricsText();
        SetAnswerBody(req, res, text, "text/plain; version=0.0.4");
    });

    if (!_config.promoFolder.empty()) {
        s.Get(R"(/promo/([^/\\]+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            auto type = PromoPictureType(name);
            std::ifstream in;
            if (type) in.open(_config.promoFolder + "/" + name, std::ios::binary);
            if (!type || !in.is_open()) {
                res.status = 404;
                SetAnswerBody(req, res, "no such picture\n", "text/plain");
                return;
            }
            std::ostringstream body;
            body << in.rdbuf();
            res.set_header("Cache-Control", "max-age=86400");
            SetAnswerBody(req, res, body.str(), *type);
        });
    }

    if (!_config.webRoot.empty()) {
        auto files = std::make_shared<PlayFiles>(_config.webRoot, "/play/");
        s.Get("/play", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/play/", 301);
        });
        s.Get(R"(/play/[\s\S]*)", [files](const httplib::Request& req, httplib::Response& res) {
            SendFileAnswer(AnswerPlayFile(*files, req, std::string_view(req.path).substr(6)), res);
        });
    }

    // A shared invite address opened in a browser.
    s.Get("/invite", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        SetAnswerBody(req, res, InvitePage(req.get_param_value("iu")), "text/html; charset=utf-8");
    });

    // Where the game's RATE and LIKE buttons go unless its settings say otherwise.
    for (const auto& [path, page] :
         {std::pair{"/rate", &RatePage}, std::pair{"/like", &LikePage}}) {
        s.Get(path, [page = page](const httplib::Request& req, httplib::Response& res) {
            res.set_header("Content-Security-Policy",
                           "default-src 'none'; style-src 'unsafe-inline'");
            SetAnswerBody(req, res, page(), "text/html; charset=utf-8");
        });
    }

    // A short invite address: on to the invite page of its inviter.
    s.Get(R"(/s/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string code = req.matches[1].str();
        std::optional<int64_t> inviter;
        Status st = ShortCodeOk(code) ? _storage->Read([&](StoreTx& tx) -> Status {
            auto found = tx.ShortLinkInviter(code);
            QUILL_TRY(found);
            inviter = *found;
            return Status::Ok();
        })
                                      : Status::Ok();
        if (!st.ok()) {
            res.status = 503;
            SetAnswerBody(req, res, "try again later\n", "text/plain");
            return;
        }
        if (!inviter) {
            res.status = 404;
            SetAnswerBody(req, res, "no such invite\n", "text/plain");
            return;
        }
        res.set_redirect("/invite?iu=" + std::to_string(*inviter), 302);
    });

    if (_config.dev) {
        // "/dev/pictures/<id>_<type>.png": the type is in the file name, as the
        // game's picture cache keeps files by name.
        s.Get(R"(/dev/pictures/([^/]+)_([a-z]+)\.png)",
              [](const httplib::Request& req, httplib::Response& res) {
                  auto png = DevPicturePng(req.matches[1].str(), req.matches[2].str());
                  if (!png) {
                      res.status = 404;
                      SetAnswerBody(req, res, "no such picture\n", "text/plain");
                      return;
                  }
                  res.set_header("Cache-Control", "max-age=86400");
                  SetAnswerBody(req, res, *png, "image/png");
              });
    }

    auto wrongMethod = [this](const httplib::Request& req, httplib::Response& res) {
        bool known = _service->Find(req.path) != nullptr;
        Code code = known ? Code::WrongMethod : Code::UnknownEndpoint;
        res.status = HttpStatusFor(code);
        if (known) res.set_header("Allow", "POST");
        std::string message = known ? "endpoint takes POST" : "unknown endpoint";
        SetAnswerBody(req, res, Envelope(static_cast<int>(code), message, nullptr),
                      "application/json");
        _metrics->Request(known ? req.path : "other", true, 0);
        _log->Line(req.method, req.path, 0, static_cast<int>(code), res.status, 0, message);
    };
    s.Get(".*", wrongMethod);
    s.Put(".*", wrongMethod);
    s.Delete(".*", wrongMethod);
    s.Patch(".*", wrongMethod);
    // No cross-origin callers: OPTIONS only says which method a path takes.
    s.Options(".*", [this](const httplib::Request& req, httplib::Response& res) {
        bool known = _service->Find(req.path) != nullptr;
        res.status = 405;
        res.set_header("Allow", known ? "POST" : "GET");
        SetAnswerBody(req, res,
                      Envelope(static_cast<int>(Code::WrongMethod), "method not allowed", nullptr),
                      "application/json");
        _metrics->Request(known ? req.path : "other", true, 0);
        _log->Line(req.method, req.path, 0, static_cast<int>(Code::WrongMethod), 405, 0,
                   "method not allowed");
    });

    // The body is read here rather than by the library, whose form parsing
    // stops at 8 KiB; the limit is maxBody.
    s.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& read) {
        auto start = std::chrono::steady_clock::now();
        std::string body;
        bool tooLarge = false;
        bool complete = read([&](const char* data, size_t length) {
            if (body.size() + length > _config.maxBody) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        const Endpoint* endpoint = _service->Find(req.path);
        const std::string client = ClientAddress(
            req.remote_addr, req.get_header_value("X-Forwarded-For"), _config.trustedProxies);
        int64_t account = 0;
        Result<Answer> answer = Status(Code::UnknownEndpoint, "unknown endpoint");
        std::string text;
        Answer refusal = Answer::object();
        bool threw = false;
        PreparedMembers prepared;
        int64_t retryAfter = 0;
        if (tooLarge || res.status == 413) {
            answer = Status(Code::TooLarge, "request body too large");
        } else if (!complete) {
            answer = Status(Code::BadRequest, "request body incomplete");
        } else if (endpoint) {
            answer = [&]() -> Result<Answer> {
                try {
                    const bool login = endpoint->path == "/User/login";
                    const bool write = !login && RequestLimits::IsWrite(endpoint->path);
                    // Before decoding: a flood costs as little as possible.
                    if (login || write)
                        QUILL_TRY(
                            _limits->Take(login ? LimitKind::LoginAddress : LimitKind::WriteAddress,
                                          client, &retryAfter));
                    auto params =
                        RequestDecoder::Decode(req.get_header_value("Content-Type"), body, &text);
                    if (!params.ok()) return params.status();
                    QUILL_TRY(ValidateMembers(*params, endpoint->members));
                    if (login) {
                        // The id the login claims: a social id's token checks cost
                        // calls to the social network.
                        const json& p = *params;
                        auto fb = p.find("facebookId");
                        std::string who = fb != p.end() && fb->is_string() &&
                                                  p["provider"].get<std::string>() != "Guest"
                                              ? "fb:" + fb->get<std::string>()
                                              : "device:" + p["deviceId"].get<std::string>();
                        QUILL_TRY(_limits->Take(LimitKind::LoginAccount, who, &retryAfter));
                    }
                    if (endpoint->needsSession) {
                        auto who = _service->Authenticate(BearerToken(req));
                        if (!who.ok()) return who.status();
                        if (endpoint->hasUserId &&
                            (*params)["userId"].get<std::string>() != std::to_string(*who))
                            return Status(Code::Unauthorized, "session belongs to another account");
                        account = *who;
                        if (write)
                            QUILL_TRY(_limits->Take(LimitKind::WriteAccount,
                                                    std::to_string(account), &retryAfter));
                    }
                    Call call{*params, text, account, &account, &refusal, &prepared, {}};
                    if (login)
                        call.signUpGate = [&] {
                            return _limits->Take(LimitKind::SignUpAddress, client, &retryAfter);
                        };
                    return endpoint->handler(call);
                } catch (const std::exception& e) {
                    threw = true;
                    refusal = Answer::object();
                    return Status(Code::Internal, std::string("exception: ") + e.what());
                } catch (...) {
                    threw = true;
                    refusal = Answer::object();
                    return Status(Code::Internal, "exception: unknown");
                }
            }();
            _service->EndRequest();
        }
        const Status& st = answer.status();
        int status = static_cast<int>(st.code());
        res.status = HttpStatusFor(st.code());
        // Storage faults are logged in full but answered in general terms.
        std::string message = st.code() == Code::Internal ? "server error" : st.message();
        const Answer* members =
            answer.ok() ? &answer.value() : (refusal.empty() ? nullptr : &refusal);
        if (st.code() == Code::RateLimited)
            res.set_header("Retry-After", std::to_string(std::max<int64_t>(retryAfter, 1)));
        SetAnswerBody(req, res,
                      Envelope(status, message, members, answer.ok() ? &prepared : nullptr),
                      "application/json");
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        _metrics->Request(endpoint ? endpoint->path : "other", !st.ok(), seconds);
        if (threw) _metrics->Exception(endpoint->path);
        _log->Line("POST", req.path, account, status, res.status, seconds * 1000, st.message());
    });
}

}  // namespace quill::server
