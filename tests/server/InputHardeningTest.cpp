// Bad input is refused in the envelope, never answered with a server error:
// every member of every endpoint is checked against its type (null included)
// before a handler runs, a handler that throws anyway is logged, counted and
// answered without its text, player names keep out characters that reorder
// or break the text around them. Also the readiness probe and OPTIONS.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>

#include "common/util/Crypto.h"
#include "server/app/ServerApp.h"
#include "server/rules/PlayerName.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

using nlohmann::json;

// Builds the body the endpoints read: one form field, params, holding the JSON as base64. Every
// request these tests write by hand goes through here.
std::string Form(const json& params) {
    std::string out = "params=";
    for (char c : Base64Encode(params.dump())) {
        // A plus sign in a form body is read as a space, which would spoil the base64. The slash
        // and the equals sign are escaped too, as they can have a meaning of their own in a form.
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

// A value of the member's own kind, inside its range.
json Fitting(const MemberSpec& spec, const Player& p) {
    switch (spec.kind) {
        case MemberKind::Int:
            // The lower limit is itself inside the range, so it fits whatever the upper limit is.
            return spec.min;
        case MemberKind::Text:
            // At least one letter even where the minimum is 0, so the member is never sent empty.
            return std::string(static_cast<size_t>(std::max<int64_t>(spec.min, 1)), 'a');
        case MemberKind::Digits:
            // The logged-in player's own id, so that a member naming a user agrees with the token.
            return p.userId;
        case MemberKind::Name:
            return "Ann";
        case MemberKind::Bool:
            return false;
        case MemberKind::Object:
            return json::object();
    }
    // Reached only by a kind the switch does not list; null then makes the gap show up as a
    // refused request.
    return nullptr;
}

// Values of every other kind, null first.
std::vector<json> Misfits(MemberKind kind) {
    // Null, an array and an object fit none of the plain kinds, so they open every list. The order
    // matters for Object below.
    std::vector<json> out = {nullptr, json::array({1}), json::object({{"a", 1}})};
    switch (kind) {
        case MemberKind::Int:
            // A number written as text, a fraction and a truth value: none of them may be turned
            // into an integer.
            out.insert(out.end(), {"1", 1.5, true});
            break;
        case MemberKind::Text:
        case MemberKind::Digits:
        case MemberKind::Name:
            out.insert(out.end(), {7, false});
            break;
        case MemberKind::Bool:
            // Neither 0 nor the word true in quotes may pass for a truth value.
            out.insert(out.end(), {0, "true"});
            break;
        case MemberKind::Object:
            // An object fits this kind, so the third entry of the common list is taken out again.
            // This relies on the object standing at index 2.
            out.erase(out.begin() + 2);
            // Text that merely looks like an object is still text.
            out.insert(out.end(), {"{}", 3});
            break;
    }
    return out;
}

class MemberTypesTest : public ServerTest {
  protected:
    // Every member gets a fitting value, so when a test then spoils or removes one, that one is
    // the only thing wrong with the request.
    json Filled(const Endpoint& e, const Player& p) {
        json body = json::object();
        for (const MemberSpec& m : e.members) body[m.name] = Fitting(m, p);
        return body;
    }
};

// Takes the endpoints and their members from the running service, so a new endpoint or member is
// tested without a change here. The first pass puts every misfit into every member, one at a time;
// the second leaves out each optional member in turn.
TEST_P(MemberTypesTest, EveryMemberOfEveryEndpointIsCheckedBeforeItsHandler) {
    Player p = Login("types-device");
    const auto& endpoints = app->Service().All();
    // Guards against a short or empty list, with which the loops below would pass without testing
    // much.
    ASSERT_GE(endpoints.size(), 24u);
    int cases = 0;
    for (const Endpoint& e : endpoints) {
        for (const MemberSpec& m : e.members) {
            for (const json& bad : Misfits(m.kind)) {
                json body = Filled(e, p);
                body[m.name] = bad;
                Reply r = PostRaw(e.path, "application/x-www-form-urlencoded", Form(body), p.token);
                std::string what = e.path + " " + m.name + "=" + bad.dump();
                // A refusal travels in the envelope: HTTP says 200 and the status inside says
                // BadRequest.
                EXPECT_EQ(r.http, 200) << what << ": " << r.text;
                EXPECT_EQ(r.Status(), static_cast<int>(Code::BadRequest)) << what << ": " << r.text;
                // The message must name the spoiled member, which shows that the refusal was for
                // that member and not for something else in the request.
                EXPECT_NE(r.text.find(std::string("member ") + m.name), std::string::npos)
                    << what << ": " << r.text;
                ++cases;
            }
        }
    }
    // Absent optional members reach the handlers, which must cope with them.
    for (const Endpoint& e : endpoints) {
        for (const MemberSpec& m : e.members) {
            // A required member may not be absent, so leaving it out would test the refusal and
            // not the handler.
            if (m.required) continue;
            json body = Filled(e, p);
            body.erase(m.name);
            Reply r = PostRaw(e.path, "application/x-www-form-urlencoded", Form(body), p.token);
            std::string what = e.path + " without " + m.name;
            // A handler may still refuse the request for its own reasons. Only a server error, as
            // HTTP status or inside the envelope, fails the case.
            EXPECT_NE(r.http, 500) << what << ": " << r.text;
            EXPECT_GE(r.Status(), 0) << what << ": " << r.text;
            EXPECT_NE(r.Status(), static_cast<int>(Code::Internal)) << what << ": " << r.text;
            ++cases;
        }
    }
    // A floor for both passes together: it fails if the member lists shrink so far that little is
    // left to check.
    EXPECT_GT(cases, 400);
}

// The purchase the client sends, with each optional member as null.
TEST_P(MemberTypesTest, PurchaseWithNullOptionalMembersIsRefusedInTheEnvelope) {
    Player p = Login("purchase-null-device");
    httplib::Client client("127.0.0.1", port);
    httplib::Headers auth{{"Authorization", "Bearer " + p.token}};
    for (const char* member :
         {"offerId", "win", "tournamentId", "isSandbox", "platform", "receipt", "facebookToken"}) {
        // Built anew for each member, so exactly one null is sent at a time.
        json body = {{"productId", "com.lumenfold.bingo.coin.1"},
                     {"userId", p.userId},
                     {"bundleId", "com.lumenfold.bingo"},
                     {"deviceId", "purchase-null-device"},
                     {"appVersion", "1.0.0"}};
        body[member] = nullptr;
        auto res = client.Post("/Shop/processPurchase", auth, Form(body),
                               "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << member;
        EXPECT_EQ(res->status, 200) << member << ": " << res->body;
        // With exceptions turned off, text that is not JSON gives a discarded value, which the
        // next line catches as not being an object.
        auto doc = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << member << ": " << res->body;
        EXPECT_EQ(doc["result"]["status"], static_cast<int>(Code::BadRequest)) << member;
        // The HTTP library puts the text of an uncaught exception into this header, so its absence
        // shows that no handler threw on the null.
        EXPECT_FALSE(res->has_header("EXCEPTION_WHAT")) << member;
    }
}

QUILL_ON_BOTH_BACKENDS(MemberTypesTest);

// A handler that throws, forced by storage that throws instead of beginning.
class HandlerFaultTest : public ServerTest {
  protected:
    // Set in the constructor because that runs before SetUp, where a fixture does its preparing.
    HandlerFaultTest() { injectFaults = true; }
    // The server must write its log here, as the test below reads it from stderr.
    void Adjust(ServerOptions& o) override { o.quiet = false; }
};

TEST_P(HandlerFaultTest, AThrowIsLoggedCountedAndAnsweredWithoutItsText) {
    // The login comes before the fault is set, since it needs the storage to work.
    Player p = Login("throw-device");
    faults.Throw("Run");
    httplib::Client client("127.0.0.1", port);
    httplib::Headers auth{{"Authorization", "Bearer " + p.token}};
    ::testing::internal::CaptureStderr();
    // The capture spans this single request, so the log text examined below belongs to it.
    auto res =
        client.Post("/User/setName", auth,
                    Form({{"userId", p.userId}, {"name", "Thrower"}, {"appVersion", "1.0.0"}}),
                    "application/x-www-form-urlencoded");
    std::string log = ::testing::internal::GetCapturedStderr();
    // Cleared before the first check: an ASSERT that fails leaves the test at once and would skip
    // a later call.
    faults.Clear();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    auto doc = json::parse(res->body, nullptr, false);
    ASSERT_TRUE(doc.is_object()) << res->body;
    EXPECT_EQ(doc["result"]["status"], static_cast<int>(Code::Internal));
    // The client gets a fixed text. The two checks that follow look for the injected text in the
    // body and in every header, since either could leak it.
    EXPECT_EQ(doc["result"]["message"], "server error");
    EXPECT_EQ(res->body.find("injected"), std::string::npos) << res->body;
    for (const auto& [name, value] : res->headers)
        EXPECT_EQ(value.find("injected"), std::string::npos) << name << ": " << value;
    // The log line carries both numbers, the envelope's status and the HTTP status, along with the
    // user, so a failure can be traced to a player.
    EXPECT_NE(log.find("POST /User/setName user=" + p.userId + " status=20 http=500"),
              std::string::npos)
        << log;
    // The exception's text is kept from the client but must reach the log, where it is needed to
    // find the cause.
    EXPECT_NE(log.find("injected exception in Run"), std::string::npos) << log;

    Reply metrics = Get("/metrics");
    // Login ran without a fault and the endpoint label is exact, so the one throw gives a count of
    // 1. It is counted both as an exception and as a failed request.
    EXPECT_NE(metrics.text.find("quill_handler_exceptions_total{endpoint=\"/User/setName\"} 1"),
              std::string::npos)
        << metrics.text;
    EXPECT_NE(metrics.text.find("quill_request_failures_total{endpoint=\"/User/setName\"} 1"),
              std::string::npos);
    // The server goes on answering.
    Reply again = Send(api::SetName(p.ctx, "Thrower"), p);
    EXPECT_TRUE(again.Ok()) << again.text;
    // The name is read back from storage, which shows that the fault left nothing behind that
    // blocks later writes.
    EXPECT_EQ(Account(p.Id()).name, "Thrower");
}

// Readiness needs a write; liveness does not.
TEST_P(HandlerFaultTest, ReadinessFailsWhileTheDatabaseRefusesWrites) {
    EXPECT_EQ(Get("/readyz").http, 200);
    // The three faults stop the probe at different depths: when the transaction begins, at every
    // storage call, and at the creation of an account. The last one fails the probe only because
    // it really tries to write an account.
    for (const char* fault : {"Run", "*", "CreateAccount"}) {
        faults.FailAlways(fault);
        Reply ready = Get("/readyz");
        EXPECT_EQ(ready.http, 503) << fault;
        EXPECT_EQ(ready.text, "database refuses writes\n") << fault;
        // Liveness stays at 200 during the fault: the process is running even though its database
        // refuses writes.
        EXPECT_EQ(Get("/healthz").http, 200) << fault;
        // Each fault is lifted before the next is set, and the last before the final check that
        // readiness comes back.
        faults.Clear();
    }
    EXPECT_EQ(Get("/readyz").http, 200);
    // The probe leaves nothing behind.
    std::vector<int64_t> ids;
    Status s = app->Store().Read([&](StoreTx& tx) -> Status {
        auto found = tx.AccountIds(0, 10);
        QUILL_TRY(found);
        ids = *found;
        return Status::Ok();
    });
    ASSERT_TRUE(s.ok()) << s.message();
    // No one logs in during this test, so any account found here would have been left by the
    // probe.
    EXPECT_TRUE(ids.empty());
}

QUILL_ON_BOTH_BACKENDS(HandlerFaultTest);

TEST(PlayerNameTest, RefusesBreakingCharactersAtTheEdgesOfTheirRanges) {
    struct Case {
        char32_t c;
        bool breaks;
    };
    // Values stand in pairs on both sides of each edge. For example 0x1F breaks a name and 0x20,
    // the space, does not; 0x2027 is allowed, 0x2028 to 0x202E are not, and 0x202F is allowed
    // again. 0x200D, the joiner used inside many emoji, stays allowed although its neighbour
    // 0x200E is refused.
    const Case cases[] = {{0x00, true},    {0x09, true},    {0x1F, true},     {0x20, false},
                          {0x7E, false},   {0x7F, true},    {0x80, true},     {0x9F, true},
                          {0xA0, false},   {0x061B, false}, {0x061C, true},   {0x061D, false},
                          {0x200D, false}, {0x200E, true},  {0x200F, true},   {0x2010, false},
                          {0x2027, false}, {0x2028, true},  {0x2029, true},   {0x202A, true},
                          {0x202E, true},  {0x202F, false}, {0x2065, false},  {0x2066, true},
                          {0x2069, true},  {0x206A, false}, {0x1F600, false}, {0x4E00, false}};
    // A failure prints the code in hex, as in the table.
    for (const Case& k : cases) EXPECT_EQ(BreaksName(k.c), k.breaks) << std::hex << int(k.c);
}

class NameTest : public ServerTest {};

TEST_P(NameTest, SetNameRefusesControlSeparatorAndDirectionCharacters) {
    Player p = Login("name-device");
    // Kept to show at the end that none of the refused names was stored, not even in part.
    const std::string before = Account(p.Id()).name;
    const std::vector<std::string> refused = {
        "",
        "Ann\nLee",
        "Ann\tLee",
        "Ann\x7f",
        "Ann\u0085Lee",       // C1 next line
        "Ann\u2028Lee",       // line separator
        "Ann\u2029Lee",       // paragraph separator
        "\u202Eeil",          // right-to-left override
        "Ann\u202A",          // left-to-right embedding
        "Ann\u202C",          // pop directional formatting
        "\u2066Ann\u2069",    // isolates
        "\u2068Ann",          // first strong isolate
        "Ann\u200E",          // left-to-right mark
        "\u200FAnn",          // right-to-left mark
        "Ann\u061C",          // Arabic letter mark
        std::string(25, 'a')  // one too long
    };
    for (const std::string& name : refused) {
        Reply r = Send(api::SetName(p.ctx, name), p);
        // The name is printed as JSON, which escapes control characters such as a line break.
        EXPECT_EQ(r.http, 200) << json(name).dump();
        EXPECT_EQ(r.Status(), static_cast<int>(Code::BadRequest)) << json(name).dump() << r.text;
    }
    EXPECT_EQ(Account(p.Id()).name, before);

    std::string longest;
    // Twenty-four letters of two bytes each, 48 bytes in UTF-8. The limit counts characters and
    // not bytes, so this passes while 25 plain letters are refused.
    for (int i = 0; i < 24; ++i) longest += "\u00e9";
    // Accented, Arabic and Japanese names and an emoji from beyond the 16-bit range must all be
    // stored exactly as sent. Arabic is written right to left without any of the refused direction
    // marks.
    for (const std::string& name :
         {std::string("Zo\u00eb"), std::string("\u0645\u062d\u0645\u062f"),
          std::string("\u65e5\u672c"), std::string("Ann \U0001F600"), longest}) {
        Reply r = Send(api::SetName(p.ctx, name), p);
        EXPECT_TRUE(r.Ok()) << json(name).dump() << r.text;
        EXPECT_EQ(Account(p.Id()).name, name);
    }
}

// The social network's name is not the player's typing: cleaned, never refused.
TEST_P(NameTest, SocialNameIsStoredWithoutBreakingCharacters) {
    // An override in front, a mark in the middle and a line separator at the end are taken out,
    // while the plain space stays, which leaves Ann Lee.
    Reply r =
        LoginFacebook("social-name-device", "fbname1", std::nullopt, "\u202EAnn\u200F Lee\u2028");
    ASSERT_TRUE(r.Ok()) << r.text;
    EXPECT_EQ(Account(std::stoll(r.User().userId)).name, "Ann Lee");
}

QUILL_ON_BOTH_BACKENDS(NameTest);

class FrontLimitsTest : public ServerTest {};

// A path answers a method it does not take with 405 and names the right one in the Allow header,
// as HTTP asks. OPTIONS gets no special treatment.
TEST_P(FrontLimitsTest, OptionsIsRefusedWithTheMethodsAPathTakes) {
    httplib::Client client("127.0.0.1", port);
    for (auto [path, allow] :
         {std::pair{"/Shop/processPurchase", "POST"}, std::pair{"/User/login", "POST"},
          std::pair{"/healthz", "GET"}, std::pair{"/readyz", "GET"}}) {
        auto res = client.Options(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 405) << path;
        EXPECT_EQ(res->get_header_value("Allow"), allow) << path;
    }
    // The same rule with an ordinary method: login takes POST only.
    auto get = client.Get("/User/login");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->get_header_value("Allow"), "POST");
}

TEST_P(FrontLimitsTest, BodiesUpTo64KiBAreRead) {
    // Builds a checkUpdate request of about the wanted size. The fixed members add a little on
    // top, so the size is checked after each call.
    auto withPadding = [](size_t bytes) {
        json body = {{"deviceId", "pad-device"},
                     {"appVersion", "1.0.0"},
                     {"deviceModel", "Phone"},
                     {"platform", "Android"},
                     {"osVersion", "14"},
                     {"language", "English"},
                     {"country", "US"},
                     {"bundleId", "com.lumenfold.bingo"},
                     {"pad", ""}};
        // Base64 turns 3 bytes into 4, so three quarters of the wanted size is filled: for 60 KiB
        // that is 46080 letters, which become 61440. The letter x encodes without any character
        // that Form has to escape, so the escapes do not add to it.
        body["pad"] = std::string(bytes * 3 / 4, 'x');
        return Form(body);
    };
    std::string big = withPadding(60 * 1024);
    // The two checks hold the body between 59 and 64 KiB. Without them a change to the fixed
    // members could push it over the limit unnoticed.
    ASSERT_GT(big.size(), 59u * 1024);
    ASSERT_LT(big.size(), 64u * 1024);
    Reply ok = PostRaw("/User/checkUpdate", "application/x-www-form-urlencoded", big);
    EXPECT_EQ(ok.http, 200);
    // The request succeeds as a whole, so the body was read to its end and the extra pad member
    // did no harm.
    EXPECT_TRUE(ok.Ok()) << ok.text.substr(0, 200);

    std::string huge = withPadding(70 * 1024);
    ASSERT_GT(huge.size(), 69u * 1024);
    Reply refused = PostRaw("/User/checkUpdate", "application/x-www-form-urlencoded", huge);
    // Unlike a bad member, which is refused with HTTP 200, a body that is too large gets its own
    // HTTP status, and the envelope repeats the reason for the game.
    EXPECT_EQ(refused.http, 413);
    EXPECT_EQ(refused.body["result"]["status"], static_cast<int>(Code::TooLarge)) << refused.text;
}

QUILL_ON_BOTH_BACKENDS(FrontLimitsTest);

}  // namespace
}  // namespace quill::server::test
