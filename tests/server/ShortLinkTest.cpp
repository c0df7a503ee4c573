// Short invite links: one code per account, kept across asks, and the short
// address leads a browser to its inviter's invite page and a game to its
// inviter.
#include <httplib.h>

#include <gtest/gtest.h>

#include "common/wire/Requests.h"
#include "server/rules/SocialRules.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Checks short invite codes from both ends: the signed-in account that asks for its code, and the
// browser or game that follows it. CodeOf fetches a code through the API, and Open requests the
// short address over plain HTTP to see the raw redirect. The tests then alter a real code to get
// near misses, which must lead nowhere.
class ShortLinkTest : public ServerTest {
  protected:
    // A failed request is recorded without stopping the test, and a missing code comes back as an
    // empty string.
    std::string CodeOf(const Player& p) {
        Reply r = Send(api::GetShortLink(p.ctx), p);
        EXPECT_TRUE(r.Ok()) << r.text;
        return r.body.value("code", "");
    }
    // Status and Location of a GET, without following the redirect.
    std::pair<int, std::string> Open(const std::string& path) {
        // An httplib client does not follow redirects unless told to, so the 302 itself is
        // returned. Status 0 means no answer arrived at all.
        httplib::Client client("127.0.0.1", port);
        auto res = client.Get(path.c_str());
        if (!res) return {0, ""};
        return {res->status, res->get_header_value("Location")};
    }
};

TEST_P(ShortLinkTest, OneCodePerAccountLeadingToItsInvitePage) {
    Player a = Login("short-a");
    Player b = Login("short-b");
    const std::string codeA = CodeOf(a);
    const std::string codeB = CodeOf(b);
    EXPECT_TRUE(ShortCodeOk(codeA)) << codeA;
    EXPECT_TRUE(ShortCodeOk(codeB)) << codeB;
    EXPECT_NE(codeA, codeB);
    // Asking a second time must return the first code, not make a new one.
    EXPECT_EQ(CodeOf(a), codeA);

    EXPECT_EQ(Open("/s/" + codeA), std::make_pair(302, "/invite?iu=" + a.userId));
    EXPECT_EQ(Open("/s/" + codeB), std::make_pair(302, "/invite?iu=" + b.userId));
}

TEST_P(ShortLinkTest, UnknownAndMalformedCodesAreNotFound) {
    Player a = Login("short-c");
    const std::string code = CodeOf(a);
    std::string other = code;
    // Changes only the first character, so the code keeps its length but is certain to differ: a
    // leading 'a' becomes 'b', and anything else becomes 'a'.
    other[0] = other[0] == 'a' ? 'b' : 'a';
    for (const std::string& path :
         {"/s/" + other, "/s/" + code + "x", "/s/" + code.substr(1), std::string("/s/ABCDEFGH"),
          std::string("/s/%27%3B--xx"), std::string("/s/")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Open(path).first, 404);
    }
}

TEST_P(ShortLinkTest, AGameResolvesACodeToItsInviterWithoutASession) {
    Player a = Login("short-f");
    const std::string code = CodeOf(a);
    api::RequestContext stranger = Device("short-g");  // not signed in at all
    Reply r = Send(api::ResolveShortLink(stranger, code), "");
    ASSERT_TRUE(r.Ok()) << r.text;
    // The answer carries the id as a number while the player holds it as text. A missing field
    // reads as 0 and fails the comparison.
    EXPECT_EQ(std::to_string(r.body.value("inviteUserId", int64_t{0})), a.userId);

    std::string other = code;
    other[0] = other[0] == 'a' ? 'b' : 'a';
    for (const std::string& bad :
         {other, code + "x", std::string("ABCDEFGH"), std::string("'; --xx"), code.substr(1)}) {
        SCOPED_TRACE(bad);
        Reply no = Send(api::ResolveShortLink(stranger, bad), "");
        EXPECT_FALSE(no.Ok());
        EXPECT_FALSE(no.body.contains("inviteUserId"));
    }
}

TEST_P(ShortLinkTest, AskingNeedsTheAccountsSession) {
    Player a = Login("short-d");
    Player b = Login("short-e");
    // The request names one account but carries the other's session token, so a valid session
    // alone must not be enough.
    Reply r = Send(api::GetShortLink(a.ctx), b.token);
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.body.value("code", "").empty());
}

QUILL_ON_BOTH_BACKENDS(ShortLinkTest);

}  // namespace
}  // namespace quill::server::test
