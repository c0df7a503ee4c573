// The invite address answers a browser with a page whose game link carries
// the inviter, and never writes back what the address carried unescaped.
#include <gtest/gtest.h>

#include "server/http/InvitePage.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

TEST(InvitePageTest, EscapesAndKeepsOnlyAWholeNumberInTheGameLink) {
    EXPECT_EQ(HtmlEscape(R"(<a href="x">'&')"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;");
    const std::string page = InvitePage("42");
    EXPECT_NE(page.find(R"(href="quillmoor://invite?iu=42")"), std::string::npos) << page;
    for (const char* hostile : {R"("><script>alert(1)</script>)", "12&x=<b>", "-3", ""}) {
        SCOPED_TRACE(hostile);
        const std::string p = InvitePage(hostile);
        EXPECT_EQ(p.find("<script"), std::string::npos);
        EXPECT_EQ(p.find("<b>"), std::string::npos);
        EXPECT_NE(p.find(R"(href="quillmoor://invite")"), std::string::npos);
    }
}

class InvitePageServerTest : public ServerTest {};

TEST_P(InvitePageServerTest, TheServerAnswersABrowser) {
    Reply r = Get("/invite?iu=77");
    EXPECT_EQ(r.http, 200);
    EXPECT_NE(r.text.find("quillmoor://invite?iu=77"), std::string::npos) << r.text;
    Reply hostile = Get("/invite?iu=%3Cscript%3E");
    EXPECT_EQ(hostile.http, 200);
    EXPECT_EQ(hostile.text.find("<script>"), std::string::npos) << hostile.text;
}

QUILL_ON_BOTH_BACKENDS(InvitePageServerTest);

}  // namespace
}  // namespace quill::server::test
