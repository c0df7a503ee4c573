// Malformed requests of every kind get a failed result and change nothing.
#include <httplib.h>

#include <cstring>

#include "common/util/TarnCipher.h"
#include "tests/server/AccountSnapshot.h"
#include "tests/server/ProgramKit.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Sends the HTTP front requests it has to refuse, plus a few it has to answer, and checks both the
// reply and what is left in the store. The large table logs in one player, keeps that account as
// it stood, posts the bad requests with the player's valid token, and compares the account at the
// end. The smaller tests cover wrong methods and paths, the health and metrics pages, and SQL text
// inside members. The macro at the bottom runs the tests on both back ends, and the parameter
// tells a test which one it has.
class ProtocolTest : public ServerTest {};

// Encrypts the JSON as a real client would, so a case built with it gets past the decoding step
// and fails on its content. Cases about the encoding itself write their body by hand instead.
std::string Form(const std::string& json) {
    return FormOfEncoded(TarnCipher::EncryptParam(json));
}

TEST_P(ProtocolTest, BadRequestsFailAndChangeNothing) {
    Player p = Login("protocol");
    const std::string uid = "\"userId\":\"" + p.userId + "\"";
    const std::string form = "application/x-www-form-urlencoded";
    // Taken after the login, so that the login's own writes do not count as a change made by a bad
    // request.
    AccountRow before = Account(p.Id());
    auto roundBefore = LastRound(p.Id());

    // Each row names the envelope status it expects, and the text in what labels its failures. The
    // member cases each spoil one thing in an otherwise complete request, so the refusal can be
    // put down to that one thing. For example, 18446744073709551615 is 2^64-1, which no signed
    // 64-bit integer can hold. An id 1000 above the player's own is well formed but does not match
    // the token, so it expects Unauthorized and not BadRequest.
    struct Case {
        const char* what;
        std::string path;
        std::string contentType;
        std::string body;
        Code code;
    } cases[] = {
        {"not base64", "/Game/startGame", form, "params=%%%", Code::BadRequest},
        {"base64 with a stray character", "/Game/startGame", form, "params=e30*", Code::BadRequest},
        {"base64 of a non-JSON text", "/Game/startGame", form,
         "params=" + std::string("aGVsbG8%3D"), Code::BadRequest},
        {"JSON array instead of an object", "/Game/startGame", form, Form("[1,2]"),
         Code::BadRequest},
        {"empty form", "/Game/startGame", form, "", Code::BadRequest},
        {"other form field", "/Game/startGame", form, "foo=bar", Code::BadRequest},
        {"params twice", "/Game/startGame", form, Form("{}") + "&" + Form("{}"), Code::BadRequest},
        {"JSON body instead of a form", "/Game/startGame", "application/json",
         "{" + uid + ",\"themeId\":10010,\"cardCount\":1,\"autoDaubCount\":0,\"appVersion\":\"1\"}",
         Code::BadRequest},
        {"missing member", "/Game/startGame", form,
         Form("{" + uid + ",\"themeId\":10010,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"number as text", "/Game/startGame", form,
         Form("{" + uid +
              ",\"themeId\":\"10010\",\"cardCount\":1,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"fraction", "/Game/startGame", form,
         Form("{" + uid +
              ",\"themeId\":10010,\"cardCount\":1.5,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"bool for a number", "/Game/startGame", form,
         Form("{" + uid +
              ",\"themeId\":10010,\"cardCount\":true,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"null member", "/Game/startGame", form,
         Form("{" + uid +
              ",\"themeId\":10010,\"cardCount\":null,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"negative count", "/Game/startGame", form,
         Form("{" + uid +
              ",\"themeId\":10010,\"cardCount\":-1,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"number past 64 bits", "/Game/startGame", form,
         Form("{" + uid +
              ",\"themeId\":10010,\"cardCount\":18446744073709551615,\"autoDaubCount\":0,"
              "\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"userId not decimal", "/Game/startGame", form,
         Form("{\"userId\":\"1 OR "
              "1=1\",\"themeId\":10010,\"cardCount\":1,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::BadRequest},
        {"userId of another account", "/Game/startGame", form,
         Form("{\"userId\":\"" + std::to_string(p.Id() + 1000) +
              "\",\"themeId\":10010,\"cardCount\":1,\"autoDaubCount\":0,\"appVersion\":\"1\"}"),
         Code::Unauthorized},
        {"invalid UTF-8", "/User/setName", form,
         Form("{" + uid + ",\"name\":\"\xff\xfe\",\"appVersion\":\"1\"}"), Code::BadRequest},
        {"overlong appVersion", "/User/setName", form,
         Form("{" + uid + ",\"name\":\"x\",\"appVersion\":\"" + std::string(100, '9') + "\"}"),
         Code::BadRequest},
        {"unknown endpoint", "/Game/doubleMyCoins", form, Form("{" + uid + "}"),
         Code::UnknownEndpoint},
        {"path outside the catalogue", "/../etc/passwd", form, Form("{}"), Code::UnknownEndpoint},
        {"oversize body", "/User/setName", form, "params=" + std::string(70 * 1024, 'A'),
         Code::TooLarge},
    };
    for (const Case& c : cases) {
        // The valid token goes with every case, so a refusal cannot come from a missing session.
        Reply r = PostRaw(c.path, c.contentType, c.body, p.token);
        EXPECT_FALSE(r.Ok()) << c.what;
        EXPECT_EQ(r.Status(), static_cast<int>(c.code)) << c.what << ": " << r.text;
        // Stops here if the body is no object, because the lookups on the next line would throw on
        // another JSON type.
        ASSERT_TRUE(r.body.is_object()) << c.what << ": " << r.text;
        EXPECT_FALSE(r.body["result"]["message"].get<std::string>().empty()) << c.what;
    }
    // Compared once after the whole table, so a difference says that some case wrote to the
    // account but not which one.
    EXPECT_EQ(Account(p.Id()), before);
    auto roundAfter = LastRound(p.Id());
    // Only the presence of a round is compared. If the player had none before, a startGame that
    // slipped through would show up here.
    EXPECT_EQ(roundAfter.has_value(), roundBefore.has_value());
}

TEST_P(ProtocolTest, WrongMethodAndUnknownPathAreTold) {
    // The path exists but takes no GET, so it answers 405; a path that is not known at all answers
    // 404. The envelope carries its own status in both cases.
    Reply get = Get("/User/login");
    EXPECT_EQ(get.http, 405);
    EXPECT_EQ(get.Status(), static_cast<int>(Code::WrongMethod));
    Reply unknown = Get("/nothing/here");
    EXPECT_EQ(unknown.http, 404);
    EXPECT_EQ(unknown.Status(), static_cast<int>(Code::UnknownEndpoint));
}

TEST_P(ProtocolTest, HealthAndMetricsReport) {
    // Has to come before the metrics are read: the counts of 1 below are this one sign-in.
    Login("metrics");
    Reply health = Get("/healthz");
    EXPECT_EQ(health.http, 200);
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/metrics");
    // The result holds no response if the connection failed, so the test must stop before it is
    // dereferenced.
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("quill_requests_total{endpoint=\"/User/login\"} 1"), std::string::npos)
        << res->body;
    // Histogram buckets are cumulative and +Inf takes in every observation, so this one reads 1
    // however long the login took.
    EXPECT_NE(
        res->body.find("quill_request_seconds_bucket{endpoint=\"/User/login\",le=\"+Inf\"} 1"),
        std::string::npos);
    EXPECT_NE(res->body.find("quill_database_seconds_count"), std::string::npos);
    if (GetParam() == "sqlite") {
        // The login's writes were committed, in a batch, and synced.
        for (const char* counter : {"quill_store_commits_total ", "quill_store_batches_total ",
                                    "quill_store_syncs_total "}) {
            // The newline in front ties the match to the start of a line, so a comment line that
            // mentions the counter is passed over. It also shifts the number: in
            // "\nquill_store_syncs_total 4" the value starts 1 + 24 characters after the match,
            // and stoll stops at the end of the digits.
            size_t at = res->body.find(std::string("\n") + counter);
            ASSERT_NE(at, std::string::npos) << counter << res->body;
            EXPECT_GT(std::stoll(res->body.substr(at + 1 + std::strlen(counter))), 0) << counter;
        }
    }
}

TEST_P(ProtocolTest, SqlTextInMembersIsOnlyData) {
    // A device id is checked before use; a name is stored as typed.
    Reply r = Send(api::Login(Device("x'); DROP TABLE accounts;--"), LoginProvider::Guest, ""), "");
    EXPECT_FALSE(r.Ok());
    Player p = Login("sqlname");
    ASSERT_TRUE(Send(api::SetName(p.ctx, "'; DROP TABLE accounts--"), p).Ok());
    EXPECT_EQ(Account(p.Id()).name, "'; DROP TABLE accounts--");
    // A further sign-up needs the accounts table, so it fails if the stored name had been run as
    // SQL.
    EXPECT_TRUE(Login("sqlname2").token.size() == 64);
}

QUILL_ON_BOTH_BACKENDS(ProtocolTest);

}  // namespace
}  // namespace quill::server::test
