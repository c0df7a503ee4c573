// The real game against the real server: both programs as built, the server
// on a throwaway SQLite file and secrets, the game headless with its road
// bot (start-up, guest login, the lobby's bonuses, card selection, seeded
// rounds, the reward popup and the report). Afterwards the server's own
// login answer must hold exactly what the game's rounds said they earned and
// spent. A round the game could not report (a lost report, a killed game, a
// report held on the way) must be credited once, and as its own round.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/wire/Requests.h"
#include "game/round/reward/RoundReportStore.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using e2e::Bin;
using e2e::ReadText;
using e2e::Spawn;
using e2e::Tail;
using e2e::WaitExit;
using quilltest::FreePort;

// Starts the built server and game as separate processes and holds what the game printed and left
// on disk against the account in the server's login answer. RoadEndToEndTest gives each test its
// own folder, secrets, database and server; Game runs the game to its end, and parsers turn its
// output into room entries, rounds and lobby balances. Apply works out the balance these should
// lead to, and ExpectSame compares it with ServerBalance. Derived fixtures override ContentFile to
// change what the server runs on. The regular expressions depend on the game's exact wording, so a
// reworded line is no longer found.
size_t Collect(char* data, size_t size, size_t n, void* out) {
    // curl hands over raw bytes with no terminating zero, possibly in several calls, so each piece
    // is appended by its length.
    static_cast<std::string*>(out)->append(data, size * n);
    // Returning any other number than the bytes received makes curl abort the transfer.
    return size * n;
}

// GET, or POST of a form with one field `params`; the body, empty on failure.
std::string Http(const std::string& url, const std::string* params = nullptr) {
    CURL* curl = curl_easy_init();
    std::string body, form;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which do not go well with a process that
    // runs several threads, as this one does with HoldingProxy.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Ignores proxy settings from the environment, which could otherwise send these loopback
    // requests elsewhere.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (params) {
        char* escaped = curl_easy_escape(curl, params->c_str(), static_cast<int>(params->size()));
        // Escaping keeps characters such as & and + inside the value from being read as form
        // syntax.
        form = std::string("params=") + escaped;
        curl_free(escaped);
        // curl does not copy this data. form is declared outside the block so that it is still
        // alive when the request is performed.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // An HTTP error status still counts as CURLE_OK, so the body of an error answer is returned.
    // After a failed transfer a partly received body is dropped.
    return code == CURLE_OK ? body : "";
}

// A loopback HTTP proxy in front of the server that holds each
// /Game/finishGame until it has passed on an answer to /Game/startGame (or
// for holdSeconds at most): a kept report resent at start-up then reaches the
// server only after the next round has started, as on a slow network.
class HoldingProxy {
  public:
    HoldingProxy(std::string upstream, double holdSeconds)
        : _upstream(std::move(upstream)), _hold(holdSeconds) {
        _listen = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // The zeroed port asks the system to choose a free one, and getsockname below reads back
        // which it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            listen(_listen, 16) == 0 &&
            getsockname(_listen, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
            // If bind, listen or getsockname fails, the port stays 0; the test checks Port()
            // before it uses the proxy.
            _port = ntohs(a.sin_port);
        }
        // Started in the constructor's body and not in the initializer list, because the loop uses
        // members that are declared after _accept.
        _accept = std::thread([this] { AcceptLoop(); });
    }
    ~HoldingProxy() {
        _stopping = true;
        // shutdown wakes the accept call the loop is blocked in. Without it the join below could
        // wait for a connection that never comes.
        shutdown(_listen, SHUT_RDWR);
        close(_listen);
        // The accept thread is joined first, so that _connections no longer grows while its
        // threads are joined. A connection still being held delays this by up to the hold time.
        _accept.join();
        for (std::thread& t : _connections) t.join();
    }

    int Port() const { return _port; }
    // finishGame requests that found no startGame answered yet, and of those
    // how many went on only after one was.
    int Held() const { return _held; }
    int HeldPastAStart() const { return _heldPastStart; }

  private:
    void AcceptLoop() {
        while (!_stopping) {
            int fd = accept(_listen, nullptr, nullptr);
            // Any error of accept ends the loop, including the one that the destructor causes.
            if (fd < 0) return;
            std::lock_guard<std::mutex> lock(_mutex);
            // Each connection gets its own thread. With a single one, a held finishGame would keep
            // the proxy from serving the startGame it is waiting for.
            _connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // One request per connection (answered with Connection: close).
    void Serve(int fd) {
        std::string in;
        char buf[8192];
        std::size_t headerEnd = std::string::npos;
        // The headers may arrive in several pieces. The search covers all that has been received
        // so far, so a blank line split between two reads is found too.
        while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            // The peer closed or failed before the headers were complete, so there is no request
            // to pass on or answer.
            if (n <= 0) {
                close(fd);
                return;
            }
            in.append(buf, static_cast<std::size_t>(n));
        }
        const std::string head = in.substr(0, headerEnd);
        // Stays 0 for a request without Content-Length, and then no further body is read.
        std::size_t length = 0;
        std::vector<std::string> headers;
        std::istringstream lines(head);
        std::string requestLine, line;
        // The request line keeps its trailing carriage return, which does no harm because the >>
        // operators below split at white space.
        std::getline(lines, requestLine);
        while (std::getline(lines, line)) {
            // getline splits at the newline alone. The carriage return has to go because kept
            // headers are handed to curl, which adds its own line ends.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Header names may come in any case, so they are compared in lower case. The untouched
            // line is what gets forwarded, since the value may depend on its case.
            std::string lower = line;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // 15 is the length of "content-length:". For "Content-Length: 42" the rest is " 42",
            // and stoul skips the space and gives 42.
            if (lower.rfind("content-length:", 0) == 0) length = std::stoul(line.substr(15));
            // Just these two headers are passed on. Host and Content-Length belong to the
            // connection, and curl makes its own for the one to the server.
            if (lower.rfind("authorization:", 0) == 0 || lower.rfind("content-type:", 0) == 0)
                headers.push_back(line);
        }
        // The 4 skips the blank line that ends the headers. The reads above may already have
        // brought part of the body, so the loop below fetches only what is lacking.
        std::string body = in.substr(headerEnd + 4);
        while (body.size() < length) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            body.append(buf, static_cast<std::size_t>(n));
        }
        std::istringstream first(requestLine);
        std::string method, path;
        first >> method >> path;

        if (path == "/Game/finishGame") {
            std::unique_lock<std::mutex> lock(_mutex);
            // The flag is never reset, so after the first answered start later reports, the new
            // round's own among them, pass without a wait.
            if (!_startAnswered) {
                ++_held;
                // wait_for gives up the mutex while it waits, so other connections can go on. The
                // predicate covers a wake-up without cause, and after the hold time the report
                // goes on even if no start was answered.
                _cv.wait_for(lock, std::chrono::duration<double>(_hold),
                             [this] { return _startAnswered; });
                // Tells a report released by a start from one whose hold time simply ran out.
                if (_startAnswered) ++_heldPastStart;
            }
        }
        long code = 0;
        std::string answer = Forward(method, path, headers, body, code);
        if (path == "/Game/startGame" && code == 200) {
            std::lock_guard<std::mutex> lock(_mutex);
            _startAnswered = true;
            _cv.notify_all();
            // Let the held report reach the server before the game hears
            // its round has started.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        // A code of 0 means the server gave no answer, and the game is told 502. The reason phrase
        // carries no meaning in HTTP, so a fixed X will do.
        std::string out = "HTTP/1.1 " + std::to_string(code ? code : 502) +
                          " X\r\nContent-Type: application/json\r\n" +
                          "Content-Length: " + std::to_string(answer.size()) +
                          "\r\nConnection: close\r\n\r\n" + answer;
        for (std::size_t sent = 0; sent < out.size();) {
            // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error return; otherwise SIGPIPE would end the whole test
            // program.
            const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        close(fd);
    }

    // Static because curl calls it through a plain function pointer; the string to fill comes in
    // through the last argument.
    static size_t Append(char* data, size_t size, size_t n, void* out) {
        static_cast<std::string*>(out)->append(data, size * n);
        return size * n;
    }

    // Passes one request to the upstream and returns the body. code is written only after a
    // completed transfer, so the 0 the caller put there stays when the server cannot be reached.
    std::string Forward(const std::string& method, const std::string& path,
                        const std::vector<std::string>& headers, const std::string& body,
                        long& code) {
        CURL* curl = curl_easy_init();
        std::string answer;
        const std::string target = _upstream + path;
        curl_slist* list = nullptr;
        // curl_slist_append copies the text and returns the head of the list, which has to be
        // stored each time because the first call creates it.
        for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        // A request with any other method goes out as curl's default, a GET.
        if (method == "POST") {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
            // With the size given, curl does not measure the body itself and would not stop at a
            // zero byte. body belongs to the caller and outlives the request.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        if (curl_easy_perform(curl) == CURLE_OK)
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        // curl uses the header list during the transfer without copying it, so it is freed after
        // the transfer and not before.
        curl_slist_free_all(list);
        curl_easy_cleanup(curl);
        return answer;
    }

    std::string _upstream;
    double _hold;
    int _listen = -1;
    int _port = 0;
    // Written by the thread that destroys the proxy and read by the accept thread, hence atomic.
    std::atomic<bool> _stopping{false};
    std::thread _accept;
    std::vector<std::thread> _connections;
    // Held while connections are added and while _startAnswered and the two counters are changed
    // by the connection threads.
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _startAnswered = false;
    int _held = 0, _heldPastStart = 0;
};

// RoomEntries and LobbyBalances fill this by position: coins, tickets, keys, then the user.
// Reordering the fields would swap amounts without an error from the compiler.
struct Balance {
    long coin = 0, ticket = 0, key = 0;
    std::string userId;
};

// The balance the road bot entered a room with.
struct RoomEntry {
    int room;
    Balance balance;
};

// Filled by position in Rounds, in an order that differs from the printed line. places is how many
// places the round took, not which ones.
struct RoundLine {
    int room, cards, autoDaub, calls, bingos, places;
    long earnCoin, earnTicket, earnKey, usedTicket, usedKey;
    int chest, piece, chestRewards;  // chestRewards -1: not printed
};

// Reads each "autoplay: room" line in printed order. "room 3 as user u1, level 2, 500 coins, 40
// tickets, 6 keys" becomes room 3 with the balance {500, 40, 6, "u1"}; the level is matched but
// dropped.
std::vector<RoomEntry> RoomEntries(const std::string& out) {
    static const std::regex re(
        R"(autoplay: room (\d+) as user (\S+), level \d+, (\d+) coins, (\d+) tickets, (\d+) keys)");
    std::vector<RoomEntry> list;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        list.push_back(
            {std::stoi(m[1]), {std::stol(m[3]), std::stol(m[4]), std::stol(m[5]), m[2]}});
    }
    return list;
}

// Reads one entry for each printed round. The chest rewards are an optional tail, and its search
// cannot cross a line end, so a round without them never picks up those of the next round.
std::vector<RoundLine> Rounds(const std::string& out) {
    static const std::regex re(
        R"(round \d+: room (\d+), (\d+) cards \((\d+) auto\), (\d+) numbers called, (\d+) bingos, places \[([^\]]*)\], \d+ daubs; earned exp \d+ coin (\d+) ticket (\d+) key (\d+) chest (\d+) piece (-?\d+); used ticket (\d+) key (\d+)(?:[^\n]*?; chest rewards (\d+))?)");
    std::vector<RoundLine> list;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        std::istringstream places(m[6].str());
        int n = 0;
        // Counts the numbers between the brackets: "4 9" gives 2 and an empty list 0. Reading
        // stops at the first thing that is not a number, so the list has to be separated by
        // spaces.
        for (int p; places >> p;) ++n;
        // The captures are taken out of order to fit RoundLine: the used ticket and key, 12 and
        // 13, come before the chest and piece, 10 and 11.
        list.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
                        std::stoi(m[5]), n, std::stol(m[7]), std::stol(m[8]), std::stol(m[9]),
                        std::stol(m[12]), std::stol(m[13]), std::stoi(m[10]), std::stoi(m[11]),
                        m[14].matched ? std::stoi(m[14]) : -1});
    }
    return list;
}

struct Prices {
    long card = 0, autoDaub = 0;
};

// Reads the content in the source tree, not the file ContentFile gave the server. A fixture that
// changes prices has to pass its own to Apply, as the video test does.
std::map<int, Prices> RoomPrices() {
    json content =
        json::parse(ReadText(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"));
    std::map<int, Prices> prices;
    for (const json& room : content["rooms"]) {
        prices[room["id"].get<int>()] = {room["cardPrice"].get<long>(),
                                         room["autoPrice"].get<long>()};
    }
    return prices;
}

// What a round changes on the account: the cards and auto-daub at its start,
// the report at its end.
Balance Apply(Balance b, const Prices& p, int cards, int autoDaub, long earnCoin, long earnTicket,
              long earnKey, long usedTicket, long usedKey) {
    // With 500 coins, 2 auto-daubs at 10 and 120 coins earned this gives 500 + 120 - 20 = 600.
    b.coin += earnCoin - autoDaub * p.autoDaub;
    // With 40 tickets, 3 cards at 4, 5 earned and 1 used this gives 40 + 5 - 12 - 1 = 32. Passing
    // zeros splits a round in two: zero earnings leave the charge at the start, zero cards and
    // auto-daubs leave the report at the end. The tests with a kept report rely on that split.
    b.ticket += earnTicket - cards * p.card - usedTicket;
    b.key += earnKey - usedKey;
    return b;
}

// EXPECT and not ASSERT, so that one failure shows each amount that differs. The user id is
// compared too, since equal amounts on another account would prove nothing.
void ExpectSame(const Balance& server, const Balance& expected, const std::string& when) {
    EXPECT_EQ(server.userId, expected.userId) << when;
    EXPECT_EQ(server.coin, expected.coin) << "coins " << when;
    EXPECT_EQ(server.ticket, expected.ticket) << "tickets " << when;
    EXPECT_EQ(server.key, expected.key) << "keys " << when;
}

// Runs one server for each test on a new folder and database. Tests choose a data folder below dir
// for the game; using the same one again means the same device starting once more, with whatever
// the last run kept.
class RoadEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        for (const char* program : {"quillmoor", "quillmoor-server"}) {
            ASSERT_TRUE(fs::exists(Bin(program)))
                << Bin(program) << " is missing: build the quillmoor and "
                << "quillmoor-server targets before this suite";
        }
        char tmpl[] = "/tmp/quill-e2e.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        secrets = dir + "/dev-secrets.json";
        // The server and the game are both handed this file, so the command that makes it has to
        // finish before either starts.
        pid_t make = Spawn({Bin("quillmoor-server"), "make-dev-secrets", secrets},
                           dir + "/secrets.out", dir + "/secrets.err");
        ASSERT_EQ(WaitExit(make, 30), 0) << ReadText(dir + "/secrets.err");

        const int port = FreePort();
        ASSERT_GT(port, 0);
        url = "http://127.0.0.1:" + std::to_string(port);
        // ContentFile is virtual and is called here in SetUp, where a derived fixture's override
        // is in effect. dir is set by then, which the overrides need because they write their
        // changed content into it. XDG_DATA_HOME keeps the server's data inside that folder as
        // well.
        server = Spawn({Bin("quillmoor-server"), "--dev", "--secrets", secrets, "--db",
                        "sqlite:" + dir + "/server.db", "--listen",
                        "127.0.0.1:" + std::to_string(port), "--content", ContentFile()},
                       dir + "/server.out", dir + "/server.log",
                       {{"XDG_DATA_HOME", dir + "/server-data"}});
        bool up = false;
        // At most 500 tries with 20 ms between them, about ten seconds when the connection is
        // refused at once. Http returns an empty string until the server listens.
        for (int i = 0; i < 500 && !up; ++i) {
            up = Http(url + "/healthz").rfind("ok", 0) == 0;
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(up) << "the server did not answer /healthz:\n"
                        << Tail(ReadText(dir + "/server.log"));
    }

    // The rooms and prices the server runs on.
    virtual std::string ContentFile() {
        return std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
    }

    void TearDown() override {
        // server is still -1 if SetUp failed before starting it, and kill with -1 would signal
        // every process the user may signal.
        if (server > 0) {
            kill(server, SIGTERM);
            // Stopping with status 0 on SIGTERM is part of each test: a server that crashes or
            // hangs at the end fails it.
            if (WaitExit(server, 10) != 0) ADD_FAILURE() << "the server did not stop cleanly";
        }
        if (!dir.empty()) {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
        curl_global_cleanup();
    }

    struct Run {
        int code;
        std::string out, err;
    };

    // The game headless against the server (or another address), with the
    // road bot; its output goes to gameN.out and gameN.err.
    pid_t StartGame(const std::string& dataDir, std::vector<std::string> extra,
                    const std::string& server = "") {
        // The parameter named server hides the member of that name, which is the process id. When
        // it is empty, the fixture's own server is used.
        std::vector<std::string> args = {
            Bin("quillmoor"), "--headless", "--data-dir",
            dataDir,          "--server",   server.empty() ? url : server,
            "--dev-secrets",  secrets,      "--autoplay"};
        // What these cases read includes the INFO lines on the terminal.
        args.push_back("--verbose");
        args.insert(args.end(), extra.begin(), extra.end());
        // Raised before Out() and Err() are called, so both name the files of the run started
        // last. Output that is still needed has to be read before another game starts.
        ++runs;
        return Spawn(args, Out(), Err(),
                     {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    }
    std::string Out() const { return dir + "/game" + std::to_string(runs) + ".out"; }
    std::string Err() const { return dir + "/game" + std::to_string(runs) + ".err"; }

    Run Game(const std::string& dataDir, std::vector<std::string> extra,
             const std::string& server = "") {
        // Runs to the end before reading the files, so the returned output is complete. extra
        // comes last on the command line, after the fixed arguments.
        pid_t game = StartGame(dataDir, std::move(extra), server);
        const int code = WaitExit(game, 240);
        return {code, ReadText(Out()), ReadText(Err())};
    }

    // Plays one more round from the kept report's device and checks the
    // server credited the kept round once, as its own, and the new one too.
    // `charged` is the account before (the kept round paid, not credited).
    void ExpectKeptRoundCreditedOnce(const std::string& data, const OrderedJson& r,
                                     const Balance& charged, const std::string& server = "",
                                     const std::string& seed = "12") {
        const auto prices = RoomPrices();
        // The same data folder makes this the same device, so start-up finds the kept report
        // there. The server argument may lead through a proxy.
        const Run next =
            Game(data, {"--seed", seed, "--autoplay-rounds", "1", "--run-for", "3000"}, server);
        ASSERT_EQ(next.code, 0) << Tail(next.out) << "\n" << Tail(next.err);
        EXPECT_NE(next.out.find("kept round report after login: accepted"), std::string::npos)
            << next.out;
        EXPECT_FALSE(RoundReportStore(data).Load()) << "the resent report is still kept";

        // Cards and auto-daubs are 0 because charged has already paid for them. What is left is
        // what the kept report earned and used.
        const Balance credited =
            Apply(charged, prices.at(r["themeId"].get<int>()), 0, 0, r["earnCoin"].get<long>(),
                  r["earnTicket"].get<long>(), r["earnKey"].get<long>(),
                  r["usedTicket"].get<long>(), r["usedKey"].get<long>());
        const std::vector<RoundLine> rounds = Rounds(next.out);
        ASSERT_EQ(rounds.size(), 1u) << "the next round was not credited:\n"
                                     << next.out << Tail(next.err);
        // The bot was limited to one round, so this is the new one; the kept round is not printed
        // as a round of this run.
        const RoundLine& n = rounds[0];
        ASSERT_TRUE(prices.count(n.room)) << n.room;
        const Balance expected = Apply(credited, prices.at(n.room), n.cards, n.autoDaub, n.earnCoin,
                                       n.earnTicket, n.earnKey, n.usedTicket, n.usedKey);
        // A kept round credited twice would show up as too much by its earnings, a lost one as too
        // little by the same. ServerBalance asks the server directly, even when the game went
        // through a proxy.
        ExpectSame(ServerBalance(data), expected, "after the resend and one more round");
    }

    // The server's login answer for the game's device.
    json ServerLogin(const std::string& dataDir) {
        // Logs in with the id the game saved in its data folder, trimmed and normalized, so the
        // server answers with the account the game played on.
        api::RequestContext ctx;
        std::string id = ReadText(dataDir + "/device_id");
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        ctx.deviceId = api::NormalizeDeviceId(id);
        ctx.appVersion = "1.0.0";
        const std::string params = api::Login(ctx, LoginProvider::Guest, "").Params();
        const std::string body = Http(url + "/User/login", &params);
        json answer = json::parse(body, nullptr, false);
        if (answer.is_discarded() || answer["result"]["status"] != 0) {
            ADD_FAILURE() << "login answer: " << body;
            // An empty object lets callers test for a member with contains instead of reading from
            // a broken answer.
            return json::object();
        }
        return answer;
    }

    // The account of the game's device, from the server's login answer.
    Balance ServerBalance(const std::string& dataDir) {
        const json answer = ServerLogin(dataDir);
        Balance b;
        // The default balance has an empty user id, so ExpectSame still fails against an account
        // the game printed.
        if (!answer.contains("user")) return b;
        const json& user = answer["user"];
        b.coin = user["coin"].get<long>();
        b.ticket = user["ticket"].get<long>();
        b.key = user["key"].get<long>();
        b.userId = user["userId"].get<std::string>();
        return b;
    }

    std::string dir, secrets, url;
    pid_t server = -1;
    // Counts the games started by this test and numbers their output files, the first being
    // game1.out.
    int runs = 0;
};

TEST_F(RoadEndToEndTest, AGuestPlaysTheRoadAndTheServerHoldsWhatTheRoundsReported) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "7", "--autoplay-rounds", "2", "--run-for", "3000"});
    ASSERT_EQ(run.code, 0) << "the game did not finish:\n"
                           << Tail(run.out) << "\n"
                           << Tail(run.err);
    const std::vector<RoomEntry> entries = RoomEntries(run.out);
    ASSERT_FALSE(entries.empty())
        << "the game never got from login through the lobby into a room:\n"
        << Tail(run.out) << "\n"
        << Tail(run.err);
    const std::vector<RoundLine> rounds = Rounds(run.out);
    ASSERT_EQ(rounds.size(), 2u) << "two reported rounds expected:\n" << run.out << Tail(run.err);
    EXPECT_NE(run.out.find("autoplay: stopped at the round limit after 2 rounds"),
              std::string::npos)
        << run.out;

    // The lobby's chain paid its bonuses before the first room.
    json content =
        json::parse(ReadText(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"));
    EXPECT_GT(entries[0].balance.ticket, content["newAccount"]["ticket"].get<long>())
        << "no lobby bonus collected";

    const auto prices = RoomPrices();
    // Starts from the balance printed on entering the first room, so the bonuses paid before it
    // need not be worked out. From there on nothing but the rounds may change the account.
    Balance expected = entries[0].balance;
    for (const RoundLine& r : rounds) {
        ASSERT_TRUE(prices.count(r.room)) << r.room;
        EXPECT_GE(r.calls, 1);
        // A round cannot call more than 75 numbers; none called would mean it was never played.
        EXPECT_LE(r.calls, 75);
        EXPECT_EQ(r.places, r.bingos) << "each bingo takes one place";
        expected = Apply(expected, prices.at(r.room), r.cards, r.autoDaub, r.earnCoin, r.earnTicket,
                         r.earnKey, r.usedTicket, r.usedKey);
    }
    ExpectSame(ServerBalance(data), expected, "after two rounds");
    EXPECT_FALSE(RoundReportStore(data).Load()) << "an accepted report stays kept on the device";
}

TEST_F(RoadEndToEndTest, AReportLostOnTheWayIsCreditedOnceAfterTheNextLogin) {
    const std::string data = dir + "/game-data";
    // Every report of this run is lost: the round is played, its report kept.
    const Run lost = Game(data, {"--seed", "11", "--report-fail", "1000000", "--run-for", "600"});
    ASSERT_EQ(lost.code, 0) << Tail(lost.out) << "\n" << Tail(lost.err);
    const std::vector<RoomEntry> entries = RoomEntries(lost.out);
    ASSERT_EQ(entries.size(), 1u) << lost.out << Tail(lost.err);
    // A round line stands for a reported round, so none may appear while the reports fail.
    EXPECT_TRUE(Rounds(lost.out).empty()) << "a round was counted as reported:\n" << lost.out;

    const std::optional<api::ApiRequest> kept = RoundReportStore(data).Load();
    ASSERT_TRUE(kept) << "no round report kept after a lost report:\n" << Tail(lost.err);
    const OrderedJson& r = kept->body;
    const auto prices = RoomPrices();
    const int room = r["themeId"].get<int>();
    ASSERT_TRUE(prices.count(room)) << room;
    const Prices p = prices.at(room);

    // Charged for the cards, nothing credited yet.
    Balance charged = Apply(entries[0].balance, p, r["cardCount"].get<int>(),
                            r["autoDaubCount"].get<int>(), 0, 0, 0, 0, 0);
    // The server must already have taken the price of the cards, though it has heard nothing of
    // the round's end.
    ExpectSame(ServerBalance(data), charged, "with the report lost");

    const Run next = Game(data, {"--seed", "12", "--autoplay-rounds", "1", "--run-for", "3000"});
    ASSERT_EQ(next.code, 0) << Tail(next.out) << "\n" << Tail(next.err);
    EXPECT_NE(next.out.find("kept round report after login: accepted"), std::string::npos)
        << next.out;
    EXPECT_FALSE(RoundReportStore(data).Load()) << "the resent report is still kept";

    Balance credited =
        Apply(charged, p, 0, 0, r["earnCoin"].get<long>(), r["earnTicket"].get<long>(),
              r["earnKey"].get<long>(), r["usedTicket"].get<long>(), r["usedKey"].get<long>());
    const std::vector<RoomEntry> nextEntries = RoomEntries(next.out);
    ASSERT_FALSE(nextEntries.empty()) << next.out;
    // The game's first room entry must already include the resent round, so the resend is settled
    // before a room is entered. The exact match also means that this second start pays no further
    // lobby bonus.
    ExpectSame(nextEntries[0].balance, credited, "as the game saw it after the resend");

    const std::vector<RoundLine> rounds = Rounds(next.out);
    ASSERT_EQ(rounds.size(), 1u) << next.out;
    const RoundLine& n = rounds[0];
    ASSERT_TRUE(prices.count(n.room)) << n.room;
    // Builds on credited, so the two rounds are applied one after the other, each with the prices
    // of its own room.
    const Balance expected = Apply(credited, prices.at(n.room), n.cards, n.autoDaub, n.earnCoin,
                                   n.earnTicket, n.earnKey, n.usedTicket, n.usedKey);
    ExpectSame(ServerBalance(data), expected, "after the resend and one more round");
}

TEST_F(RoadEndToEndTest, AGameKilledAtTheRewardPopupIsCreditedOnceAtTheNextStart) {
    const std::string data = dir + "/game-data";
    const pid_t game =
        StartGame(data, {"--seed", "21", "--autoplay-hold-reward", "--run-for", "3000"});
    bool holding = false;
    // 6000 tries at 20 ms wait for at least two minutes. The game's output file is read again each
    // time because the game is still writing to it.
    for (int i = 0; i < 6000 && !holding; ++i) {
        holding =
            ReadText(Out()).find("autoplay: holding at the reward popup") != std::string::npos;
        if (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SIGKILL gives the game no chance to save anything, so the report found below was on disk
    // before the popup was reached.
    kill(game, SIGKILL);
    int status = 0;
    // Waits until the process is gone, so nothing changes in its files while they are read.
    waitpid(game, &status, 0);
    const std::string out = ReadText(Out());
    ASSERT_TRUE(holding) << "the game never reached the reward popup:\n"
                         << Tail(out) << "\n"
                         << Tail(ReadText(Err()));
    const std::vector<RoomEntry> entries = RoomEntries(out);
    ASSERT_EQ(entries.size(), 1u) << out;

    const std::optional<api::ApiRequest> kept = RoundReportStore(data).Load();
    ASSERT_TRUE(kept) << "the round ended but nothing was kept for the next start";
    const OrderedJson& r = kept->body;
    const auto prices = RoomPrices();
    ASSERT_TRUE(prices.count(r["themeId"].get<int>()));
    // The game was killed with the popup still open, so the report kept at the round's end cannot
    // contain keys spent on chests.
    EXPECT_EQ(r["usedKey"].get<long>(), 0) << "no chest was opened";
    const Balance charged =
        Apply(entries[0].balance, prices.at(r["themeId"].get<int>()), r["cardCount"].get<int>(),
              r["autoDaubCount"].get<int>(), 0, 0, 0, 0, 0);
    // The account has paid for the round but has none of its earnings. This is the balance that
    // the next start's resend has to build on.
    ExpectSame(ServerBalance(data), charged, "with the game killed before the report");
    ExpectKeptRoundCreditedOnce(data, r, charged);
}

TEST_F(RoadEndToEndTest, AKeptReportHeldOnTheWayIsNotCreditedAsTheNextRound) {
    const std::string data = dir + "/game-data";
    const Run lost = Game(data, {"--seed", "11", "--report-fail", "1000000", "--run-for", "600"});
    ASSERT_EQ(lost.code, 0) << Tail(lost.out) << "\n" << Tail(lost.err);
    const std::optional<api::ApiRequest> kept = RoundReportStore(data).Load();
    ASSERT_TRUE(kept) << Tail(lost.err);
    // Taken from the server itself after the lost report, so it holds the bonuses and the charge
    // for the cards without any calculation.
    const Balance charged = ServerBalance(data);

    // The resend at start-up is held until the next start has been answered:
    // the server must not take it for that round.
    HoldingProxy proxy(url, 12);
    ASSERT_GT(proxy.Port(), 0);
    // The same seed buys the same cards again, so the server could take the
    // old report for the new round.
    ExpectKeptRoundCreditedOnce(data, kept->body, charged,
                                "http://127.0.0.1:" + std::to_string(proxy.Port()), "11");
    // Shows that the case really came about; without a held report the checks on the balance would
    // say nothing about a slow network.
    EXPECT_GE(proxy.Held(), 1) << "the resend was never held";
    // Zero means that each held report waited its full 12 seconds without a start being answered,
    // so the game does not begin a round while the resend is open.
    EXPECT_EQ(proxy.HeldPastAStart(), 0)
        << "a new round started while the kept report was on its way";
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// New accounts start with enough keys to open every round's chests.
class RoadWithKeysTest : public RoadEndToEndTest {
  protected:
    // Calls the base version by name to get the source content, changes it in memory and writes a
    // copy into the test's folder. The source tree stays as it is.
    std::string ContentFile() override {
        json content = json::parse(ReadText(RoadEndToEndTest::ContentFile()));
        content["newAccount"]["key"] = 1000;
        const std::string path = dir + "/content.json";
        std::ofstream(path) << content.dump();
        return path;
    }
};

TEST_F(RoadWithKeysTest, AFreshAccountCollectsPiecesAndNoOpenedChestPaysNothing) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "5", "--autoplay-rounds", "30", "--run-for", "40000"});
    ASSERT_EQ(run.code, 0) << "the game did not finish:\n"
                           << Tail(run.out) << "\n"
                           << Tail(run.err);
    const std::vector<RoundLine> rounds = Rounds(run.out);
    ASSERT_EQ(rounds.size(), 30u) << run.out << Tail(run.err);

    int opened = 0, pieces = 0;
    std::map<int, std::set<int>> won;
    for (const RoundLine& r : rounds) {
        // -1 stands for a round line that printed no chest rewards, and the sum below would be
        // wrong with it.
        ASSERT_GE(r.chestRewards, 0) << "every reported round tells what its chests paid";
        // A round that used no key left its chests closed and has nothing to check here.
        if (r.usedKey == 0) continue;
        ++opened;
        EXPECT_EQ(r.usedKey, r.chest) << "one key per chest";
        // Piece numbers begin at 0 and a negative one means none was won, so the test is for >= 0.
        const int piece = r.piece >= 0 ? 1 : 0;
        // With 4 chests opened and a piece won, 3 rewards and 1 piece make 4. A smaller sum would
        // mean that a chest paid nothing.
        EXPECT_EQ(r.chestRewards + piece, r.chest)
            << "room " << r.room << ": every opened chest pays";
        if (r.piece >= 0) {
            ++pieces;
            // insert reports false when the number is already in the set. Sets are kept by room,
            // so piece 5 of one room and piece 5 of another are different pieces.
            EXPECT_TRUE(won[r.room].insert(r.piece).second)
                << "a piece already owned was given again";
        }
    }
    // Keeps the test from passing on too little evidence: at least 20 of the 30 rounds must have
    // opened their chests.
    ASSERT_GE(opened, 20) << "too few rounds opened their chests to tell:\n" << run.out;
    EXPECT_GT(pieces, 0) << "a fresh account never started a collection:\n" << run.out;

    // The server holds those pieces, and names every classic room.
    const json answer = ServerLogin(data);
    ASSERT_TRUE(answer.contains("collection")) << answer.dump();
    const json content =
        json::parse(ReadText(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"));
    int held = 0;
    for (const json& room : content["rooms"]) {
        const std::string id = std::to_string(room["id"].get<int>());
        ASSERT_TRUE(answer["collection"].contains(id)) << "room " << id << " missing";
        const json& list = answer["collection"][id];
        // Each room has 16 places for pieces, held or not, and the index in the list is the piece
        // number the game printed.
        ASSERT_EQ(list.size(), 16u) << id;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].get<int>() <= 0) continue;
            ++held;
            // For a room where nothing was won, won[...] makes an empty set, so a piece held there
            // fails the check.
            EXPECT_TRUE(won[std::stoi(id)].count(static_cast<int>(i)))
                << "room " << id << " piece " << i;
        }
    }
    // The loop showed that each piece held was won. Equal totals show the reverse, that no piece
    // won is missing at the server.
    EXPECT_EQ(held, pieces);
}

// --- store purchases ----------------------------------------------------------------

constexpr const char* COIN_PACK = "com.lumenfold.bingo.iap.coin1";

// The balance the road bot printed in the lobby (before buying, or when it stopped).
std::vector<Balance> LobbyBalances(const std::string& out) {
    // Amounts may carry a minus sign here. The user is the first capture but the last field of
    // Balance.
    static const std::regex re(
        R"(autoplay: lobby as user (\S+), (-?\d+) coins, (-?\d+) tickets, (-?\d+) keys)");
    std::vector<Balance> list;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        list.push_back({std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), m[1]});
    }
    return list;
}

int Count(const std::string& text, const std::string& what) {
    return e2e::Occurrences(text, what);
}

long PackValue(const std::string& productId) {
    json content =
        json::parse(ReadText(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"));
    for (const json& p : content["shop"])
        if (p["productId"] == productId) return p["value"].get<long>();
    // -1 marks a product the content does not have; added to a balance it makes the comparison
    // fail instead of passing unnoticed.
    return -1;
}

// The purchases the desktop store holds paid and unconfirmed.
std::size_t StorePending(const std::string& dataDir) {
    const std::string text = ReadText(dataDir + "/platform/store_pending.json");
    // Empty text counts as nothing pending.
    if (text.empty()) return 0;
    json doc = json::parse(text, nullptr, false);
    // Two layouts are accepted: a bare array, or an object whose first array member, in key order,
    // holds the purchases. Anything else fails the test, so an unreadable file is not taken for an
    // empty one.
    if (doc.is_array()) return doc.size();
    if (doc.is_object()) {
        for (const auto& [k, v] : doc.items())
            if (v.is_array()) return v.size();
    }
    ADD_FAILURE() << "unreadable pending file: " << text;
    return 0;
}

class PurchaseEndToEndTest : public RoadEndToEndTest {
  protected:
    // Has the bot buy the coin pack. extra carries the switches that make the purchase go wrong.
    Run Buy(const std::string& data, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--seed",  "5",         "--autoplay-buy",
                                         COIN_PACK, "--run-for", "600"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Game(data, args);
    }
};

TEST_F(PurchaseEndToEndTest, ACoinPackPaidAtTheSheetIsCreditedOnceAndConfirmed) {
    const std::string data = dir + "/game-data";
    const Run run = Buy(data, {});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    EXPECT_NE(run.err.find("purchase sheet btnBuy"), std::string::npos) << Tail(run.err);
    EXPECT_NE(run.out.find(std::string("autoplay: purchase of ") + COIN_PACK + " credited"),
              std::string::npos)
        << run.out << Tail(run.err);
    EXPECT_NE(run.out.find("1 purchases credited"), std::string::npos) << run.out;
    const std::vector<Balance> before = LobbyBalances(run.out);
    ASSERT_EQ(before.size(), 1u) << run.out;
    // The bot printed this balance before buying, so the pack's coins are the one difference
    // allowed.
    Balance expected = before[0];
    expected.coin += PackValue(COIN_PACK);
    ExpectSame(ServerBalance(data), expected, "after the coin pack");
    // The credit and the store's confirmation are separate steps, so both are checked: a purchase
    // left pending would be handed out again at a later start.
    EXPECT_EQ(StorePending(data), 0u) << "a credited purchase stays unconfirmed at the store";
}

TEST_F(PurchaseEndToEndTest, CancellingTheSheetChangesNothing) {
    const std::string data = dir + "/game-data";
    const Run run = Buy(data, {"--autoplay-buy-cancel"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    EXPECT_NE(run.err.find("purchase sheet btnCancel"), std::string::npos) << Tail(run.err);
    EXPECT_NE(run.out.find(std::string("autoplay: purchase of ") + COIN_PACK + " failed"),
              std::string::npos)
        << run.out;
    const std::vector<Balance> before = LobbyBalances(run.out);
    ASSERT_EQ(before.size(), 1u) << run.out;
    // The account must match what was printed before the sheet opened, to the last coin, ticket
    // and key.
    ExpectSame(ServerBalance(data), before[0], "after a cancelled purchase");
    EXPECT_EQ(StorePending(data), 0u);
}

TEST_F(PurchaseEndToEndTest, APaidPurchaseTheServerNeverHeardOfIsCreditedOnceAtTheNextStart) {
    const std::string data = dir + "/game-data";
    // Paid at the store, its report lost: nothing credited, the purchase kept on disk.
    const Run lost = Buy(data, {"--purchase-report-fail", "1"});
    ASSERT_EQ(lost.code, 0) << Tail(lost.out) << "\n" << Tail(lost.err);
    EXPECT_NE(lost.out.find(std::string("autoplay: purchase of ") + COIN_PACK + " not credited"),
              std::string::npos)
        << lost.out << Tail(lost.err);
    const std::vector<Balance> before = LobbyBalances(lost.out);
    ASSERT_EQ(before.size(), 1u) << lost.out;
    // Without a report the server cannot know of the payment, so its account is unchanged although
    // the store has been paid.
    ExpectSame(ServerBalance(data), before[0], "with the purchase report lost");
    ASSERT_EQ(StorePending(data), 1u) << "the paid purchase was not kept";

    // The next start hands it to the shop at the lobby: credited and confirmed.
    const Run next = Game(data, {"--seed", "6", "--autoplay-stop-in-lobby", "--run-for", "600"});
    ASSERT_EQ(next.code, 0) << Tail(next.out) << "\n" << Tail(next.err);
    EXPECT_EQ(Count(next.out, std::string("autoplay: credited ") + COIN_PACK), 1) << next.out;
    EXPECT_EQ(StorePending(data), 0u) << "the credited purchase is still unconfirmed";
    const std::vector<Balance> after = LobbyBalances(next.out);
    ASSERT_EQ(after.size(), 1u) << next.out;
    // The bot prints this line when it stops in the lobby. Matching the server shows that the
    // game's own count took in the late credit.
    ExpectSame(ServerBalance(data), after[0], "after the pending purchase was delivered");
    // A lower bound, because this start may have paid something else before the lobby line. That
    // the pack was credited once is checked by the count above.
    EXPECT_GE(after[0].coin, before[0].coin + PackValue(COIN_PACK));

    // And never again.
    const Run third = Game(data, {"--seed", "7", "--autoplay-stop-in-lobby", "--run-for", "600"});
    ASSERT_EQ(third.code, 0) << Tail(third.out) << "\n" << Tail(third.err);
    // The confirmed purchase has left the store's pending file, so a further start finds nothing
    // to credit.
    EXPECT_EQ(Count(third.out, "autoplay: credited"), 0) << third.out;
}

TEST_F(PurchaseEndToEndTest, AKeyPackPaidWithCoinsInTheShopIsChargedAndCredited) {
    const std::string data = dir + "/game-data";
    const Run run =
        Game(data, {"--seed", "5", "--autoplay-buy", "quill.key.5", "--run-for", "600"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    EXPECT_NE(run.err.find("shop element quill.key.5 btnBuy"), std::string::npos) << Tail(run.err);
    const std::vector<Balance> lines = LobbyBalances(run.out);
    // One line from before the purchase and one from when the bot stopped.
    ASSERT_EQ(lines.size(), 2u) << run.out;
    json content =
        json::parse(ReadText(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"));
    long price = 0, keys = 0;
    for (const json& p : content["shop"])
        if (p["productId"] == "quill.key.5") {
            price = p["price"].get<long>();
            keys = p["value"].get<long>();
        }
    // A price of 0 would mean the pack was not found in the content, or costs nothing; either way
    // the charge would go untested.
    ASSERT_GT(price, 0);
    ASSERT_GE(lines[0].coin, price) << "the account cannot afford the pack";
    Balance expected = lines[0];
    expected.coin -= price;
    expected.key += keys;
    // The first comparison covers the game's own count, the next one the server's. Either could be
    // wrong while the other is right.
    ExpectSame(lines[1], expected, "as the game shows it");
    ExpectSame(ServerBalance(data), expected, "after the key pack");
}

TEST_F(PurchaseEndToEndTest, TheSuperSpinIsBoughtThroughTheSheetAndConfirmedOnceCredited) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "5", "--autoplay-super-spin", "--autoplay-stop-in-lobby",
                                "--run-for", "600"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    EXPECT_NE(run.err.find("btnSpinSuper"), std::string::npos) << Tail(run.err);
    EXPECT_NE(run.err.find("purchase sheet btnBuy"), std::string::npos) << Tail(run.err);
    // Confirmed at the store only once the server had credited the spin.
    EXPECT_EQ(StorePending(data), 0u) << "the super spin was never confirmed";
    // The purchase must be recorded exactly once in each of the two event files.
    EXPECT_EQ(Count(ReadText(data + "/platform/analytics.jsonl"), "IAP_superwheel"), 1);
    EXPECT_EQ(Count(ReadText(data + "/platform/attribution.jsonl"), "af_purchase"), 1);
    const std::vector<Balance> after = LobbyBalances(run.out);
    ASSERT_EQ(after.size(), 1u) << run.out;
    // The prize of the spin is not predicted. It is enough that the game and the server end with
    // the same balance.
    ExpectSame(ServerBalance(data), after[0], "after the super spin");
}

// Cards dearer than a fresh account's tickets and ticket packs for coins out of
// reach: the road bot must buy tickets from the store to play.
class RoadShortOfTicketsTest : public RoadEndToEndTest {
  protected:
    std::string ContentFile() override {
        json content = json::parse(ReadText(RoadEndToEndTest::ContentFile()));
        // The higher price is put on every room, so the bot cannot avoid it by choosing a cheaper
        // one.
        for (json& room : content["rooms"]) room["cardPrice"] = 150;
        // Just the ticket packs paid with coins are priced out of reach. Those sold through the
        // store keep their price and are the way left open.
        for (json& p : content["shop"])
            if (p["type"] == "Ticket" && p["paymentMethod"] == "Coin") p["price"] = 1000000;
        const std::string path = dir + "/content.json";
        std::ofstream(path) << content.dump();
        return path;
    }
};

TEST_F(RoadShortOfTicketsTest, TheRoadBotBuysATicketPackAtTheSheetAndPlaysOn) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "9", "--autoplay-rounds", "1", "--run-for", "3000"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    EXPECT_NE(run.err.find("out of tickets, buys com.lumenfold.bingo.iap.ticket1"),
              std::string::npos)
        << Tail(run.err);
    EXPECT_NE(run.err.find("purchase sheet btnBuy"), std::string::npos);
    EXPECT_NE(run.out.find("after 1 rounds, 1 purchases credited"), std::string::npos) << run.out;
    const std::vector<RoomEntry> entries = RoomEntries(run.out);
    ASSERT_EQ(entries.size(), 1u) << run.out;
    // One card costs 150, so the bought tickets had to be on the account before the room was
    // entered.
    EXPECT_GE(entries[0].balance.ticket, 150) << "played without the tickets";
    EXPECT_EQ(StorePending(data), 0u);
}

// The tournament room open from the first level, so a fresh guest's road
// goes through the tournament lobby.
class TournamentRoadTest : public RoadEndToEndTest {
  protected:
    std::string ContentFile() override {
        json content = json::parse(ReadText(RoadEndToEndTest::ContentFile()));
        for (json& room : content["tournamentRooms"]) room["openLevel"] = 1;
        const std::string path = dir + "/content.json";
        std::ofstream(path) << content.dump();
        return path;
    }
    json Post(const std::string& path, const OrderedJson& body) {
        api::ApiRequest r{path, body};
        const std::string params = r.Params();
        json answer = json::parse(Http(url + path, &params), nullptr, false);
        // The value-returning helper cannot use ASSERT, which needs a void function, so a broken
        // answer is recorded and returned as a discarded value.
        EXPECT_FALSE(answer.is_discarded()) << path;
        return answer;
    }
};

TEST_F(TournamentRoadTest, FourTournamentRoundsScoreAsTheServerSaysAndTheEndKeepsTheRanking) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "9", "--autoplay-rounds", "5", "--run-for", "20000"});
    ASSERT_EQ(run.code, 0) << "the game did not finish:\n"
                           << Tail(run.out) << "\n"
                           << Tail(run.err);

    static const std::regex line(R"(autoplay: tournament (\d+) round (\d+): score (\d+))");
    std::vector<int> scores;
    int tournamentId = 0;
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), line);
         it != std::sregex_iterator(); ++it) {
        tournamentId = std::stoi((*it)[1]);
        // Round numbers must come as 1, 2, 3, 4, each one more than the scores read so far, so a
        // skipped or repeated round shows here.
        EXPECT_EQ(std::stoi((*it)[2]), static_cast<int>(scores.size()) + 1) << run.out;
        scores.push_back(std::stoi((*it)[3]));
    }
    ASSERT_EQ(scores.size(), 4u) << run.out << Tail(run.err);
    // The guest was asked once for a name, on entering the tournament lobby.
    EXPECT_EQ(Count(run.out, "autoplay: asked for a name, answered Wren Autoplay"), 1) << run.out;
    EXPECT_NE(run.out.find("left with 4 rounds"), std::string::npos) << run.out;
    // If the ranking line is missing, find returns npos, the largest value, and the comparison
    // fails as it should.
    EXPECT_LT(run.out.find("tournament " + std::to_string(tournamentId) + " ranking opened"),
              run.out.find("left with 4 rounds"))
        << run.out;
    EXPECT_EQ(Rounds(run.out).size(), 5u) << "four tournament rounds and one classic\n" << run.out;

    // The server ranks the player by those four rounds.
    auto ranking = [&](int id) {
        const api::ApiRequest r = api::GetWorldRank(api::RequestContext{}, id, 0);
        return Post(r.path, r.body);
    };
    json board = ranking(tournamentId);
    ASSERT_EQ(board["result"]["status"], 0) << board.dump();
    // The database is new and one guest has played, so exactly one player can be ranked.
    ASSERT_EQ(board["leaderboard"]["rankUsers"].size(), 1u) << board.dump();
    const json& me = board["leaderboard"]["rankUsers"][0];
    std::vector<int> held;
    for (const json& r : me["bestRecord"]) held.push_back(r["score"].get<int>());
    std::vector<int> played = scores;
    // The record's order is not part of the check, so both lists are sorted before they are
    // compared.
    std::sort(played.begin(), played.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, played) << board.dump();
    int total = 0;
    for (int s : scores) total += s;
    EXPECT_EQ(me["bestScore"].get<int>(), total);
    EXPECT_EQ(me["rank"].get<int>(), 1);
    EXPECT_EQ(me["name"], "Wren Autoplay") << "the typed name is the ranking's";

    // Ended on request: the next tournament runs with nobody ranked, the
    // previous one's ranking stays.
    json ended = Post("/Dev/endTournament", OrderedJson::object());
    ASSERT_EQ(ended["result"]["status"], 0) << ended.dump();
    EXPECT_EQ(ended["endedTournamentId"], tournamentId);
    EXPECT_EQ(ended["tournamentId"], tournamentId + 1);
    EXPECT_EQ(ranking(tournamentId + 1)["leaderboard"]["rankMax"], 0);
    // Asks for the ended tournament by its old id, to show that ending it did not clear its
    // scores.
    EXPECT_EQ(ranking(tournamentId)["leaderboard"]["rankUsers"][0]["bestScore"], total);

    // Back in the tournament lobby the first place's reward is offered once
    // and collected; the server credits it once.
    const Balance before = ServerBalance(data);
    const Run next = Game(data, {"--seed", "10", "--autoplay-rounds", "1", "--run-for", "20000"});
    ASSERT_EQ(next.code, 0) << Tail(next.out) << "\n" << Tail(next.err);
    static const std::regex offered(
        R"(autoplay: tournament reward offered: rank 1, coins (\d+), tickets (\d+))");
    std::smatch m;
    // m points into next.out, which has to stay alive and unchanged until the amounts are read
    // from it below.
    ASSERT_TRUE(std::regex_search(next.out, m, offered)) << next.out;
    EXPECT_EQ(Count(next.out, "tournament reward offered"), 1) << next.out;
    EXPECT_EQ(Count(next.out, "asked for a name"), 0) << "asked once only\n" << next.out;
    const long coins = std::stol(m[1]);
    ASSERT_GT(coins, 0);
    // A round is played besides; its coins come on top.
    static const std::regex earned(R"(earned exp \d+ coin (\d+))");
    long roundCoins = 0;
    for (auto it = std::sregex_iterator(next.out.begin(), next.out.end(), earned);
         it != std::sregex_iterator(); ++it)
        roundCoins += std::stol((*it)[1]);
    // The match is exact: a reward credited twice would be off by coins, and other coin changes in
    // this run, such as paying for auto-daub, would show here too.
    EXPECT_EQ(ServerBalance(data).coin - before.coin, coins + roundCoins) << next.out;
}

TEST_F(TournamentRoadTest, TheFifthRoundWaitsForAnExtraRoundBoughtThroughTheStoresSheet) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "9", "--autoplay-rounds", "6", "--autoplay-extra-rounds",
                                "1", "--run-for", "20000"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    static const std::regex line(R"(autoplay: tournament (\d+) round (\d+): score (\d+))");
    std::vector<std::size_t> at;
    std::vector<int> scores;
    int tournamentId = 0;
    for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), line);
         it != std::sregex_iterator(); ++it) {
        tournamentId = std::stoi((*it)[1]);
        // The bought round takes the place of the fourth in the record.
        EXPECT_EQ(std::stoi((*it)[2]), std::min<int>(at.size() + 1, 4)) << run.out;
        // position() counts from the start of run.out, just as find does, so these values can be
        // compared with the ones found below.
        at.push_back(it->position());
        scores.push_back(std::stoi((*it)[3]));
    }
    ASSERT_EQ(at.size(), 5u) << run.out;
    // Refused at four: the bot buys, the sheet is confirmed, the server credits
    // the round, and only then is the fifth played.
    const std::size_t buys = run.out.find("buys an extra round after 4");
    const std::size_t credited = run.out.find("extra round credited");
    ASSERT_NE(buys, std::string::npos) << run.out;
    ASSERT_NE(credited, std::string::npos) << run.out;
    EXPECT_LT(at[3], buys);
    EXPECT_LT(buys, credited);
    // The order has to be fourth score, purchase, credit, fifth score. at[3] and at[4] are the
    // fourth and fifth scores.
    EXPECT_LT(credited, at[4]);
    EXPECT_NE(run.err.find("purchase sheet btnBuy"), std::string::npos) << Tail(run.err);
    EXPECT_NE(run.out.find("left with 4 rounds"), std::string::npos) << run.out;
    EXPECT_EQ(Count(run.out, "buys an extra round"), 1) << run.out;

    const api::ApiRequest r = api::GetWorldRank(api::RequestContext{}, tournamentId, 0);
    json board = Post(r.path, r.body);
    ASSERT_EQ(board["leaderboard"]["rankUsers"].size(), 1u) << board.dump();
    // The best four of the five rounds count.
    std::sort(scores.rbegin(), scores.rend());
    const int best = scores[0] + scores[1] + scores[2] + scores[3];
    EXPECT_EQ(board["leaderboard"]["rankUsers"][0]["bestRecord"].size(), 4u) << board.dump();
    EXPECT_EQ(board["leaderboard"]["rankUsers"][0]["bestScore"].get<int>(), best) << board.dump();
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// Uses the plain fixture, whose server reads its content from the source tree, so the pictures
// beside that content are the ones it hands out.
TEST_F(RoadEndToEndTest, AFreshInstallFetchesThePromotionPicturesFromItsServer) {
    const std::string data = dir + "/promo-game";
    const Run run = Game(data, {"--seed", "3", "--autoplay-stop-in-lobby", "--run-for", "600"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    const std::string art = std::string(QUILL_SOURCE_DIR) + "/assets/art/promo/";
    // The two running promotions; the ended one is never asked for.
    for (const char* name : {"winter-bundle.svg", "winter-icon.svg", "winter-banner.svg",
                             "combo-offer.svg", "combo-icon.svg", "combo-banner.svg"}) {
        SCOPED_TRACE(name);
        const std::string cached = ReadText(data + "/picture_cache/" + name);
        // Checked on its own because two empty texts would compare as equal.
        EXPECT_FALSE(cached.empty()) << Tail(run.err);
        EXPECT_EQ(cached, ReadText(art + name));
    }
    EXPECT_FALSE(fs::exists(data + "/picture_cache/autumn-icon.svg"));
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// New accounts own no power items (the first full meter offers the mini
// shop), and the promotions run for years to come.
class ShopRoadTest : public RoadEndToEndTest {
  protected:
    std::string ContentFile() override {
        json content = json::parse(ReadText(RoadEndToEndTest::ContentFile()));
        // With none of these items owned, an item the test later finds can only have been bought
        // or paid during the run.
        for (const char* item : {"itemCoin", "itemChest", "itemSingleDaub", "itemDoubleDaub",
                                 "itemBomb", "itemInstantBingo"})
            content["newAccount"][item] = 0;
        // Promotions that end at or before the limit are left alone, so those already over stay
        // over and just the later ones are prolonged.
        for (json& promotion : content["promotions"])
            if (promotion["endTime"].get<long long>() > 1764547200)
                promotion["endTime"] = 4102444800LL;  // 2100-01-01
        // The server hands out the promotion pictures from beside its content.
        std::error_code ignored;
        // Copies the layout of the source assets, with content and art side by side, since the
        // server looks for the pictures relative to its content file.
        fs::create_directories(dir + "/content", ignored);
        fs::create_directories(dir + "/art", ignored);
        // ContentFile is called a second time by the mini shop test. skip_existing lets that call
        // pass over the pictures already copied.
        fs::copy(std::string(QUILL_SOURCE_DIR) + "/assets/art/promo", dir + "/art/promo",
                 fs::copy_options::recursive | fs::copy_options::skip_existing, ignored);
        const std::string path = dir + "/content/game.json";
        std::ofstream(path) << content.dump();
        return path;
    }
};

TEST_F(ShopRoadTest, TheMiniShopSellsItsCoinItemsAndTheBoughtItemIsOfferedAtOnce) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "5", "--autoplay-rounds", "1", "--autoplay-mini-shop",
                                "quill.power.bomb", "--run-for", "3000"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);

    // It lists the power items sold for coins, as the server's shop holds them.
    json content = json::parse(ReadText(ContentFile()));
    std::string sold;
    long bombPrice = 0;
    for (const json& p : content["shop"]) {
        if (p["type"] != "Power" || p["paymentMethod"] != "Coin") continue;
        // Joins the product ids with commas in the content's order, which is also the order the
        // game has to list them in.
        sold += (sold.empty() ? "" : ",") + p["productId"].get<std::string>();
        if (p["productId"] == "quill.power.bomb") bombPrice = p["price"].get<long>();
    }
    ASSERT_GT(bombPrice, 0);
    // The line end is part of the search, so an extra item after the expected ones fails the
    // check.
    EXPECT_NE(run.out.find("autoplay: mini shop lists " + sold + "\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("autoplay: mini shop hidden by a press elsewhere"), std::string::npos)
        << run.out;

    // The bought bomb is on offer at once, with the panel put away.
    static const std::regex bought(
        R"(autoplay: mini shop bought quill\.power\.bomb: (\d+) coins, the meter offers (\w+), panel (\w+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.out, m, bought)) << run.out << Tail(run.err);
    EXPECT_EQ(m[2], "Bomb");
    EXPECT_EQ(m[3], "hidden");

    // The server charged the bomb once on top of what the round reported, and
    // holds the bomb unless the round spent it.
    const std::vector<RoomEntry> entries = RoomEntries(run.out);
    const std::vector<RoundLine> rounds = Rounds(run.out);
    ASSERT_EQ(entries.size(), 1u) << run.out;
    ASSERT_EQ(rounds.size(), 1u) << run.out << Tail(run.err);
    const RoundLine& r = rounds[0];
    // The purchase happens during the round, before anything is earned. With 500 coins at entry, a
    // bomb at 40 and 2 auto-daubs at 10, the game must show 440.
    EXPECT_EQ(std::stol(m[1]),
              entries[0].balance.coin - bombPrice - r.autoDaub * RoomPrices().at(r.room).autoDaub)
        << "the coins the game showed after the purchase";
    Balance expected = Apply(entries[0].balance, RoomPrices().at(r.room), r.cards, r.autoDaub,
                             r.earnCoin, r.earnTicket, r.earnKey, r.usedTicket, r.usedKey);
    // Apply knows about rounds but not about purchases, so the bomb's price is taken off
    // separately.
    expected.coin -= bombPrice;
    ExpectSame(ServerBalance(data), expected, "after the mini shop's bomb");
    static const std::regex spent(R"(round 1: [^\n]* bomb (\d+) instant)");
    std::smatch s;
    ASSERT_TRUE(std::regex_search(run.out, s, spent)) << run.out;
    const json user = ServerLogin(data)["user"];
    // The account began with no bombs and bought one: either it is still held, 1 + 0, or the round
    // spent it, 0 + 1. A sum of 2 would be a double credit, 0 a lost item.
    EXPECT_EQ(user["itemBomb"].get<long>() + std::stol(s[1]), 1) << user.dump();
    EXPECT_EQ(user["itemInstantBingo"].get<long>(), 0) << user.dump();
}

TEST_F(ShopRoadTest, TheShopShowsTheBannerOfTheServersRunningBundle) {
    const std::string data = dir + "/game-data";
    const Run run =
        Game(data, {"--seed", "5", "--autoplay-buy", "quill.key.5", "--run-for", "600"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    // The banner depends on a promotion that is still running, which is why this fixture moves the
    // end dates.
    EXPECT_NE(run.out.find("autoplay: shop banner shown"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace quill

namespace quill {
namespace {

// A fresh account a few tickets from empty, with bonuses that pay no tickets
// and one-ticket cards: card selection offers its video, once a run.
class RoadVideoTest : public RoadEndToEndTest {
  protected:
    std::string ContentFile() override {
        json content = json::parse(ReadText(RoadEndToEndTest::ContentFile()));
        content["newAccount"]["ticket"] = 2;
        content["config"]["dailyBonusDefault"] = 0;
        for (json& room : content["rooms"]) room["cardPrice"] = 1;
        // Every prize of the wheel and the calendar pays coins instead of tickets.
        std::function<void(json&)> noTickets = [&](json& j) {
            // Looks at the value's own type first and then goes through its members, so prizes are
            // found at any depth. The amounts stay; just what is paid changes. The lambda is kept
            // in a std::function because it has to call itself.
            if (j.is_object() && j.contains("type") && j["type"] == "Ticket") j["type"] = "Coin";
            if (j.is_structured())
                for (json& child : j) noTickets(child);
        };
        noTickets(content["wheel"]);
        noTickets(content["calendar"]);
        const std::string path = dir + "/content.json";
        std::ofstream(path) << content.dump();
        return path;
    }
};

TEST_F(RoadVideoTest, ShortOfTicketsTheRoadBotWatchesTheOfferedVideoAndTheServerCreditsItOnce) {
    const std::string data = dir + "/game-data";
    const Run run = Game(data, {"--seed", "4", "--autoplay-rounds", "1", "--run-for", "3000"});
    ASSERT_EQ(run.code, 0) << Tail(run.out) << "\n" << Tail(run.err);
    EXPECT_NE(run.err.find("AdsPopup btnPlay"), std::string::npos) << Tail(run.err);
    EXPECT_EQ(Count(run.out, "video watched at card selection, credited"), 1) << run.out;
    EXPECT_NE(run.out.find("after 1 rounds, 0 purchases credited, 1 videos credited"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Count(ReadText(data + "/platform/analytics.jsonl"), "RVComplete"), 1);

    // The room was entered with the two tickets; the video's three came on
    // top, once, before the cards were paid.
    const std::vector<RoomEntry> entries = RoomEntries(run.out);
    ASSERT_EQ(entries.size(), 1u) << run.out;
    // Still the 2 tickets of the new account, which shows that the bonuses on the way paid none.
    EXPECT_EQ(entries[0].balance.ticket, 2);
    const std::vector<RoundLine> rounds = Rounds(run.out);
    ASSERT_EQ(rounds.size(), 1u) << run.out;
    const RoundLine& r = rounds[0];
    // 2 tickets and the video's 3 make 5, and at one ticket a card that buys 5 cards at most.
    EXPECT_LE(r.cards, 5);
    Balance watched = entries[0].balance;
    watched.ticket += 3;  // the content's videoAdsTicketCount
    // The card price is given as 1 because RoomPrices reads the unchanged content, where this
    // fixture's price is not found. A second credit for the video would leave the server 3 tickets
    // above this.
    const Balance expected =
        Apply(watched, {1, RoomPrices().at(r.room).autoDaub}, r.cards, r.autoDaub, r.earnCoin,
              r.earnTicket, r.earnKey, r.usedTicket, r.usedKey);
    ExpectSame(ServerBalance(data), expected, "after the video and the round");
}

}  // namespace
}  // namespace quill
