/*
 * Answers the requests the transport hands over: GET paths go through a list of regex routes, POST
 * paths to the game service's endpoints, whose results leave in a JSON envelope. Bind has to run
 * first, as it fills the route list and creates the server that Serve and Stop drive. Handle picks
 * the branch by method and turns an exception that reaches it into a 500. Post takes limits,
 * members and session in turn before the endpoint's handler, then answers, counts and logs in one
 * shared tail. Requests may run on several threads at once, so the route list must not change
 * while serving.
 */
#include "server/http/HttpFront.h"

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

// The envelope carries the exact code; this only picks the HTTP status beside it. A code without a
// case here answers 200, so an Unauthorized result from Post is an HTTP 200 with the refusal
// inside. Give a new code its own case only if the game should see an HTTP failure.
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

// The prefix is matched byte for byte, so "Bearer abc" gives "abc" while "bearer abc" gives "". A
// missing header or an empty token also gives "".
std::string BearerToken(const HttpRequest& req) {
    std::string h = req.Header("Authorization");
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
    // One option without the other fails the start, so a forgotten key cannot turn an intended
    // HTTPS front into a plain one.
    if (!_config.tlsCert.empty() || !_config.tlsKey.empty()) {
        if (_config.tlsCert.empty() || _config.tlsKey.empty())
            return Status(Code::BadRequest, "HTTPS needs both --tls-cert and --tls-key");
    }
    // Routes are in place before the server exists, because requests read the list without a lock.
    Install();
    // Handlers wait for the database: a few workers per core keep the cores
    // busy while others wait. Reading and writing needs no more than a core each.
    const int cores = UsableCores();
    TransportConfig t;
    t.host = _config.host;
    t.port = _config.port;
    t.tlsCert = _config.tlsCert;
    t.tlsKey = _config.tlsKey;
    t.backlog = _config.backlog;
    t.ioThreads = _config.ioThreads > 0 ? _config.ioThreads : cores;
    // An explicit thread count wins. Otherwise 2 cores give max(16, 8) = 16 workers and 8 cores
    // give 32.
    t.workers = _config.threads > 0 ? _config.threads : std::max(16, 4 * cores);
    t.handleInline = _config.noop;
    t.limits = _config.transport;
    // Has to follow the copy of the transport limits, which would otherwise overwrite the front's
    // own body limit.
    t.limits.maxBody = _config.maxBody;
    _server = std::make_unique<AsyncServer>(
        t, [this](HttpRequest& req, HttpAnswer& res) { Handle(req, res); },
        [this](int status, const HttpRequest& req, HttpAnswer& res) { Refuse(status, req, res); });
    QUILL_TRY(_server->Bind());
    // Read after binding, since a configured port of 0 leaves the choice to the system.
    _port = _server->Port();
    return Status::Ok();
}

// Returns at once if Bind has not created the server; Stop likewise does nothing then.
void HttpFront::Serve() {
    if (_server) _server->Serve();
}

void HttpFront::Stop() {
    if (_server) _server->Stop();
}

// Serves both the transport's own refusals and Handle's. The HTTP status is kept as given and only
// the envelope's code is derived from it: 413 becomes TooLarge, while 400 and 431 both become
// BadRequest. Nothing is counted or logged here.
void HttpFront::Refuse(int httpStatus, const HttpRequest& req, HttpAnswer& res) const {
    Code code = httpStatus == 413   ? Code::TooLarge
                : httpStatus == 404 ? Code::UnknownEndpoint
                : httpStatus == 405 ? Code::WrongMethod
                : httpStatus >= 500 ? Code::Internal
                                    : Code::BadRequest;
    const char* message = httpStatus == 413 ? "request body too large" : "request refused";
    res.status = httpStatus;
    SetAnswerBody(req, res, Envelope(static_cast<int>(code), message, nullptr), "application/json");
}

// The pattern is compiled once, at installation, and a malformed one throws from here. Plain paths
// are regexes too, so a literal dot needs escaping.
void HttpFront::Get(const std::string& pattern, Route route) {
    _gets.push_back({std::regex(pattern), std::move(route)});
}

// The whole decoded path has to match, so "/healthz/x" does not reach "/healthz". The first
// matching route wins, which makes the order of the Get calls matter. The captures are copied into
// the request: matches[0] is the full path and the groups start at 1.
bool HttpFront::DispatchGet(HttpRequest& req, HttpAnswer& res) const {
    std::smatch m;
    for (const GetRoute& r : _gets) {
        if (!std::regex_match(req.path, m, r.pattern)) continue;
        req.matches.assign(m.begin(), m.end());
        r.route(req, res);
        return true;
    }
    return false;
}

void HttpFront::Handle(HttpRequest& req, HttpAnswer& res) {
    const std::string& method = req.method;
    // HEAD is a GET whose body the transport leaves out.
    const bool get = method == "GET" || method == "HEAD";
    // The no-op front answers before any branch that uses the service, storage, metrics or log. A
    // POST gets the same fixed envelope whatever its path or body, and a GET can only find the
    // health route.
    if (_config.noop) {
        if (method == "POST")
            SetAnswerBody(req, res, R"({"result":{"status":0,"message":""}})", "application/json");
        else if (!(get && DispatchGet(req, res)))
            Refuse(404, req, res);
        return;
    }
    try {
        if (method == "POST")
            Post(req, res);
        else if (get) {
            if (!DispatchGet(req, res)) WrongMethod(req, res);
        } else if (method == "PUT" || method == "DELETE" || method == "PATCH")
            WrongMethod(req, res);
        else if (method == "OPTIONS")
            Options(req, res);
        else
            Refuse(400, req, res);
    } catch (const std::exception& e) {
        Failed(req, res, e.what());
    } catch (...) {
        Failed(req, res, "unknown exception");
    }
}

// A handler that throws is a program fault: logged in full, counted, and
// answered in general terms.
void HttpFront::Failed(const HttpRequest& req, HttpAnswer& res, const std::string& what) const {
    // Starts from a fresh answer, so that headers or a body set before the throw do not leak into
    // the error. The exception's text goes to the log alone.
    res = HttpAnswer{};
    res.status = 500;
    SetAnswerBody(req, res, Envelope(static_cast<int>(Code::Internal), "server error", nullptr),
                  "application/json");
    const Endpoint* endpoint = _service ? _service->Find(req.path) : nullptr;
    // Paths that are no endpoint share the label "other"; otherwise each made-up path would add a
    // metric series of its own.
    std::string counted = endpoint ? endpoint->path : "other";
    _metrics->Exception(counted);
    _metrics->Request(counted, true, 0);
    _log->Line(req.method, req.path, 0, static_cast<int>(Code::Internal), 500, 0,
               "exception: " + what);
}

// The GET routes, tried in order (a path no route takes is told which
// method it wants): one Get line adds a route.
void HttpFront::Install() {
    // Lets Bind run again without listing each route twice.
    _gets.clear();
    if (_config.noop) {
        Get("/healthz", [](const HttpRequest& req, HttpAnswer& res) {
            SetAnswerBody(req, res, "ok\n", "text/plain");
        });
        return;
    }

    Get("/healthz", [this](const HttpRequest& req, HttpAnswer& res) {
        Status ok = _storage->Ping();
        res.status = ok.ok() ? 200 : 503;
        SetAnswerBody(req, res, ok.ok() ? "ok\n" : "database unavailable\n", "text/plain");
    });
    // Readiness: the database takes a write. The probe inserts an account no
    // login can reach (its device id is not a plain id) and rolls it back.
    Get("/readyz", [this](const HttpRequest& req, HttpAnswer& res) {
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
        // All three tests are needed. If CreateAccount itself fails with Conflict, wrote is still
        // false; if the store ends with another error after the insert, code or message differ.
        // Only the probe's own status coming back unchanged shows that the insert went through and
        // nothing else failed.
        bool ready = wrote && st.code() == Code::Conflict && st.message() == rollBack;
        res.status = ready ? 200 : 503;
        SetAnswerBody(req, res, ready ? "ready\n" : "database refuses writes\n", "text/plain");
    });
    Get("/metrics", [this](const HttpRequest& req, HttpAnswer& res) {
        std::string text = _metrics->Text();
        // A storage without such counters leaves these three metrics out instead of reporting
        // zeroes.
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
        if (_server) text += _server->MetricsText();
        SetAnswerBody(req, res, text, "text/plain; version=0.0.4");
    });

    // Without a folder the route does not exist, and the path is answered as an unknown endpoint.
    if (!_config.promoFolder.empty()) {
        // The path is already decoded, so an escaped slash or backslash fails the pattern as a
        // plain one does, and the name stays a single path segment.
        Get(R"(/promo/([^/\\]+))", [this](const HttpRequest& req, HttpAnswer& res) {
            const std::string& name = req.matches[1];
            auto type = PromoPictureType(name);
            std::ifstream in;
            if (type) in.open(_config.promoFolder + "/" + name, std::ios::binary);
            // An unknown picture type and a file that cannot be opened give the same 404.
            if (!type || !in.is_open()) {
                res.status = 404;
                SetAnswerBody(req, res, "no such picture\n", "text/plain");
                return;
            }
            std::ostringstream body;
            body << in.rdbuf();
            res.SetHeader("Cache-Control", "max-age=86400");
            SetAnswerBody(req, res, body.str(), *type);
        });
    }

    if (!_config.webRoot.empty()) {
        // Shared ownership keeps the files alive inside the route, since std::function needs a
        // copyable callable.
        auto files = std::make_shared<PlayFiles>(_config.webRoot, "/play/");
        Get("/play", [](const HttpRequest&, HttpAnswer& res) { res.Redirect("/play/", 301); });
        // The class [\s\S] also takes line breaks, which a dot would not. The handler cuts the 6
        // characters of "/play/", so "/play/a/b.js" asks for "a/b.js" and "/play/" for the empty
        // name.
        Get(R"(/play/[\s\S]*)", [files](const HttpRequest& req, HttpAnswer& res) {
            SendFileAnswer(AnswerPlayFile(*files, req, std::string_view(req.path).substr(6)), res);
        });
    }

    // A shared invite address opened in a browser.
    Get("/invite", [](const HttpRequest& req, HttpAnswer& res) {
        res.SetHeader("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        SetAnswerBody(req, res, InvitePage(req.Param("iu")), "text/html; charset=utf-8");
    });

    // Where the game's RATE and LIKE buttons go unless its settings say otherwise.
    for (const auto& [path, page] :
         {std::pair{"/rate", &RatePage}, std::pair{"/like", &LikePage}}) {
        // The page pointer is copied under its own name because the lambda outlives the loop. The
        // policy has to permit inline styles, as Page puts its colours in style attributes.
        Get(path, [page = page](const HttpRequest& req, HttpAnswer& res) {
            res.SetHeader("Content-Security-Policy",
                          "default-src 'none'; style-src 'unsafe-inline'");
            SetAnswerBody(req, res, page(), "text/html; charset=utf-8");
        });
    }

    // A short invite address: on to the invite page of its inviter.
    Get(R"(/s/([^/]+))", [this](const HttpRequest& req, HttpAnswer& res) {
        const std::string& code = req.matches[1];
        std::optional<int64_t> inviter;
        // A malformed code skips the database and keeps the Ok status, so it ends in the same 404
        // as a code without an inviter. Only a failed read gives 503, which tells the browser that
        // the link may still work later.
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
        res.Redirect("/invite?iu=" + std::to_string(*inviter), 302);
    });

    if (_config.dev) {
        // "/dev/pictures/<id>_<type>.png": the type is in the file name, as the
        // game's picture cache keeps files by name.
        Get(R"(/dev/pictures/([^/]+)_([a-z]+)\.png)", [](const HttpRequest& req, HttpAnswer& res) {
            auto png = DevPicturePng(req.matches[1], req.matches[2]);
            if (!png) {
                res.status = 404;
                SetAnswerBody(req, res, "no such picture\n", "text/plain");
                return;
            }
            res.SetHeader("Cache-Control", "max-age=86400");
            SetAnswerBody(req, res, *png, "image/png");
        });
    }
}

// Takes unmatched GETs as well as PUT, DELETE and PATCH. Only service endpoints count as known:
// GET on "/User/login" gives 405 with Allow, while PUT on "/healthz" gives 404 although a GET
// route exists.
void HttpFront::WrongMethod(const HttpRequest& req, HttpAnswer& res) const {
    bool known = _service->Find(req.path) != nullptr;
    Code code = known ? Code::WrongMethod : Code::UnknownEndpoint;
    res.status = HttpStatusFor(code);
    if (known) res.SetHeader("Allow", "POST");
    std::string message = known ? "endpoint takes POST" : "unknown endpoint";
    SetAnswerBody(req, res, Envelope(static_cast<int>(code), message, nullptr), "application/json");
    _metrics->Request(known ? req.path : "other", true, 0);
    _log->Line(req.method, req.path, 0, static_cast<int>(code), res.status, 0, message);
}

// No cross-origin callers: OPTIONS only says which method a path takes.
void HttpFront::Options(const HttpRequest& req, HttpAnswer& res) const {
    bool known = _service->Find(req.path) != nullptr;
    res.status = 405;
    res.SetHeader("Allow", known ? "POST" : "GET");
    SetAnswerBody(req, res,
                  Envelope(static_cast<int>(Code::WrongMethod), "method not allowed", nullptr),
                  "application/json");
    _metrics->Request(known ? req.path : "other", true, 0);
    _log->Line(req.method, req.path, 0, static_cast<int>(Code::WrongMethod), 405, 0,
               "method not allowed");
}

// The body arrives whole (the transport holds it to maxBody).
void HttpFront::Post(const HttpRequest& req, HttpAnswer& res) const {
    auto start = std::chrono::steady_clock::now();
    const std::string& body = req.body;
    const bool tooLarge = req.bodyTooLarge;
    const Endpoint* endpoint = _service->Find(req.path);
    const std::string client =
        ClientAddress(req.remoteAddr, req.Header("X-Forwarded-For"), _config.trustedProxies);
    int64_t account = 0;
    // Stands as the answer when neither branch below runs, that is, for a path without an
    // endpoint.
    Result<Answer> answer = Status(Code::UnknownEndpoint, "unknown endpoint");
    std::string text;
    Answer refusal = Answer::object();
    bool threw = false;
    PreparedMembers prepared;
    int64_t retryAfter = 0;
    // Checked before the endpoint, because an oversized request comes with an empty body that must
    // not be decoded as if it were the real one.
    if (tooLarge) {
        answer = Status(Code::TooLarge, "request body too large");
    } else if (endpoint) {
        // QUILL_TRY and the early returns leave only this lambda, so a refusal at any step still
        // reaches EndRequest and the shared tail that answers, counts and logs.
        answer = [&]() -> Result<Answer> {
            try {
                const bool login = endpoint->path == "/User/login";
                const bool write = !login && RequestLimits::IsWrite(endpoint->path);
                // Before decoding: a flood costs as little as possible.
                if (login || write)
                    QUILL_TRY(
                        _limits->Take(login ? LimitKind::LoginAddress : LimitKind::WriteAddress,
                                      client, &retryAfter));
                auto params = RequestDecoder::Decode(req.Header("Content-Type"), body, &text);
                if (!params.ok()) return params.status();
                QUILL_TRY(ValidateMembers(*params, endpoint->members));
                if (login) {
                    // The id the login claims: a social id's token checks cost
                    // calls to the social network.
                    const json& p = *params;
                    // A provider other than Guest with facebookId "42" is limited as "fb:42"; a
                    // Guest with device "abc" as "device:abc", even if it also sends a facebookId.
                    // The prefixes keep equal ids of the two kinds apart. provider and deviceId
                    // are read unchecked, so the login's member list has to require both as
                    // strings.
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
                    // The userId in the body is text and must equal the session's account in
                    // decimal, so a valid session cannot act for another account.
                    if (endpoint->hasUserId &&
                        (*params)["userId"].get<std::string>() != std::to_string(*who))
                        return Status(Code::Unauthorized, "session belongs to another account");
                    account = *who;
                    // The account's limit comes on top of the address limit above and has to wait
                    // until the session has named the account.
                    if (write)
                        QUILL_TRY(_limits->Take(LimitKind::WriteAccount, std::to_string(account),
                                                &retryAfter));
                }
                // The handler gets the account both as a value and by address, so an account it
                // writes back appears in the log line below. Call points into locals of Post and
                // must not be kept after the handler returns.
                Call call{*params, text, account, &account, &refusal, &prepared, {}};
                if (login)
                    call.signUpGate = [&] {
                        return _limits->Take(LimitKind::SignUpAddress, client, &retryAfter);
                    };
                return endpoint->handler(call);
            } catch (const std::exception& e) {
                threw = true;
                // Drops whatever the handler had put in before throwing, so no half-filled members
                // go out with the error.
                refusal = Answer::object();
                return Status(Code::Internal, std::string("exception: ") + e.what());
            } catch (...) {
                threw = true;
                refusal = Answer::object();
                return Status(Code::Internal, "exception: unknown");
            }
        }();
        // Reached after exceptions too, since the lambda catches them, but not for oversized
        // bodies or unknown paths, which never entered the service.
        _service->EndRequest();
    }
    const Status& st = answer.status();
    int status = static_cast<int>(st.code());
    res.status = HttpStatusFor(st.code());
    // Storage faults are logged in full but answered in general terms.
    std::string message = st.code() == Code::Internal ? "server error" : st.message();
    // A failure sends members only if the handler filled refusal; prepared members go out with a
    // success alone.
    const Answer* members = answer.ok() ? &answer.value() : (refusal.empty() ? nullptr : &refusal);
    // At least one second is sent, even when the limit came from somewhere that left retryAfter at
    // 0.
    if (st.code() == Code::RateLimited)
        res.SetHeader("Retry-After", std::to_string(std::max<int64_t>(retryAfter, 1)));
    SetAnswerBody(req, res, Envelope(status, message, members, answer.ok() ? &prepared : nullptr),
                  "application/json");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    _metrics->Request(endpoint ? endpoint->path : "other", !st.ok(), seconds);
    // threw is set only inside the endpoint branch, so endpoint is not null here.
    if (threw) _metrics->Exception(endpoint->path);
    // The log takes the status's own message, which for an Internal fault holds the detail the
    // client was not given, and the time in milliseconds.
    _log->Line("POST", req.path, account, status, res.status, seconds * 1000, st.message());
}

}  // namespace quill::server
