// The program itself: its command line, and a clean stop on SIGTERM that
// answers the requests in flight and leaves a database that opens again.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/wire/Requests.h"
#include "server/app/ServerOptions.h"
#include "server/store/Storage.h"
#include "tests/TestFolder.h"
#include "tests/server/ProgramKit.h"

namespace quill::server {
namespace {

// Checks the command-line parser in process, then runs the built program as a separate process and
// judges it by exit code, output, log and database. The short runs go through a shell, while the
// two server runs use fork and exec so that the test holds the process id for SIGTERM. Those two
// wait for /healthz before sending requests, and wait for the child to end before reading what it
// left behind. In the shutdown test, client threads share a counter of answered logins and a stop
// flag with the main thread.
TEST(ServerOptionsTest, ParsesTheCommandLine) {
    auto o =
        ServerOptions::Parse({"--listen", "127.0.0.1:9000", "--db", "sqlite:/tmp/x.db", "--dev",
                              "--secrets", "/tmp/s.json", "--tls-cert", "c", "--tls-key", "k"});
    ASSERT_TRUE(o.ok()) << o.status().message();
    EXPECT_EQ(o->listenHost, "127.0.0.1");
    EXPECT_EQ(o->listenPort, 9000);
    EXPECT_EQ(o->db, "sqlite:/tmp/x.db");
    EXPECT_TRUE(o->dev);
    EXPECT_EQ(o->tlsKey, "k");

    auto defaults = ServerOptions::Parse({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults->listenHost, "127.0.0.1") << "loopback unless told otherwise";
    EXPECT_FALSE(defaults->dev) << "development tokens only when asked for";
    EXPECT_FALSE(defaults->sqliteSyncNormal) << "answered writes are on disk unless told otherwise";
    EXPECT_FALSE(defaults->sqliteCommitEach);
    // Both settings are off by default, so each needs its own value to turn it on.
    auto fast = ServerOptions::Parse({"--sqlite-sync", "normal", "--sqlite-commit", "each"});
    ASSERT_TRUE(fast.ok()) << fast.status().message();
    EXPECT_TRUE(fast->sqliteSyncNormal);
    EXPECT_TRUE(fast->sqliteCommitEach);

    auto check = ServerOptions::Parse({"check-content", "/tmp/c.json"});
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check->checkContent, "/tmp/c.json");
    EXPECT_FALSE(check->checkBalance);
    auto balance = ServerOptions::Parse({"check-content", "/tmp/c.json", "--balance"});
    ASSERT_TRUE(balance.ok());
    EXPECT_TRUE(balance->checkBalance);

    auto secrets = ServerOptions::Parse({"make-dev-secrets", "/tmp/f.json"});
    ASSERT_TRUE(secrets.ok());
    EXPECT_EQ(secrets->makeDevSecrets, "/tmp/f.json");

    // The bad lines cover a listen address without a host, a port above 65535, missing values,
    // zero threads, unknown setting values, an unknown option and a stray option after
    // check-content.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--listen", "9000"},
                                         {"--listen", "host:99999"},
                                         {"--db"},
                                         {"--threads", "0"},
                                         {"--sqlite-sync", "off"},
                                         {"--sqlite-commit", "never"},
                                         {"--frobnicate"},
                                         {"make-dev-secrets"},
                                         {"check-content", "/tmp/c.json", "--fast"}})
        EXPECT_FALSE(ServerOptions::Parse(bad).ok()) << bad[0];
}

TEST(ServerProgramTest, HelpDescribesTheOptions) {
    std::string cmd = Program() + " --help";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // pclose returns the wait status, which is 0 only if the command exited normally with code 0.
    EXPECT_EQ(pclose(p), 0);
    for (const char* option : {"--listen", "--db", "--content", "--tls-cert", "--tls-key",
                               "--secrets", "--dev", "make-dev-secrets"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

TEST(ServerProgramTest, CheckContentTellsGoodFromBroken) {
    std::string good = Program() + " check-content " +
                       QUILL_SOURCE_DIR "/assets/content/game.json >/dev/null 2>&1";
    EXPECT_EQ(std::system(good.c_str()), 0);
    // The file is written in a block of its own, so the stream is closed and its text flushed
    // before the program reads it.
    std::string broken = (quilltest::TestFolder("quill-content-test") / "broken.json").string();
    { std::ofstream(broken) << "{\"config\": 1}"; }
    std::string bad = Program() + " check-content " + broken + " >/dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST(ServerProgramTest, CheckContentWithBalanceFailsOnItsWarnings) {
    // Two rooms, so the rounds stay few: as shipped they pay back several
    // tickets per ticket; one ticket a place and no chest tickets do not.
    std::ifstream in(QUILL_SOURCE_DIR "/assets/content/game.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    // Replaces the room list with its first two entries; the rest of the shipped content stays as
    // it is.
    doc["rooms"] = nlohmann::json::array({doc["rooms"][0], doc["rooms"][1]});
    const auto dir = quilltest::TestFolder("quill-balance-test");
    // Written before the rooms are changed below, so this file keeps the shipped payouts and is
    // the one that must draw warnings.
    const std::string pump = (dir / "pump.json").string();
    { std::ofstream(pump) << doc.dump(); }
    // Lowers the payouts in the same document, which is then saved a second time as the file that
    // should pass.
    for (auto& room : doc["rooms"]) {
        room["bingoTicket"] = 1;
        room["chestTicket"] = 0;
    }
    const std::string sound = (dir / "sound.json").string();
    { std::ofstream(sound) << doc.dump(); }
    struct Case {
        std::string file;
        int code;
    };
    // The exact code 1 matters: a shell that cannot find the program ends with 127, which a plain
    // non-zero check would accept as a warning.
    for (const Case& c : {Case{pump, 1}, Case{sound, 0}}) {
        std::string cmd = Program() + " check-content " + c.file + " --balance >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.file;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << c.file;
    }
}

TEST(ServerProgramTest, StopsCleanlyOnSigtermWithRequestsInFlight) {
    if (!std::filesystem::exists(Program())) GTEST_SKIP() << "program not built";
    std::string dir = quilltest::TestFolder("quill-program-test").string();
    // The port is chosen before the start, because the parent has no other way to learn which one
    // the child got.
    int port = quilltest::FreePort();
    std::string listen = "127.0.0.1:" + std::to_string(port);
    std::string db = "sqlite:" + dir + "/db.sqlite";
    std::string content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only, so the test process keeps its own environment.
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        // Logins as fast as four clients go: no sign-up limit in the way.
        execl(Program().c_str(), "quillmoor-server", "--listen", listen.c_str(), "--db", db.c_str(),
              "--content", content.c_str(), "--quiet", "--rate-limit", "off",
              static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the exit handlers and buffered output copied
        // from the test process, and 127 tells the parent that the program did not start.
        _exit(127);
    }
    bool up = false;
    // Up to 200 probes with 10 ms pauses allow about two seconds for the start.
    for (int i = 0; i < 200 && !up; ++i) {
        httplib::Client probe("127.0.0.1", port);
        up = static_cast<bool>(probe.Get("/healthz"));
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up);

    // Logins keep coming while the stop arrives; every one that got an OK
    // answer must be in the database afterwards.
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied, because the loop variable changes while the threads run;
        // the counters are shared by reference.
        clients.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            for (int i = 0; !stop; ++i) {
                api::RequestContext ctx;
                // Each login uses a new device, such as sig2n17 for thread 2 and its login 17, so
                // each one that succeeds adds an account and the totals can be compared.
                ctx.deviceId = "sig" + std::to_string(t) + "n" + std::to_string(i);
                ctx.appVersion = "1.0.0";
                auto res = c.Post("/User/login", FormOf(api::Login(ctx, LoginProvider::Guest, "")),
                                  "application/x-www-form-urlencoded");
                // No response means that the server has closed or stopped listening, so this
                // client is done.
                if (!res) break;
                // Both the HTTP code and the status in the body must say OK, so a refused login is
                // not counted as answered.
                if (res->status == 200 && res->body.find("\"status\":0") != std::string::npos)
                    ++answered;
            }
        });
    }
    // Gives the clients time to get going, so the signal lands among running requests.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    // Blocks until the program has ended, which also keeps the database from being opened while
    // the server still writes to it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Set only after the program has ended, so the clients keep sending through the whole
    // shutdown.
    stop = true;
    for (auto& c : clients) c.join();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal, not by its own stop";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(answered.load(), 0);

    // Opens the database that the stopped server left, so this also proves that it can still be
    // opened.
    auto storage = OpenStorage(db, "", 1);
    ASSERT_TRUE(storage.ok()) << storage.status().message();
    int64_t accounts = 0;
    ASSERT_TRUE((*storage)
                    ->Run([&](StoreTx& tx) -> Status {
                        // Counts ids upwards from 1 and stops at the first one without an account,
                        // so it relies on ids being given out without gaps.
                        for (int64_t id = 1;; ++id) {
                            auto a = tx.LoadAccount(id);
                            if (!a.ok()) return a.status();
                            if (!a->has_value()) break;
                            ++accounts;
                        }
                        return Status::Ok();
                    })
                    .ok());
    // More accounts than answers is fine: a login may be stored while its answer is lost in the
    // shutdown. Fewer would mean that a confirmed login was not kept.
    EXPECT_GE(accounts, answered.load()) << "an answered login was lost";
    storage->reset();
}

TEST(ServerProgramTest, LogsOneLinePerRequestAndNeverTheToken) {
    if (!std::filesystem::exists(Program())) GTEST_SKIP() << "program not built";
    std::string dir = quilltest::TestFolder("quill-log-test").string();
    int port = quilltest::FreePort();
    std::string listen = "127.0.0.1:" + std::to_string(port);
    std::string db = "sqlite:" + dir + "/db.sqlite";
    std::string content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
    std::string logPath = dir + "/server.log";

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Redirects stderr before exec, and the new program inherits it, so its log lines land in
        // the file.
        FILE* log = std::freopen(logPath.c_str(), "w", stderr);
        (void)log;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        // Unlike the run above, --quiet is left out, as this test needs the request lines.
        execl(Program().c_str(), "quillmoor-server", "--listen", listen.c_str(), "--db", db.c_str(),
              "--content", content.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    httplib::Client c("127.0.0.1", port);
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {
        up = static_cast<bool>(c.Get("/healthz"));
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up);
    api::RequestContext ctx;
    ctx.deviceId = "logdevice";
    ctx.appVersion = "1.0.0";
    auto login = c.Post("/User/login", FormOf(api::Login(ctx, LoginProvider::Guest, "")),
                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    auto doc = nlohmann::json::parse(login->body);
    // Taken from the raw answer, so that the log can be searched for the very text the client
    // received.
    std::string token = doc["sessionToken"].get<std::string>();
    ctx.userId = doc["user"]["userId"].get<std::string>();
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    // The same request is sent with the token and then without it, so the log must show one line
    // with a user and one without.
    ASSERT_TRUE(c.Post("/Game/startGame", auth, FormOf(api::StartGame(ctx, 10010, 1, 0)),
                       "application/x-www-form-urlencoded"));
    ASSERT_TRUE(c.Post("/Game/startGame", FormOf(api::StartGame(ctx, 10010, 1, 0)),
                       "application/x-www-form-urlencoded"));
    kill(child, SIGTERM);
    int status = 0;
    // Waits for the program to end, so the log is complete before it is read.
    waitpid(child, &status, 0);

    std::ifstream in(logPath);
    std::string line, all;
    int requestLines = 0;
    while (std::getline(in, line)) {
        all += line + "\n";
        // Only POST lines count, which leaves out the /healthz probes, whose number depends on how
        // long the start took.
        if (line.find(" POST ") != std::string::npos) ++requestLines;
    }
    // One login and two startGame requests make three lines; the refused one is logged too.
    EXPECT_EQ(requestLines, 3) << all;
    EXPECT_NE(all.find("POST /User/login user=" + ctx.userId + " status=0 http=200 ms="),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("POST /Game/startGame user=" + ctx.userId + " status=0"), std::string::npos)
        << all;
    // Without a session the line has a dash in place of the user, and status 3 instead of 0.
    EXPECT_NE(all.find("POST /Game/startGame user=- status=3"), std::string::npos) << all;
    EXPECT_EQ(all.find(token), std::string::npos) << "the session token reached the log";
    // The first 16 characters are searched for as well, so a token cut short in the log would also
    // be caught.
    EXPECT_EQ(all.find(token.substr(0, 16)), std::string::npos);
}

}  // namespace
}  // namespace quill::server
