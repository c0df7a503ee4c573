// deploy/up.sh as an operator runs it: two server processes behind nginx on a
// throwaway PostgreSQL cluster. A guest plays a round over https through
// nginx, both processes answer, and deploy/down.sh takes every piece down again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/wire/Requests.h"
#include "tests/TestFolder.h"
#include "tests/server/ProgramKit.h"

namespace quill::server::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Request log lines ("… POST /User/login user=… status=0 …") in a server's log.
int PostLines(const fs::path& log) {
    std::istringstream in(ReadAll(log));
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(" POST /") != std::string::npos) ++n;
    return n;
}

bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool open = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return open;
}

bool HasNginx() {
    return fs::exists("/usr/sbin/nginx") || std::system("command -v nginx >/dev/null 2>&1") == 0;
}

class DeployTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HasNginx()) GTEST_SKIP() << "nginx not installed (scripts/install-deps.sh)";
        if (!fs::exists(std::string(QUILL_BUILD_DIR) + "/bin/quillmoor-server"))
            GTEST_SKIP() << "program not built";
        dir = quilltest::TestFolder("quill-deploy");
        pid = fork();
        if (pid == 0) {
            // A process group of its own, so a failed test can end it all.
            setpgid(0, 0);
            unsetenv("QUILL_DEPLOY_OWN_PG");
            std::string log = (dir / "up.log").string();
            freopen(log.c_str(), "w", stdout);
            dup2(fileno(stdout), 2);
            std::string script = std::string(QUILL_SOURCE_DIR) + "/deploy/up.sh";
            execl("/bin/bash", "bash", script.c_str(), "--servers", "2", "--build", QUILL_BUILD_DIR,
                  "--dir", dir.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(pid, pid);
        auto until = Clock::now() + std::chrono::seconds(25);
        while (!fs::exists(dir / "ready") && Clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                FAIL() << "up.sh ended early:\n" << ReadAll(dir / "up.log");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(fs::exists(dir / "ready")) << ReadAll(dir / "up.log");
        std::istringstream in(ReadAll(dir / "ready"));
        for (std::string line; std::getline(in, line);) {
            auto eq = line.find('=');
            if (eq != std::string::npos) ready[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    // A test that failed half way presses Ctrl-C, which every piece stops on
    // (the throwaway cluster with it); only a hung one is killed.
    void TearDown() override {
        if (pid <= 0) return;
        kill(-pid, SIGINT);
        auto until = Clock::now() + std::chrono::seconds(10);
        while (waitpid(pid, nullptr, WNOHANG) != pid) {
            if (Clock::now() > until) {
                kill(-pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // deploy/down.sh signals up.sh alone (not its process group, as Ctrl-C
    // would), so up.sh must stop every piece itself; true once it has
    // ended, within 15 s.
    bool Down() {
        std::string down = std::string(QUILL_SOURCE_DIR) + "/deploy/down.sh " + dir.string();
        if (std::system(down.c_str()) != 0) return false;
        auto until = Clock::now() + std::chrono::seconds(15);
        while (Clock::now() < until) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    nlohmann::json Post(httplib::SSLClient& c, const api::ApiRequest& r, const std::string& token) {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        auto res = c.Post(r.path, headers, FormOf(r), "application/x-www-form-urlencoded");
        if (!res) {
            ADD_FAILURE() << r.path << ": " << httplib::to_string(res.error());
            return nlohmann::json::object();
        }
        EXPECT_EQ(res->status, 200) << r.path << ": " << res->body;
        auto doc = nlohmann::json::parse(res->body, nullptr, false);
        EXPECT_FALSE(doc.is_discarded()) << r.path << ": " << res->body;
        EXPECT_EQ(doc.value("/result/status"_json_pointer, -1), 0) << r.path << ": " << res->body;
        return doc.is_discarded() ? nlohmann::json::object() : doc;
    }

    fs::path dir;
    pid_t pid = -1;
    std::map<std::string, std::string> ready;
};

TEST_F(DeployTest, GuestPlaysThroughNginxOnBothProcessesAndDownStopsAll) {
    // The certificate up.sh made is the one trusted: the TLS is really checked.
    httplib::SSLClient tls("127.0.0.1", std::stoi(ready["https"]));
    tls.set_ca_cert_path((dir / "tls/cert.pem").c_str());
    tls.enable_server_certificate_verification(true);
    tls.set_read_timeout(15, 0);

    api::RequestContext ctx;
    ctx.deviceId = "deploy-guest";
    ctx.appVersion = "1.0.0";
    ctx.platform = "Google";
    ctx.bundleId = "com.lumenfold.bingo";
    nlohmann::json login = Post(tls, api::Login(ctx, LoginProvider::Guest, ""), "");
    std::string token = login.value("sessionToken", "");
    ASSERT_FALSE(token.empty()) << login.dump();
    ctx.userId = login["user"]["userId"].get<std::string>();
    const int64_t tickets = login["user"]["ticket"].get<int64_t>();

    api::RoundReport r;
    r.themeId = 10010;
    r.cardCount = 2;
    r.daubCount = 20;
    r.earnExp = 10;
    nlohmann::json start = Post(tls, api::StartGame(ctx, r.themeId, r.cardCount, 0), token);
    nlohmann::json finish = Post(tls, api::FinishGame(ctx, r), token);
    ASSERT_TRUE(finish.contains("user")) << finish.dump();
    // Whichever process takes each request, the round is charged and reported on
    // the one account.
    EXPECT_LT(finish["user"]["ticket"].get<int64_t>(), tickets);
    EXPECT_EQ(finish["user"]["ticket"], start["user"]["ticket"]);

    // Requests are shared out: both processes log some.
    fs::path log1 = dir / "server-1.log", log2 = dir / "server-2.log";
    for (int i = 0; i < 20 && (PostLines(log1) == 0 || PostLines(log2) == 0); ++i)
        Post(tls, api::CheckUpdate(ctx), "");
    EXPECT_GT(PostLines(log1), 0) << ReadAll(log1);
    EXPECT_GT(PostLines(log2), 0) << ReadAll(log2);

    // A body over the server's limit stops at nginx, in the game's envelope:
    // nginx's log names no process for it.
    auto big =
        tls.Post("/User/login", std::string(100 * 1024, 'a'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    auto refused = nlohmann::json::parse(big->body, nullptr, false);
    EXPECT_EQ(refused.value("/result/status"_json_pointer, -1), 12) << big->body;
    // nginx writes its line once the answer has gone, so the test waits for it.
    std::string access, line;
    for (int i = 0; i < 100 && line.empty(); ++i) {
        access = ReadAll(dir / "nginx/access.log");
        auto at = access.find("\" 413 ");
        if (at != std::string::npos)
            line = access.substr(access.rfind('\n', at) + 1,
                                 access.find('\n', at) - access.rfind('\n', at));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(line.empty()) << access;
    EXPECT_NE(line.find("\"POST /User/login"), std::string::npos) << line;
    EXPECT_NE(line.find(" up=- "), std::string::npos) << line;

    // Metrics are per process, never through the balancer.
    auto metrics = tls.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 404);

    ASSERT_TRUE(Down()) << "up.sh still running after deploy/down.sh";
    EXPECT_FALSE(fs::exists(dir / "ready"));
    std::istringstream servers(ready["servers"]);
    std::vector<int> ports = {std::stoi(ready["https"]), std::stoi(ready["http"])};
    for (std::string p; servers >> p;) ports.push_back(std::stoi(p));
    EXPECT_EQ(ports.size(), 4u);
    for (int port : ports) EXPECT_FALSE(Accepts(port)) << "port " << port << " still open";
    // The throwaway cluster has gone too.
    std::string db = ready["db"];
    int dbPort = std::stoi(db.substr(db.rfind(':') + 1, db.rfind('/') - db.rfind(':') - 1));
    EXPECT_FALSE(Accepts(dbPort)) << "database port " << dbPort << " still open";
}

// nginx opens upstream connections in bursts (each worker, whenever its idle
// ones run out); a listen queue shorter than a burst drops the rest of its
// connection requests, which the kernel retries a whole second later.
TEST(DeployServerTest, ListenQueueHoldsABurstOfProxyConnections) {
    const std::string program = std::string(QUILL_BUILD_DIR) + "/bin/quillmoor-server";
    if (!fs::exists(program)) GTEST_SKIP() << "program not built";
    if (std::system("command -v ss >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ss (iproute2)";
    fs::path dir = quilltest::TestFolder("quill-backlog");
    const int port = quilltest::FreePort();
    pid_t pid = fork();
    if (pid == 0) {
        std::string listen = "127.0.0.1:" + std::to_string(port);
        std::string db = "sqlite:" + (dir / "q.db").string();
        std::string log = (dir / "server.log").string();
        freopen(log.c_str(), "w", stderr);
        execl(program.c_str(), "quillmoor-server", "--listen", listen.c_str(), "--db", db.c_str(),
              "--quiet", static_cast<char*>(nullptr));
        _exit(127);
    }
    bool up = false;
    for (int i = 0; i < 400 && !up; ++i) {
        up = Accepts(port);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // For a listening socket ss shows the queue's length as its Send-Q.
    std::string out = (dir / "ss.txt").string();
    std::string ss = "ss -ltnH 'sport = :" + std::to_string(port) + "' > " + out;
    int rc = std::system(ss.c_str());
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(up) << ReadAll(dir / "server.log");
    ASSERT_EQ(rc, 0);
    std::istringstream row(ReadAll(out));
    std::string state;
    long recvQ = -1, sendQ = -1;
    row >> state >> recvQ >> sendQ;
    EXPECT_EQ(state, "LISTEN") << ReadAll(out);
    EXPECT_GE(sendQ, 512) << ReadAll(out);
}

}  // namespace
}  // namespace quill::server::test
