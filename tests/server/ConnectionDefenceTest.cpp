// The program under hostile or careless connections: idle sockets, headers
// trickled a byte at a time, endless or oversized headers, oversized bodies,
// more connections than allowed, pipelined requests. Deadlines are set short
// on the command line, so every case ends in about a second.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <pqxx/pqxx>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/wire/Requests.h"
#include "server/core/Status.h"
#include "tests/TestFolder.h"
#include "tests/server/ProgramKit.h"

namespace quill::server {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A raw loopback socket, for what no well-behaved client would send.
class RawSocket {
  public:
    // Connects at once and leaves the descriptor at -1 on failure. The kernel can complete a
    // connection before the server accepts it, so Connected does not mean that the server will
    // serve it.
    explicit RawSocket(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~RawSocket() {
        if (_fd >= 0) ::close(_fd);
    }
    // The destructor closes the descriptor; a copy would close the same number twice, perhaps
    // after it was reused.
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connected() const { return _fd >= 0; }
    // False once the server has closed or reset the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return; without it SIGPIPE would end the test program.
            ssize_t n = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // Whether the server closed the connection within `wait` (reading and
    // dropping whatever it sent first).
    bool ClosedWithin(std::chrono::milliseconds wait) {
        auto end = Clock::now() + wait;
        char buf[4096];
        for (;;) {
            // The remaining time is worked out anew on each pass, so a server that keeps sending
            // cannot stretch the wait.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            // The cast drops fractions towards zero, so even a wait of 0 polls at least once and
            // goes on for about a millisecond before the count reaches -1.
            if (left.count() < 0) return false;
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed.
            if (n <= 0) return true;
            // The bytes are kept, not thrown away: ReadAll returns them from this buffer.
            _received.append(buf, static_cast<size_t>(n));
        }
    }
    // Everything the server sent until it closed, or until `wait` passed.
    std::string ReadAll(std::chrono::milliseconds wait) {
        // The result is ignored on purpose, since whatever arrived is wanted in either case.
        ClosedWithin(wait);
        return _received;
    }
    // Reads until `count` whole answers (with Content-Length) are in.
    std::vector<std::string> ReadAnswers(size_t count, std::chrono::milliseconds wait) {
        auto end = Clock::now() + wait;
        std::vector<std::string> answers;
        char buf[4096];
        while (answers.size() < count && Clock::now() < end) {
            size_t head = _received.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t cl = _received.find("Content-Length: ");
                // The length counts only if its header lies before the blank line. A missing
                // header gives npos, which is not below head, so the length is 0 and a later
                // answer's header is not borrowed.
                size_t length = cl < head ? std::stoul(_received.substr(cl + 16)) : 0;
                // Four bytes are the blank line: with head at 80 and a length of 3, the answer is
                // complete at 87 bytes.
                if (_received.size() >= head + 4 + length) {
                    answers.push_back(_received.substr(0, head + 4 + length));
                    // Anything after this answer stays in the buffer as the start of the next one.
                    _received.erase(0, head + 4 + length);
                    // Looks at the buffer again before waiting, because one read may have brought
                    // several answers and nothing more may follow.
                    continue;
                }
            }
            pollfd p{_fd, POLLIN, 0};
            // Polling in steps of 100 ms lets the loop return to its deadline check while the
            // server is silent.
            if (::poll(&p, 1, 100) <= 0) continue;
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            // After a close the answers collected so far are returned, so callers must check the
            // count.
            if (n <= 0) break;
            _received.append(buf, static_cast<size_t>(n));
        }
        return answers;
    }

  private:
    int _fd = -1;
    std::string _received;
};

int HttpStatusOf(const std::string& answer) {
    // The prefix is 9 characters and the code 3, so at least 12 are needed. Anything else, an
    // empty answer included, gives 0.
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

std::string BodyOf(const std::string& answer) {
    size_t head = answer.find("\r\n\r\n");
    return head == std::string::npos ? std::string{} : answer.substr(head + 4);
}

std::string Form(const api::ApiRequest& r) {
    return FormOf(r);
}

std::string PostText(const std::string& path, const std::string& body) {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

api::RequestContext Device(const std::string& device) {
    api::RequestContext ctx;
    ctx.deviceId = device;
    ctx.appVersion = "1.0.0";
    return ctx;
}

// The program on a free port with short deadlines, on the back end of the
// test's parameter.
class ConnectionDefenceTest : public ::testing::TestWithParam<std::string> {
  protected:
    // Stops the server before dropping its schema, so no server connection is still using the
    // tables. The test of the connection caps also calls this by hand between two servers.
    void TearDown() override {
        if (child > 0) {
            kill(child, SIGTERM);
            int status = 0;
            waitpid(child, &status, 0);
        }
        // Empty unless Start chose PostgreSQL, so SQLite runs never open a database connection
        // here.
        if (!schema.empty()) {
            try {
                pqxx::connection c(std::getenv("QUILL_TEST_PG_URL"));
                pqxx::work w(c);
                w.exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
                w.commit();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "cannot drop test schema: " << e.what();
            }
        }
    }

    void Start(std::vector<std::string> extra) {
        if (!std::filesystem::exists(Program())) GTEST_SKIP() << "program not built";
        std::string dir = quilltest::TestFolder("quill-defence-test").string();
        std::string db = "sqlite:" + dir + "/db.sqlite";
        if (GetParam() == "postgresql") {
            const char* url = std::getenv("QUILL_TEST_PG_URL");
            if (!url || !*url) {
                // Under CI a missing database is a failure, so the PostgreSQL half cannot drop out
                // unnoticed; elsewhere it is a skip.
                if (std::getenv("CI")) FAIL() << "QUILL_TEST_PG_URL is not set under CI";
                GTEST_SKIP() << "QUILL_TEST_PG_URL not set";
            }
            db = url;
            // The process id and a port number keep the schemas of parallel or successive runs
            // apart.
            schema = "t_defence_" + std::to_string(getpid()) + "_" +
                     std::to_string(quilltest::FreePort());
            extra.insert(extra.end(), {"--db-schema", schema, "--db-pool", "4"});
        }
        port = quilltest::FreePort();
        // The rate limit is off so that only connection rules decide the outcome, and four threads
        // are few enough that one blocked per connection would soon show.
        std::vector<std::string> args = {
            "quillmoor-server",
            "--listen",
            "127.0.0.1:" + std::to_string(port),
            "--db",
            db,
            "--content",
            std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json",
            "--quiet",
            "--rate-limit",
            "off",
            "--threads",
            "4"};
        args.insert(args.end(), extra.begin(), extra.end());
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("XDG_DATA_HOME", dir.c_str(), 1);
            // execv wants a writable array of pointers ended by a null. The pointers refer into
            // args, which was finished before the fork and is not changed afterwards.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(Program().c_str(), argv.data());
            _exit(127);
        }
        bool up = false;
        // About five seconds of pauses at most, 500 times 10 ms, plus the probes themselves.
        for (int i = 0; i < 500 && !up; ++i) {
            httplib::Client probe("127.0.0.1", port);
            up = static_cast<bool>(probe.Get("/healthz"));
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(up) << "the server did not come up";
    }

    // A guest login and a round start on a fresh keep-alive client: true when
    // both are answered with status 0.
    bool PlayerIsServed(const std::string& device) {
        httplib::Client c("127.0.0.1", port);
        // Bounds the wait: a player who gets no answer for ten seconds counts as not served.
        c.set_read_timeout(10);
        auto login =
            c.Post("/User/login", Form(api::Login(Device(device), LoginProvider::Guest, "")),
                   "application/x-www-form-urlencoded");
        if (!login || login->status != 200) return false;
        json answer = json::parse(login->body, nullptr, false);
        if (!answer.is_object() || answer["result"]["status"] != 0) return false;
        api::RequestContext me = Device(device);
        const json& id = answer["user"]["userId"];
        // The id may come as a JSON string or as a number. Calling dump on a string would add
        // quotes, so strings are taken as they are.
        me.userId = id.is_string() ? id.get<std::string>() : id.dump();
        httplib::Headers auth = {
            {"Authorization", "Bearer " + answer["sessionToken"].get<std::string>()}};
        auto round = c.Post("/Game/startGame", auth, Form(api::StartGame(me, 10010, 1, 0)),
                            "application/x-www-form-urlencoded");
        if (!round || round->status != 200) return false;
        return json::parse(round->body, nullptr, false)["result"]["status"] == 0;
    }

    // One counter of /metrics (a line starting with `name`), or -1.
    long Metric(const std::string& name) {
        // Uses a connection of its own, which counts against the server's caps; -1 can therefore
        // mean that this very request was refused.
        httplib::Client c("127.0.0.1", port);
        auto res = c.Get("/metrics");
        if (!res) return -1;
        std::istringstream lines(res->body);
        // The space after the name keeps a longer name with the same beginning from matching.
        // Labels are part of the name, so callers pass them too.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(name + " ", 0) == 0) return std::stol(line.substr(name.size() + 1));
        return -1;
    }

    // Resident memory of the child in KiB as Linux reports it, or -1 if it cannot be read. stol
    // skips the blanks before the number and stops at the unit.
    long RssKiB() {
        std::ifstream in("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

    pid_t child = -1;
    int port = 0;
    std::string schema;
};

TEST_P(ConnectionDefenceTest, IdleConnectionsNeitherStopPlayersNorStayOpen) {
    // Long enough that a loaded machine serves both players well inside it.
    Start({"--idle-timeout", "10"});
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<RawSocket>(port));
        ASSERT_TRUE(idle.back()->Connected()) << i;
    }
    EXPECT_TRUE(PlayerIsServed("idle-player-1"));
    EXPECT_TRUE(PlayerIsServed("idle-player-2"));
    // Served while every idle connection was still open: nobody waited for
    // them to time out.
    int stillOpen = 0;
    // A wait of zero asks for the state now, so this counts the sockets still open once both
    // players have been served.
    for (auto& s : idle) stillOpen += s->ClosedWithin(std::chrono::milliseconds(0)) ? 0 : 1;
    EXPECT_EQ(stillOpen, 300);

    int closed = 0;
    // The wait applies to each socket, but their deadlines run side by side: the first takes most
    // of the ten seconds and the rest follow quickly.
    for (auto& s : idle) closed += s->ClosedWithin(std::chrono::seconds(20)) ? 1 : 0;
    EXPECT_EQ(closed, 300) << "idle connections are closed after the idle deadline";
    EXPECT_GE(Metric("quill_connections_cut_total{reason=\"idle\"}"), 300);
}

TEST_P(ConnectionDefenceTest, SlowClientsAreCutWhileOthersAreServed) {
    Start({"--header-timeout", "700ms", "--body-timeout", "700ms"});
    // Half trickle their header, half a body announced whole.
    constexpr int kSlow = 40;
    // The announced 60000 bytes stay below the 64 KiB body limit, so the deadline and not the size
    // ends these requests. At a byte every 50 ms the body would take about 50 minutes.
    const std::string startOf[2] = {
        "POST /User/login HTTP/1.1\r\nHost: 127.0.0.1\r\n",
        "POST /User/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: 60000\r\n\r\nparams="};
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < kSlow; ++i) {
        // Even numbers trickle a header and odd ones a body, 20 of each, which is where the kSlow
        // / 2 bounds on the two counters come from.
        slow.push_back(std::make_unique<RawSocket>(port));
        ASSERT_TRUE(slow.back()->Send(startOf[i % 2]));
    }
    // Each sends one byte every 50 ms, forever unless cut.
    std::atomic<int> cut{0};
    // Until the join, this thread alone uses the slow sockets, while the main thread checks that a
    // player is served meanwhile.
    std::thread trickle([&] {
        std::vector<bool> alive(kSlow, true);
        // Ends early once all are cut. Otherwise 200 rounds of at least 50 ms give ten seconds or
        // more, well past the 700 ms deadlines.
        for (int round = 0; round < 200 && cut < kSlow; ++round) {
            // A send can still succeed just after the server has closed, so each socket is also
            // asked whether a close has arrived.
            for (int i = 0; i < kSlow; ++i)
                if (alive[i] && (!slow[i]->Send("X") || slow[i]->ClosedWithin({}))) {
                    alive[i] = false;
                    ++cut;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    EXPECT_TRUE(PlayerIsServed("slow-player"));
    trickle.join();
    // Read after the join, when the count is final.
    EXPECT_EQ(cut.load(), kSlow) << "every trickling client is cut at its deadline";
    EXPECT_GE(Metric("quill_connections_cut_total{reason=\"header_timeout\"}"), kSlow / 2);
    EXPECT_GE(Metric("quill_connections_cut_total{reason=\"body_timeout\"}"), kSlow / 2);
    EXPECT_TRUE(PlayerIsServed("after-slow-player"));
}

TEST_P(ConnectionDefenceTest, OversizedHeadersAreRefusedAndMemoryStaysBounded) {
    Start({});
    struct Case {
        const char* what;
        std::string header;
        size_t repeat;
    };
    // Each case goes over a different bound. The first sends 150 headers but only 1500 bytes, the
    // second a single line above 40 KiB, the third 16000 lines of 1009 bytes, about 16 MB per
    // connection.
    const Case cases[] = {
        {"too many headers", "X-Pad: 1\r\n", 150},
        {"one header too large", "X-Pad: " + std::string(40 * 1024, 'a') + "\r\n", 1},
        {"endless headers", "X-Pad: " + std::string(1000, 'b') + "\r\n", 16000},
    };
    // Buffering the headers would cost the 8 × 16 MB sent. Under
    // AddressSanitizer the first flood also wakes the workers' fake stacks
    // and shadow pages (about 66 MiB measured), so the bound is wider there.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kBoundKiB = 100 * 1024;
#else
    constexpr long kBoundKiB = 64 * 1024;
#endif
    const long before = RssKiB();
    // RssKiB gives -1 when it cannot read the value, which would make the growth below
    // meaningless.
    ASSERT_GT(before, 0);
    for (const Case& c : cases) {
        // Several at once: a header buffered per connection would add up.
        std::vector<std::unique_ptr<RawSocket>> socks;
        for (int i = 0; i < 8; ++i) socks.push_back(std::make_unique<RawSocket>(port));
        std::vector<std::thread> senders;
        for (auto& s : socks)
            senders.emplace_back([&, sock = s.get()] {
                // A failed send means the server has already cut the connection, which is an
                // expected end here, so the thread simply stops.
                if (!sock->Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n")) return;
                for (size_t i = 0; i < c.repeat; ++i)
                    if (!sock->Send(c.header)) return;
                sock->Send("\r\n");
            });
        for (auto& t : senders) t.join();
        for (auto& s : socks) {
            std::string answer = s->ReadAll(std::chrono::seconds(5));
            // Closing while unsent input is still arriving can reset the connection and lose the
            // answer, so an empty one is accepted; anything that did arrive must be a 431.
            if (!answer.empty()) EXPECT_EQ(HttpStatusOf(answer), 431) << c.what;
        }
        // The baseline dates from before the first case, so growth left behind by one case counts
        // against the next.
        EXPECT_LT(RssKiB() - before, kBoundKiB)
            << c.what << ": the server grew by more than " << kBoundKiB / 1024 << " MiB";
    }
    EXPECT_TRUE(PlayerIsServed("after-flood"));
}

TEST_P(ConnectionDefenceTest, BodiesOver64KiBAreRefused) {
    Start({});
    const std::string big = "params=" + std::string(70 * 1024, 'A');
    // Encodes a body in pieces of 8192 bytes, each after its size in hex. The 71687 bytes used
    // here become eight chunks marked 2000 and one marked 1807, then the closing zero chunk.
    auto chunked = [](const std::string& body) {
        std::string out;
        for (size_t at = 0; at < body.size(); at += 8192) {
            std::string part = body.substr(at, 8192);
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", part.size());
            out += size + part + "\r\n";
        }
        return out + "0\r\n\r\n";
    };
    struct Case {
        const char* what;
        std::string request;
    };
    // The second case announces no total, so the server has to count as it reads. The third sends
    // no body at all and must be refused on its headers alone.
    const Case cases[] = {
        {"announced length", PostText("/User/checkUpdate", big)},
        {"chunked",
         "POST /User/checkUpdate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked(big)},
        {"announced, waiting for 100-continue",
         "POST /User/checkUpdate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nExpect: 100-continue\r\nContent-Length: 80000\r\n"
         "\r\n"},
    };
    for (const Case& c : cases) {
        RawSocket s(port);
        ASSERT_TRUE(s.Connected());
        // The result is not checked, because the server may refuse and close before the whole body
        // is sent.
        s.Send(c.request);
        // An interim 100 answer would be taken as the first one and fail the status check, so the
        // refusal has to come without an invitation to send the body.
        auto answers = s.ReadAnswers(1, std::chrono::seconds(5));
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(HttpStatusOf(answers[0]), 413) << c.what << "\n" << answers[0];
        json body = json::parse(BodyOf(answers[0]), nullptr, false);
        EXPECT_EQ(body["result"]["status"], static_cast<int>(Code::TooLarge)) << c.what;
    }
}

TEST_P(ConnectionDefenceTest, ConnectionsOverTheCapAreClosedAtOnce) {
    struct Case {
        const char* option;
        const char* counter;
    };
    for (Case c : {Case{"--max-per-address", "quill_connections_refused_total{cap=\"address\"}"},
                   Case{"--max-connections", "quill_connections_refused_total{cap=\"total\"}"}}) {
        SCOPED_TRACE(c.option);
        // Ends the previous pass's server; on the first pass nothing is running and this does
        // nothing. Resetting child and schema afterwards keeps the final TearDown from acting on
        // the old ones if Start stops early.
        TearDown();
        child = -1;
        schema.clear();
        // The long idle timeout keeps the held connections from being closed for idleness while
        // the cap is tested.
        Start({c.option, "6", "--idle-timeout", "30"});
        // Six served connections fill the cap. A connection closed just
        // before (the start-up probe) may still count for a moment, so one
        // refused here is opened again; every refusal is counted.
        long refusals = 0;
        std::vector<std::unique_ptr<RawSocket>> held;
        for (int tries = 0; held.size() < 6 && tries < 50; ++tries) {
            auto s = std::make_unique<RawSocket>(port);
            ASSERT_TRUE(s->Connected());
            s->Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            // A complete answer proves that the connection was admitted. Without one it was
            // refused, and the count has to follow, since the total is compared exactly at the
            // end.
            if (s->ReadAnswers(1, std::chrono::seconds(5)).size() == 1)
                held.push_back(std::move(s));
            else
                ++refusals;
        }
        ASSERT_EQ(held.size(), 6u);
        // Accepted, then closed before a byte is read; the held ones stay open.
        for (int i = 0; i < 3; ++i) {
            RawSocket over(port);
            // The kernel completes the connection even over the cap, so the refusal shows only as
            // the close that follows.
            ASSERT_TRUE(over.Connected());
            EXPECT_TRUE(over.ClosedWithin(std::chrono::seconds(5))) << i;
            ++refusals;
        }
        // The cap must turn away newcomers and not push out a connection already served.
        EXPECT_FALSE(held[0]->ClosedWithin(std::chrono::milliseconds(0)));
        // Reading the metric needs a connection too, so places are freed first.
        held.pop_back();
        held.pop_back();
        // The freed places serve again once the closes have reached the server.
        long counted = -1;
        for (int i = 0; i < 50 && counted < 0; ++i) {
            counted = Metric(c.counter);
            if (counted < 0) {
                // A negative result is taken as one more refusal by the cap, which the server
                // counts as well. The later successful reading must therefore include it.
                ++refusals;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        EXPECT_EQ(counted, refusals);
    }
}

TEST_P(ConnectionDefenceTest, PipelinedRequestsAreAnsweredInOrder) {
    Start({});
    RawSocket s(port);
    ASSERT_TRUE(s.Connected());
    const std::string login = Form(api::Login(Device("pipe-device"), LoginProvider::Guest, ""));
    // All five requests go out in one send, before any answer is read. Each has a recognisable
    // answer, so a swapped, lost or repeated one is noticed.
    ASSERT_TRUE(
        s.Send(PostText("/User/login", login) + "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
               PostText("/User/checkUpdate", Form(api::CheckUpdate(Device("pipe-device")))) +
               "GET /invite?iu=77 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
               "GET /User/login HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    auto answers = s.ReadAnswers(5, std::chrono::seconds(10));
    ASSERT_EQ(answers.size(), 5u);
    json first = json::parse(BodyOf(answers[0]), nullptr, false);
    EXPECT_TRUE(first.contains("sessionToken")) << answers[0];
    EXPECT_EQ(BodyOf(answers[1]), "ok\n");
    json third = json::parse(BodyOf(answers[2]), nullptr, false);
    EXPECT_EQ(third["result"]["status"], 0) << answers[2];
    // A token here would mean that the login's answer had been given again in place of the third.
    EXPECT_FALSE(third.contains("sessionToken"));
    EXPECT_NE(BodyOf(answers[3]).find("<html"), std::string::npos) << answers[3];
    // The login path takes only POST, so this GET is refused. It comes last, and shows that the
    // requests before it did not end the connection.
    EXPECT_EQ(HttpStatusOf(answers[4]), 405);
}

// The parameter is what Start compares to choose the back end, and it also becomes the test's name
// suffix, so it must consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ConnectionDefenceTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quill::server
