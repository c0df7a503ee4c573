/*
 * Starts a server inside the test process, sends it HTTP requests and reads its store directly to
 * check the effects. SetUp prepares a folder, keys and database, creates the app and serves it on
 * a thread; TearDown undoes this in reverse. Requests pass through PostRaw or Get into MakeReply,
 * which keeps the raw text next to the answer as the client would judge it. Account, LastRound and
 * LedgerHas skip HTTP and run store transactions on the same app.
 */
#include "tests/server/ServerHarness.h"

#include <httplib.h>
#include <stdlib.h>

#include <filesystem>

#include <pqxx/pqxx>

#include "common/util/Crypto.h"
#include "server/app/Secrets.h"
#include "server/app/ServerApp.h"
#include "server/auth/DevSocialVerifier.h"

namespace quill::server::test {

// The shape is tested before each lookup, because reading a missing key from a const json object
// is not allowed. A status that is not an integer, such as the text "0", also gives -1.
int Reply::Status() const {
    if (!body.is_object() || !body.contains("result") || !body["result"].is_object()) return -1;
    const auto& r = body["result"];
    return r.contains("status") && r["status"].is_number_integer() ? r["status"].get<int>() : -1;
}

UserModel Reply::User() const {
    return answer.Read<UserModel>("user").value_or(UserModel{});
}

ServerTest::ServerTest() = default;
ServerTest::~ServerTest() = default;

// A failure or skip in here keeps the test body from running, but GoogleTest still calls TearDown,
// which therefore has to cope with a half-finished setup.
void ServerTest::SetUp() {
    const std::string backend = GetParam();
    const char* pgUrl = std::getenv("QUILL_TEST_PG_URL");
    if (backend == "postgresql" && (!pgUrl || !*pgUrl)) {
        // CI must never pass by skipping the PostgreSQL half.
        if (std::getenv("CI")) FAIL() << "QUILL_TEST_PG_URL is not set under CI";
        GTEST_SKIP() << "QUILL_TEST_PG_URL not set";
    }
    char tmpl[] = "/tmp/quill-server-test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;

    ServerOptions o;
    o.listenHost = "127.0.0.1";
    // Port 0 lets the system pick a free port, which is read back from the app after Create.
    // Parallel tests therefore do not collide.
    o.listenPort = 0;
    o.content = std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
    o.secrets = dir + "/secrets.json";
    o.dev = true;
    o.quiet = true;
    o.threads = 8;
    o.dbPool = 4;
    // The file must exist before Create reads it. The key is also kept in hmacKey, so tokens
    // minted by the tests match the server's.
    ASSERT_TRUE(SecretsFile::MakeDev(o.secrets).ok());
    auto secrets = SecretsFile::Load(o.secrets);
    ASSERT_TRUE(secrets.ok());
    hmacKey = secrets->hmacKey;
    if (backend == "sqlite") {
        o.db = "sqlite:" + dir + "/server.db";
    } else {
        o.db = pgUrl;
        // Eight random bytes become 16 hex digits, so the name has 18 plain characters and
        // TearDown can place it in SQL without quotes.
        pgSchema = "t_" + HexEncode(RandomBytes(8));
        o.dbSchema = pgSchema;
    }
    // Adjust runs after the defaults, so a suite can override them. The copy is taken afterwards,
    // so a second server started from options gets the same changes.
    Adjust(o);
    options = o;
    auto created = ServerApp::Create(o, &clock, injectFaults ? &faults : nullptr);
    ASSERT_TRUE(created.ok()) << created.status().message();
    app = std::move(*created);
    port = app->Port();
    serving = std::thread([this] { app->Serve(); });
    // Wait until the listener accepts.
    for (int i = 0; i < 200; ++i) {
        httplib::Client probe("127.0.0.1", port);
        if (probe.Get("/healthz")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The server goes first, as it still uses the database and the folder. The guards cover a setup
// that was skipped or ended early.
void ServerTest::TearDown() {
    if (app) {
        app->Stop();
        // The thread runs inside the app, so it must end before the app is destroyed.
        if (serving.joinable()) serving.join();
        app.reset();
    }
    if (!pgSchema.empty()) {
        // A failed drop is reported as a test failure, but the exception stops here so that the
        // folder is still removed.
        try {
            pqxx::connection c(std::getenv("QUILL_TEST_PG_URL"));
            pqxx::work w(c);
            w.exec("DROP SCHEMA IF EXISTS " + pgSchema + " CASCADE");
            w.commit();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot drop test schema: " << e.what();
        }
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

static Reply MakeReply(const httplib::Result& res) {
    Reply r;
    // Without an HTTP response the reply keeps its defaults: http 0, a null body and therefore
    // Status() of -1.
    if (!res) return r;
    r.http = res->status;
    r.text = res->body;
    // The last argument turns parse exceptions off; unreadable text comes back as a discarded
    // value and is stored as null.
    r.body = nlohmann::json::parse(res->body, nullptr, false);
    if (r.body.is_discarded()) r.body = nullptr;
    // The client drops the text of an HTTP error; so does the check here.
    std::optional<std::string> text;
    if (res->status >= 200 && res->status < 300) text = res->body;
    r.answer = api::ServerAnswer::Check(text);
    return r;
}

Reply ServerTest::PostRaw(const std::string& path, const std::string& contentType,
                          const std::string& body, const std::string& token, int toPort) const {
    // A new client for each request means that calls from several threads share no connection.
    httplib::Client client("127.0.0.1", toPort ? toPort : port);
    client.set_read_timeout(30);
    httplib::Headers headers;
    // An empty token sends no Authorization header at all, rather than an empty one.
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return MakeReply(client.Post(path.c_str(), headers, body, contentType.c_str()));
}

Reply ServerTest::Send(const api::ApiRequest& request, const std::string& token, int toPort) const {
    // Base64 needs only '+', '/' and '=' escaped in a form.
    std::string escaped;
    // A bare '+' would be decoded as a space in a form, which would corrupt the data. For example,
    // "a+/=" is sent as "a%2B%2F%3D".
    for (char c : request.Params()) {
        if (c == '+')
            escaped += "%2B";
        else if (c == '=')
            escaped += "%3D";
        else if (c == '/')
            escaped += "%2F";
        else
            escaped += c;
    }
    return PostRaw(request.path, "application/x-www-form-urlencoded", "params=" + escaped, token,
                   toPort);
}

Reply ServerTest::Get(const std::string& path) const {
    httplib::Client client("127.0.0.1", port);
    return MakeReply(client.Get(path.c_str()));
}

api::RequestContext ServerTest::Device(const std::string& deviceId) {
    api::RequestContext ctx;
    ctx.deviceId = deviceId;
    ctx.appVersion = "1.0.0";
    ctx.deviceModel = "Test Phone";
    ctx.osVersion = "Android 14";
    ctx.language = "English";
    ctx.country = "US";
    ctx.bundleId = "com.lumenfold.bingo";
    return ctx;
}

Player ServerTest::Login(const std::string& deviceId) {
    Player p;
    p.ctx = Device(deviceId);
    Reply r = Send(api::Login(p.ctx, LoginProvider::Guest, ""), "");
    // EXPECT is used because a fatal ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(r.Ok()) << r.text;
    p.userId = r.User().userId;
    p.token = r.answer.Read<std::string>("sessionToken").value_or("");
    // Later requests built from this context name the account, so the id must be filled in after
    // the login.
    p.ctx.userId = p.userId;
    return p;
}

std::string ServerTest::MintFacebookToken(const std::string& facebookId, int64_t expiry) const {
    return DevSocialVerifier::Mint(hmacKey, facebookId, expiry);
}

Reply ServerTest::LoginFacebook(const std::string& deviceId, const std::string& facebookId,
                                std::optional<std::string> token, const std::string& name) {
    api::RequestContext ctx = Device(deviceId);
    // Without a given token, one is minted that lasts an hour on the test's clock, not the
    // system's. An empty string counts as given and is sent as it is.
    ctx.facebookToken = token.value_or(MintFacebookToken(facebookId, clock.Now() + 3600));
    return Send(api::Login(ctx, LoginProvider::Facebook, facebookId, name), "");
}

// Reads the row in its own transaction and copies it out, so it stays valid afterwards. A missing
// account fails the test and returns a default row.
AccountRow ServerTest::Account(int64_t id) {
    AccountRow row;
    Status s = app->Store().Run([&](StoreTx& tx) -> Status {
        auto a = tx.LoadAccount(id);
        if (!a.ok()) return a.status();
        if (!a->has_value()) return Status(Code::NotFound, "no account");
        row = **a;
        return Status::Ok();
    });
    EXPECT_TRUE(s.ok()) << s.message();
    return row;
}

// A player without a round gives an empty optional, which is not a failure.
std::optional<RoundRow> ServerTest::LastRound(int64_t id) {
    std::optional<RoundRow> round;
    Status s = app->Store().Run([&](StoreTx& tx) -> Status {
        auto r = tx.LastRound(id);
        if (!r.ok()) return r.status();
        round = *r;
        return Status::Ok();
    });
    EXPECT_TRUE(s.ok()) << s.message();
    return round;
}

bool ServerTest::LedgerHas(const std::string& key) {
    bool has = false;
    Status s = app->Store().Run([&](StoreTx& tx) -> Status {
        auto r = tx.LedgerHas(key);
        if (!r.ok()) return r.status();
        has = *r;
        return Status::Ok();
    });
    EXPECT_TRUE(s.ok()) << s.message();
    return has;
}

}  // namespace quill::server::test
