// The program itself, on both back ends: a purchase with null members is
// refused in the envelope and logged, the readiness probe, OPTIONS, the body
// limit and the listen backlog.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/util/Crypto.h"
#include "common/wire/Requests.h"
#include "server/core/Status.h"
#include "tests/TestFolder.h"
#include "tests/server/ProgramKit.h"

namespace quill::server {
namespace {

using nlohmann::json;

// Starts the built server program as a child process, once on SQLite and once on PostgreSQL, and
// talks to it over HTTP as the game would. Requests are JSON, packed as base64 into a form body.
// SetUp picks the database and tries ports until the program answers its health probe, which sets
// the pid and port that the tests use. A test that reads the log stops the program first, and
// TearDown then has only the database schema left to drop.
std::string Form(const std::string& params) {
    return FormOfEncoded(Base64Encode(params));
}

class ProgramInputTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        // A skip in SetUp still runs TearDown, which copes because pid is -1 and schema is empty
        // at this point.
        if (!std::filesystem::exists(Program())) GTEST_SKIP() << "program not built";
        const char* pg = std::getenv("QUILL_TEST_PG_URL");
        if (GetParam() == "postgresql") {
            if (!pg || !*pg) GTEST_SKIP() << "QUILL_TEST_PG_URL not set";
            pgUrl = pg;
            // A random name of 16 hex digits per test keeps runs that share one database apart. It
            // is set only after the URL is known, so TearDown does not connect without one.
            schema = "t_" + HexEncode(RandomBytes(8));
            db = pgUrl;
        } else {
            db = "sqlite:" + (dir / "db.sqlite").string();
        }
        logPath = (dir / "server.log").string();
        // Another process may take the free port before the server binds it, so up to three ports
        // are tried. Start leaves pid at -1 when it fails, which keeps the loop going.
        for (int attempt = 0; attempt < 3 && pid <= 0; ++attempt) Start(quilltest::FreePort());
        ASSERT_GT(pid, 0) << "no server came up";
    }
    void TearDown() override {
        // The program has to be gone before its schema is dropped, or its open connections could
        // still be using the tables.
        Stop();
        if (!schema.empty()) {
            try {
                pqxx::connection c(pgUrl);
                pqxx::work w(c);
                w.exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
                w.commit();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "cannot drop test schema: " << e.what();
            }
        }
    }

    void Start(int tryPort) {
        std::string listen = "127.0.0.1:" + std::to_string(tryPort);
        std::string content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child's stderr becomes the log that Log reads. Mode "w" empties the file, so a
            // second attempt does not keep lines of the first.
            FILE* log = std::freopen(logPath.c_str(), "w", stderr);
            (void)log;
            setenv("XDG_DATA_HOME", dir.c_str(), 1);
            std::vector<const char*> args = {
                "quillmoor-server", "--listen",      listen.c_str(), "--db", db.c_str(),
                "--content",        content.c_str(), "--db-pool",    "2"};
            if (!schema.empty()) {
                args.push_back("--db-schema");
                args.push_back(schema.c_str());
            }
            // execv finds the end of the arguments by this null pointer.
            args.push_back(nullptr);
            execv(Program().c_str(), const_cast<char* const*>(args.data()));
            // Reached only when execv fails. _exit ends the child at once, without running the
            // exit handlers it inherited from the test program.
            _exit(127);
        }
        // A thousand rounds with a pause of 10 ms give the program at least ten seconds to come
        // up.
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            // With WNOHANG this returns the child's pid only once it has exited, and 0 while it
            // runs. It also reaps the child, so nothing is left to clean up.
            if (waitpid(child, &status, WNOHANG) == child) return;  // port taken
            httplib::Client probe("127.0.0.1", tryPort);
            auto res = probe.Get("/healthz");
            if (res && res->status == 200) {
                // Set only after a healthy answer, so a positive pid means a server that Stop has
                // to end.
                pid = child;
                port = tryPort;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The child runs but never became healthy. It is killed and reaped here because pid was
        // not set and Stop would not know of it.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        // Makes a second Stop do nothing. The test may call it before TearDown does, and by then
        // the old pid could belong to another process.
        pid = -1;
    }
    std::string Log() {
        std::ifstream in(logPath);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir = quilltest::TestFolder("quill-program-input");
    std::string pgUrl, schema, db, logPath;
    pid_t pid = -1;
    int port = 0;
};

TEST_P(ProgramInputTest, PurchaseWithNullMembersIsRefusedAndLogged) {
    httplib::Client c("127.0.0.1", port);
    api::RequestContext ctx;
    ctx.deviceId = "program-null-device";
    ctx.appVersion = "1.0.0";
    auto login = c.Post("/User/login", Form(api::Login(ctx, LoginProvider::Guest, "").body.dump()),
                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    auto doc = json::parse(login->body);
    ASSERT_EQ(doc["result"]["status"], 0) << login->body;
    ctx.userId = doc["user"]["userId"].get<std::string>();
    httplib::Headers auth{{"Authorization", "Bearer " + doc["sessionToken"].get<std::string>()}};

    const char* members[] = {"offerId", "win", "tournamentId", "isSandbox"};
    for (const char* member : members) {
        // Built anew each time, so exactly one member is null in each request.
        auto body = api::CoinPurchase(ctx, "com.lumenfold.bingo.coin.1").body;
        body[member] = nullptr;
        auto res = c.Post("/Shop/processPurchase", auth, Form(body.dump()),
                          "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << member;
        EXPECT_EQ(res->status, 200) << member << ": " << res->body;
        // Without exceptions, a body that is not JSON becomes a discarded value, which the next
        // check reports with the body's text.
        auto answer = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << res->body;
        EXPECT_EQ(answer["result"]["status"], static_cast<int>(Code::BadRequest)) << member;
        // httplib puts this header on the answer when a handler throws, so its absence shows that
        // the null was refused and not run into. The loop below looks for the JSON library's error
        // name in the other headers.
        EXPECT_FALSE(res->has_header("EXCEPTION_WHAT")) << member;
        for (const auto& [name, value] : res->headers)
            EXPECT_EQ(value.find("type_error"), std::string::npos) << name << ": " << value;
    }
    auto metrics = c.Get("/metrics");
    ASSERT_TRUE(metrics);
    // One failure for each of the four members above.
    EXPECT_NE(
        metrics->body.find("quill_request_failures_total{endpoint=\"/Shop/processPurchase\"} 4"),
        std::string::npos)
        << metrics->body;
    // Once the process has ended the log is complete, so the lines below cannot be missed by
    // reading too early.
    Stop();
    std::string log = Log();
    // Refused before the session is looked at: no account on the line.
    EXPECT_NE(log.find("POST /Shop/processPurchase user=- status=2 http=200 ms="),
              std::string::npos)
        << log;
    for (const char* member : members)
        EXPECT_NE(log.find(std::string("reason=\"member ") + member + " must not be null\""),
                  std::string::npos)
            << member << "\n"
            << log;
}

TEST_P(ProgramInputTest, ReadinessOptionsBodyLimitAndBacklog) {
    httplib::Client c("127.0.0.1", port);
    auto ready = c.Get("/readyz");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, 200);
    EXPECT_EQ(ready->body, "ready\n");

    auto options = c.Options("/Game/startGame");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->status, 405);
    EXPECT_EQ(options->get_header_value("Allow"), "POST");

    api::RequestContext ctx;
    ctx.deviceId = "program-pad-device";
    ctx.appVersion = "1.0.0";
    auto body = api::CheckUpdate(ctx).body;
    // Base64 turns 3 bytes into 4, so 46080 bytes become 61440. A run of x encodes without any
    // character that the form has to escape, so the size does not grow further.
    body["pad"] = std::string(45 * 1024, 'x');  // about 60 KiB once in base64
    std::string big = Form(body.dump());
    ASSERT_GT(big.size(), 59u * 1024);
    ASSERT_LT(big.size(), 64u * 1024);
    auto ok = c.Post("/User/checkUpdate", big, "application/x-www-form-urlencoded");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(json::parse(ok->body, nullptr, false)["result"]["status"], 0) << ok->body;
    // 54272 bytes become about 72360, which is above 64 KiB.
    body["pad"] = std::string(53 * 1024, 'x');  // about 70 KiB
    auto refused =
        c.Post("/User/checkUpdate", Form(body.dump()), "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(json::parse(refused->body, nullptr, false)["result"]["status"],
              static_cast<int>(Code::TooLarge));

    // ss shows a listening socket's backlog as its Send-Q.
    std::string command = "ss -ltnH 'sport = :" + std::to_string(port) + "' 2>/dev/null";
    FILE* ss = popen(command.c_str(), "r");
    ASSERT_NE(ss, nullptr);
    char line[512] = {};
    std::string out;
    while (fgets(line, sizeof line, ss)) out += line;
    pclose(ss);
    // No output means that ss is absent or may not look, which says nothing about the server.
    if (out.empty()) GTEST_SKIP() << "ss cannot list sockets here";
    char state[32] = {};
    unsigned recvQ = 0, sendQ = 0;
    // Only the first line is read, and its first columns are state, Recv-Q and Send-Q. "LISTEN 0
    // 1024" gives a sendQ of 1024.
    ASSERT_EQ(std::sscanf(out.c_str(), "%31s %u %u", state, &recvQ, &sendQ), 3) << out;
    // Linux caps a backlog at net.core.somaxconn, so a machine with a lower setting shows less
    // here.
    EXPECT_EQ(sendQ, 1024u) << out;
}

INSTANTIATE_TEST_SUITE_P(Backends, ProgramInputTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quill::server
