// Load generator for quillmoor-server: plays realistic sessions (login, daily
// bonus, rounds of startGame + finishGame, optionally tournament rounds with a
// world-rank page, and purchases: a coin pack and a store purchase signed with
// the development key, sent twice as the client resends) from several keep-alive
// clients against a running server on this machine, and prints requests per
// second and latency percentiles. Bounded in requests and seconds; talks to
// loopback only.
//
//   bench_server_load [--port 8765] [--clients 16] [--seconds 10] [--max-requests 200000]
//                     [--rounds 3] [--tournament-rounds 0] [--purchases --secrets FILE] [--noop]
//                     [--rate R] [--warmup S] [--idle N] [--slowloris N]
// --rate R: the players together send R requests a second, evenly paced
// (default: each as fast as the answers come): each player keeps its share of
// the rate, and the players' schedules are spread over one gap, so requests
// arrive one by one rather than all players at the same instant; latency is
// then counted from the moment a request was due, so a stalled server is not
// flattered.
// --warmup S: the first S seconds are played and checked but their latencies
// not counted (every player connecting and signing in at the same instant).
// --idle N / --slowloris N: before the players start, N connections that send
// nothing, and N that trickle one header byte a second and never finish it;
// any the server closes is opened again while the players run.
// --purchases: per session a coin pack and a store purchase (sent twice),
// signed with the key of --secrets (the server's development secrets file).
// --noop: the server runs with --noop; the same requests are sent and any
// answer is accepted, which measures the HTTP stack alone.
// Every request carries the game's own headers (common/wire/GameHeaders.h),
// among them its Accept-Encoding, so answers are compressed as for the game.

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <nlohmann/json.hpp>

#include "common/util/Crypto.h"
#include "common/wire/GameHeaders.h"
#include "common/wire/Requests.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int port = 8765;
    int clients = 16;
    double seconds = 10;
    long maxRequests = 200000;
    int rounds = 3;
    int tournamentRounds = 0;
    bool purchases = false;
    std::string privateKeyPem;  // signs store receipts
    bool noop = false;
    double rate = 0;    // requests a second in all; 0: unpaced
    double warmup = 0;  // seconds played before latencies count
    int idle = 0;
    int slowloris = 0;
};

// Connections that hold the server's resources without asking for anything.
class HostileConnections {
  public:
    HostileConnections(int port, int idle, int slow) : _port(port) {
        for (int i = 0; i < idle + slow; ++i) _conns.push_back({-1, i >= idle});
        for (Conn& c : _conns) Open(c);
    }
    ~HostileConnections() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
        for (Conn& c : _conns)
            if (c.fd >= 0) ::close(c.fd);
    }
    int OpenNow() const {
        int n = 0;
        for (const Conn& c : _conns) n += c.fd >= 0 ? 1 : 0;
        return n;
    }
    long Reopened() const { return _reopened; }
    // Keeps them open and trickling until destroyed.
    void Run() {
        _thread = std::thread([this] {
            auto nextByte = Clock::now();
            std::vector<pollfd> fds(_conns.size());
            while (!_stop) {
                for (size_t i = 0; i < _conns.size(); ++i) fds[i] = {_conns[i].fd, POLLIN, 0};
                ::poll(fds.data(), fds.size(), 100);
                const bool trickle = Clock::now() >= nextByte;
                if (trickle) nextByte += std::chrono::seconds(1);
                for (size_t i = 0; i < _conns.size(); ++i) {
                    Conn& c = _conns[i];
                    bool closed = c.fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR));
                    if (!closed && c.slow && trickle)
                        closed = ::send(c.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1;
                    if (!closed) continue;
                    if (c.fd >= 0) ::close(c.fd);
                    c.fd = -1;
                    ++_reopened;
                    Open(c);
                }
            }
        });
    }

  private:
    struct Conn {
        int fd;
        bool slow;
    };
    void Open(Conn& c) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return;
        }
        const char start[] = "POST /User/login HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        if (c.slow && ::send(fd, start, sizeof start - 1, MSG_NOSIGNAL) != sizeof start - 1) {
            ::close(fd);
            return;
        }
        c.fd = fd;
    }

    int _port;
    std::vector<Conn> _conns;
    std::atomic<bool> _stop{false};
    std::atomic<long> _reopened{0};
    std::thread _thread;
};

std::string SignBase64(const std::string& pem, const std::string& text) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) return "";
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t n = 0;
    std::string sig;
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) == 1 &&
        EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size()) == 1) {
        sig.resize(n);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                       reinterpret_cast<const unsigned char*>(text.data()), text.size());
        sig.resize(n);
    }
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return quill::Base64Encode(sig);
}

// The `receipt` member a client sends for one store purchase.
quill::OrderedJson Receipt(const std::string& pem, const std::string& orderId,
                           const std::string& productId) {
    quill::OrderedJson data;
    data["orderId"] = orderId;
    data["packageName"] = "com.lumenfold.bingo";
    data["productId"] = productId;
    data["purchaseTime"] = 1767225600000;
    data["purchaseState"] = 0;
    data["purchaseToken"] = "token-" + orderId;
    data["quantity"] = 1;
    quill::OrderedJson receipt;
    receipt["json"] = data;
    receipt["signature"] = SignBase64(pem, data.dump());
    return receipt;
}

std::string FormBody(const quill::api::ApiRequest& r) {
    std::string out = "params=";
    for (char c : r.Params()) {
        if (c == '+')
            out += "%2B";
        else if (c == '/')
            out += "%2F";
        else if (c == '=')
            out += "%3D";
        else
            out += c;
    }
    return out;
}

constexpr int kTournamentRoom = 20010;

struct Stats {
    std::vector<double> latencies;  // microseconds, after the warm-up
    long failures = 0;
    std::map<std::string, long> paths;  // requests sent per endpoint
    long rounds = 0;                    // classic and tournament rounds reported and credited
};

class Player {
  public:
    Player(const Options& o, int index, std::atomic<long>& budget, Clock::time_point begin,
           Clock::time_point end)
        : _o(o),
          _client("127.0.0.1", o.port),
          _budget(budget),
          _end(end),
          _countFrom(begin + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(o.warmup))),
          _index(index) {
        // Player i's first request is due i gaps of the whole rate after the
        // start: all players due at once would be bursts of one per player.
        if (o.rate > 0)
            _due = begin + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(index / o.rate));
        _client.set_keep_alive(true);
        _client.set_tcp_nodelay(true);
        _client.set_read_timeout(30);
    }

    Stats Run() {
        for (long session = 0; Running(); ++session) {
            quill::api::RequestContext ctx;
            ctx.deviceId = "load" + std::to_string(_index) + "x" + std::to_string(session) + "x" +
                           std::to_string(std::rand());
            ctx.appVersion = "1.0.0";
            ctx.deviceModel = "Load Generator";
            ctx.osVersion = "Linux";
            ctx.language = "English";
            ctx.country = "US";
            ctx.bundleId = "com.lumenfold.bingo";
            nlohmann::json login;
            if (!Send(quill::api::Login(ctx, quill::LoginProvider::Guest, ""), "", &login))
                continue;
            std::string token;
            if (!_o.noop) {
                token = login.value("sessionToken", "");
                ctx.userId = login["user"].value("userId", "");
            } else {
                ctx.userId = "1";
            }
            Send(quill::api::CollectDailyLevelBonus(ctx), token, nullptr);
            for (int round = 0; round < _o.rounds && Running(); ++round) {
                int cards = 1 + (round + _index) % 4;
                int autoDaub = cards >= 3 ? 1 : 0;
                if (!Send(quill::api::StartGame(ctx, 10010, cards, autoDaub), token, nullptr))
                    break;
                quill::api::RoundReport r;
                r.themeId = 10010;
                r.cardCount = cards;
                r.autoDaubCount = autoDaub;
                r.bingoCount = round % 2;
                r.daubCount = 18 * cards;
                r.earnExp = 150 * cards;
                r.earnCoin = 30 * cards;
                r.earnTicket = r.bingoCount * 6;
                r.usedKey = 1;
                if (Send(quill::api::FinishGame(ctx, r), token, nullptr)) ++_stats.rounds;
            }
            if (_o.purchases && Running()) {
                std::string orderId = "GPA.LOAD-" + ctx.deviceId;
                auto receipt = Receipt(_o.privateKeyPem, orderId, "com.lumenfold.bingo.iap.coin2");
                Send(quill::api::CashPurchase(ctx, "com.lumenfold.bingo.iap.coin2", receipt), token,
                     nullptr);
                Send(quill::api::CashPurchase(ctx, "com.lumenfold.bingo.iap.coin2", receipt), token,
                     nullptr);
                Send(quill::api::CoinPurchase(ctx, "quill.ticket.10"), token, nullptr);
            }
            if (_o.tournamentRounds > 0 && Running()) {
                nlohmann::json data;
                if (!Send(quill::api::GetTournamentData(ctx), token, &data)) continue;
                int tid = _o.noop ? 1 : data["tournament"].value("tournamentId", 0);
                for (int round = 0; round < _o.tournamentRounds && Running(); ++round) {
                    int cards = 1 + (round + _index) % 4;
                    if (!Send(quill::api::StartTournament(ctx, kTournamentRoom, cards), token,
                              nullptr))
                        break;
                    quill::api::RoundReport r;
                    r.themeId = kTournamentRoom;
                    r.cardCount = cards;
                    r.bingoCount = round % 2;
                    r.daubCount = 12 * cards;
                    r.earnExp = 100 * cards;
                    r.earnCoin = 100 * r.bingoCount + 10 * cards;
                    if (Send(quill::api::FinishTournament(ctx, r, tid), token, nullptr))
                        ++_stats.rounds;
                }
                Send(quill::api::GetWorldRank(ctx, tid, 0), "", nullptr);
            }
        }
        return std::move(_stats);
    }

  private:
    bool Running() const { return Clock::now() < _end && _budget.load() > 0; }

    bool Send(const quill::api::ApiRequest& r, const std::string& token, nlohmann::json* answer) {
        if (_budget.fetch_sub(1) <= 0) return false;
        httplib::Headers headers;
        for (const quill::api::HeaderLine& line : quill::api::GAME_REQUEST_HEADERS)
            headers.emplace(line.name, line.value);
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        ++_stats.paths[r.path];
        auto start = Clock::now();
        if (_o.rate > 0) {
            // Due times of an even schedule: this player's share of the rate.
            std::this_thread::sleep_until(_due);
            start = _due;
            _due += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(_o.clients / _o.rate));
        }
        auto res =
            _client.Post(r.path.c_str(), headers, FormBody(r), "application/x-www-form-urlencoded");
        double micros = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (start >= _countFrom) _stats.latencies.push_back(micros);
        bool ok = res && res->status == 200;
        if (ok) {
            auto doc = nlohmann::json::parse(res->body, nullptr, false);
            ok = doc.is_object() && doc.contains("result") && doc["result"].value("status", 1) == 0;
            if (ok && answer) *answer = std::move(doc);
        }
        if (!ok) ++_stats.failures;
        return ok;
    }

    const Options& _o;
    httplib::Client _client;
    std::atomic<long>& _budget;
    Clock::time_point _end;
    Clock::time_point _countFrom;
    int _index;
    Stats _stats;
    Clock::time_point _due{};
};

bool Arg(int& i, int argc, char** argv, const char* name, std::string& out) {
    if (std::string(argv[i]) != name || i + 1 >= argc) return false;
    out = argv[++i];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string v;
        if (Arg(i, argc, argv, "--port", v))
            o.port = std::atoi(v.c_str());
        else if (Arg(i, argc, argv, "--clients", v))
            o.clients = std::clamp(std::atoi(v.c_str()), 1, 256);
        else if (Arg(i, argc, argv, "--seconds", v))
            o.seconds = std::clamp(std::atof(v.c_str()), 0.1, 120.0);
        else if (Arg(i, argc, argv, "--max-requests", v))
            o.maxRequests = std::clamp(std::atol(v.c_str()), 1L, 10000000L);
        else if (Arg(i, argc, argv, "--rounds", v))
            o.rounds = std::clamp(std::atoi(v.c_str()), 1, 100);
        else if (Arg(i, argc, argv, "--tournament-rounds", v))
            o.tournamentRounds = std::clamp(std::atoi(v.c_str()), 0, 4);
        else if (Arg(i, argc, argv, "--secrets", v)) {
            std::ifstream in(v);
            auto doc = nlohmann::json::parse(in, nullptr, false);
            o.privateKeyPem = doc.is_object() ? doc.value("rsaPrivateKeyPem", "") : "";
            if (o.privateKeyPem.empty()) {
                std::fprintf(stderr, "%s: no rsaPrivateKeyPem in %s\n", argv[0], v.c_str());
                return 2;
            }
        } else if (Arg(i, argc, argv, "--rate", v))
            o.rate = std::clamp(std::atof(v.c_str()), 0.0, 1e7);
        else if (Arg(i, argc, argv, "--warmup", v))
            o.warmup = std::clamp(std::atof(v.c_str()), 0.0, 60.0);
        else if (Arg(i, argc, argv, "--idle", v))
            o.idle = std::clamp(std::atoi(v.c_str()), 0, 100000);
        else if (Arg(i, argc, argv, "--slowloris", v))
            o.slowloris = std::clamp(std::atoi(v.c_str()), 0, 100000);
        else if (std::string(argv[i]) == "--purchases")
            o.purchases = true;
        else if (std::string(argv[i]) == "--noop")
            o.noop = true;
        else {
            std::fprintf(
                stderr,
                "usage: %s [--port N] [--clients N] [--seconds S] [--max-requests N] [--rounds N]\n"
                "          [--tournament-rounds N] [--purchases --secrets FILE] [--noop]\n"
                "          [--rate R] [--warmup S] [--idle N] [--slowloris N]\n",
                argv[0]);
            return 2;
        }
    }
    if (o.purchases && o.privateKeyPem.empty() && !o.noop) {
        std::fprintf(stderr, "%s: --purchases needs --secrets FILE\n", argv[0]);
        return 2;
    }
    std::unique_ptr<HostileConnections> hostile;
    if (o.idle + o.slowloris > 0) {
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }
        hostile = std::make_unique<HostileConnections>(o.port, o.idle, o.slowloris);
        std::printf("hostile: %d of %d idle and slowloris connections open\n", hostile->OpenNow(),
                    o.idle + o.slowloris);
        hostile->Run();
        // A connection the client has opened may still wait in the server's
        // backlog: the players start once the server has taken them all in.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    std::atomic<long> budget{o.maxRequests};
    auto start = Clock::now();
    auto end = start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(o.seconds));
    std::vector<Stats> results(o.clients);
    std::vector<std::thread> threads;
    for (int i = 0; i < o.clients; ++i)
        threads.emplace_back([&, i] { results[i] = Player(o, i, budget, start, end).Run(); });
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (hostile)
        std::printf("hostile: %d open at the end, %ld reopened after the server closed them\n",
                    hostile->OpenNow(), hostile->Reopened());
    hostile.reset();

    std::vector<double> all;
    long failures = 0, rounds = 0, sent = 0;
    std::map<std::string, long> paths;
    for (auto& r : results) {
        all.insert(all.end(), r.latencies.begin(), r.latencies.end());
        failures += r.failures;
        rounds += r.rounds;
        for (const auto& [path, n] : r.paths) {
            paths[path] += n;
            sent += n;
        }
    }
    std::sort(all.begin(), all.end());
    auto pct = [&](double p) {
        if (all.empty()) return 0.0;
        return all[std::min(all.size() - 1, static_cast<size_t>(p / 100.0 * all.size()))] / 1000.0;
    };
    std::printf("requests %ld in %.2f s: %.0f requests/s, %ld failed, %d clients%s%s\n", sent,
                elapsed, sent / elapsed, failures, o.clients, o.noop ? " (no-op server)" : "",
                o.rate > 0
                    ? (" paced at " + std::to_string(static_cast<long>(o.rate)) + "/s").c_str()
                    : "");
    std::printf("rounds %ld: %.0f rounds/s\n", rounds, rounds / elapsed);
    std::printf("latency ms: p50 %.3f  p90 %.3f  p99 %.3f  p99.9 %.3f  max %.3f", pct(50), pct(90),
                pct(99), pct(99.9), all.empty() ? 0.0 : all.back() / 1000.0);
    if (o.warmup > 0) std::printf("  (%zu requests after a %.1f s warm-up)", all.size(), o.warmup);
    std::printf("\n");
    std::printf("headers: the game's (Accept-Encoding: %s)\nmix:",
                quill::api::GAME_ACCEPT_ENCODING);
    for (const auto& [path, n] : paths)
        std::printf(" %s %.1f%%", path.c_str(), sent == 0 ? 0.0 : 100.0 * n / sent);
    std::printf("\n");
    return failures == 0 ? 0 : 1;
}
