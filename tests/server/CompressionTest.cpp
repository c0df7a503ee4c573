// Answers to the game's real headers, from the real server program: large
// ones in gzip that decodes to the same JSON, small ones and those to a
// client that offers no gzip as they are, never brotli.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/records/JsonRecord.h"
#include "common/wire/GameHeaders.h"
#include "common/wire/Requests.h"
#include "server/http/AnswerBody.h"
#include "tests/TestFolder.h"
#include "tests/server/ProgramKit.h"

namespace quill::server {
namespace {

// Each test runs the server program as a child process and examines its HTTP answers as raw bytes.
// SetUp forks and executes the program, then polls its health endpoint until it answers; TearDown
// stops and reaps it. Requests sent with these headers look like the game's own, while tests that
// need another Accept-Encoding replace that one entry. Because Post turns off the client's
// decoding, a test sees the actual coding and unpacks gzip itself before comparing JSON.
httplib::Headers GameHeaders() {
    httplib::Headers h;
    for (const api::HeaderLine& line : api::GAME_REQUEST_HEADERS) h.emplace(line.name, line.value);
    return h;
}

class CompressionTest : public ::testing::Test {
  protected:
    // Skipping or failing before the fork leaves child at -1, which tells TearDown that there is
    // nothing to stop.
    void SetUp() override {
        if (!std::filesystem::exists(Program())) GTEST_SKIP() << "program not built";
        std::string dir = quilltest::TestFolder("quill-compress-test").string();
        port = quilltest::FreePort();
        std::string listen = "127.0.0.1:" + std::to_string(port);
        std::string db = "sqlite:" + dir + "/db.sqlite";
        std::string content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
        child = fork();
        ASSERT_GE(child, 0);
        // The child shares no memory with the test after the fork, so setting the environment here
        // leaves the test process's own untouched.
        if (child == 0) {
            setenv("XDG_DATA_HOME", dir.c_str(), 1);
            execl(Program().c_str(), "quillmoor-server", "--listen", listen.c_str(), "--db",
                  db.c_str(), "--content", content.c_str(), "--quiet", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the child at once, so it neither runs on
            // into the test code nor flushes buffers copied from the parent.
            _exit(127);
        }
        bool up = false;
        // Up to 300 tries with a 10 ms pause allow about three seconds of waiting, plus the time
        // the probes take.
        for (int i = 0; i < 300 && !up; ++i) {
            httplib::Client probe("127.0.0.1", port);
            up = static_cast<bool>(probe.Get("/healthz"));
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(up);
    }
    void TearDown() override {
        // The check matters: kill with -1 would signal every process this user may signal, and
        // with 0 the test's own process group.
        if (child > 0) {
            kill(child, SIGTERM);
            int status = 0;
            // Waits for the server to exit, so no zombie is left and the next test does not
            // overlap with it.
            waitpid(child, &status, 0);
        }
    }

    // The answer as it travelled: no decoding by the client.
    httplib::Result Post(const api::ApiRequest& r, const httplib::Headers& headers) {
        httplib::Client c("127.0.0.1", port);
        // Otherwise httplib would unpack the body, and the size and gzip checks would see decoded
        // text.
        c.set_decompress(false);
        return c.Post(r.path.c_str(), headers, FormOf(r), "application/x-www-form-urlencoded");
    }

    static api::RequestContext Device(const std::string& id) {
        api::RequestContext ctx;
        ctx.deviceId = id;
        ctx.appVersion = "1.0.0";
        return ctx;
    }

    int port = 0;
    pid_t child = -1;
};

// The same account signed in twice: everything but the new session is equal,
// and the time played, should a second begin between the two.
nlohmann::json WithoutSession(nlohmann::json doc) {
    // The document is taken by value, so the caller's copy keeps its token for later checks.
    doc.erase("sessionToken");
    if (doc.contains("user")) doc["user"].erase("playSince");
    return doc;
}

TEST_F(CompressionTest, ALoginAnswerComesInGzipThatDecodesToTheSameJson) {
    auto plain = Post(api::Login(Device("zipdevice"), LoginProvider::Guest, ""), {});
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->status, 200);
    EXPECT_FALSE(plain->has_header("Content-Encoding")) << "no Accept-Encoding, no coding";
    EXPECT_EQ(plain->get_header_value("Vary"), "Accept-Encoding");
    auto plainDoc = nlohmann::json::parse(plain->body);
    // The plain text must exceed the size from which the server compresses, or the gzip
    // expectations below would have no basis.
    ASSERT_GT(plain->body.size(), kGzipMinBytes);
    // The spliced members leave the text exactly as one dump of the answer.
    EXPECT_EQ(DumpJson(OrderedJson::parse(plain->body)), plain->body);

    auto packed = Post(api::Login(Device("zipdevice"), LoginProvider::Guest, ""), GameHeaders());
    ASSERT_TRUE(packed);
    ASSERT_EQ(packed->status, 200);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    // A second header would mean the coding was declared twice for one body.
    EXPECT_EQ(packed->get_header_value_count("Content-Encoding"), 1u);
    EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(packed->get_header_value("Content-Type"), "application/json");
    // Requires real compression, not just a gzip wrapper: a plain body of 9000 bytes must shrink
    // below 3000.
    EXPECT_LT(packed->body.size(), plain->body.size() / 3);
    auto text = Gunzip(packed->body);
    ASSERT_TRUE(text) << "not a gzip stream";
    auto doc = nlohmann::json::parse(*text);
    EXPECT_EQ(doc["result"]["status"], 0);
    EXPECT_EQ(doc["sessionToken"].get<std::string>().size(), 64u);
    EXPECT_EQ(WithoutSession(doc), WithoutSession(plainDoc));
}

TEST_F(CompressionTest, SmallAnswersAndClientsWithoutGzipGetPlainText) {
    struct Case {
        const char* what;
        api::ApiRequest request;
        std::optional<std::string> acceptEncoding;  // nullopt: the game's headers
    };
    // The cases separate the two reasons for plain text: an answer that is too small, and a client
    // that does not accept gzip. In Accept-Encoding a quality of 0 means refused, so naming gzip
    // is not enough.
    const Case cases[] = {
        {"small answer, game's headers", api::CheckUpdate(Device("small")), std::nullopt},
        {"large answer, no gzip offered", api::Login(Device("nogzip"), LoginProvider::Guest, ""),
         "br, zstd"},
        {"large answer, gzip refused", api::Login(Device("refused"), LoginProvider::Guest, ""),
         "gzip;q=0, deflate, br"},
        {"small refusal, game's headers", api::StartGame(Device("nosession"), 10010, 1, 0),
         std::nullopt},
    };
    for (const Case& c : cases) {
        httplib::Headers headers = GameHeaders();
        if (c.acceptEncoding) {
            // Headers is a multimap, so emplace alone would add a second Accept-Encoding beside
            // the game's.
            headers.erase("Accept-Encoding");
            headers.emplace("Accept-Encoding", *c.acceptEncoding);
        }
        auto res = Post(c.request, headers);
        ASSERT_TRUE(res) << c.what;
        EXPECT_FALSE(res->has_header("Content-Encoding")) << c.what;
        // With exceptions off, unreadable text gives a discarded value that is not an object. A
        // body that was compressed after all therefore fails the next check with a message and
        // does not throw.
        auto doc = nlohmann::json::parse(res->body, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << c.what << ": " << res->body.substr(0, 40);
        EXPECT_TRUE(doc.contains("result")) << c.what;
    }
}

TEST_F(CompressionTest, RefusalsKeepTheirEnvelopeAndNothingComesInBrotli) {
    httplib::Client c("127.0.0.1", port);
    c.set_decompress(false);
    httplib::Headers headers = GameHeaders();
    // Over the body limit: refused by the library before any route runs.
    auto large = c.Post("/User/login", headers, "params=" + std::string(70 * 1024, 'A'),
                        "application/x-www-form-urlencoded");
    // The body is 7 + 71680 = 71687 bytes, above 64 KiB (65536). The refusal must still carry the
    // JSON envelope, which the status check below looks for as text.
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    EXPECT_FALSE(large->has_header("Content-Encoding"));
    EXPECT_NE(large->body.find("\"status\":12"), std::string::npos) << large->body;
    // A route's own refusal keeps its envelope: the library's error step
    // sees a body already set (in the provider) and leaves it.
    auto wrongMethod = c.Get("/User/login", headers);
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 405);
    EXPECT_NE(wrongMethod->body.find("endpoint takes POST"), std::string::npos)
        << wrongMethod->body;
    auto metrics = c.Get("/metrics", headers);
    ASSERT_TRUE(metrics);
    std::string coding = metrics->get_header_value("Content-Encoding");
    // The size of the metrics text is not fixed, so both plain and gzip are accepted, and any
    // other coding, brotli included, fails.
    ASSERT_TRUE(coding.empty() || coding == "gzip") << coding;
    auto text = coding.empty() ? std::optional<std::string>(metrics->body) : Gunzip(metrics->body);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("quill_requests_total"), std::string::npos);
}

}  // namespace
}  // namespace quill::server
