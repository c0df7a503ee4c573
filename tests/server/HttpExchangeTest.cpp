// Targets as the transport splits them for the routes: the path decoded
// (a '+' stays), the query members decoded ('+' is a space), bad escapes
// kept as they came.
#include <gtest/gtest.h>

#include "server/http/HttpExchange.h"

namespace quill::server {
namespace {

TEST(HttpExchangeTest, SplitsAndDecodesTargets) {
    struct Case {
        const char* target;
        const char* path;
        HeaderList query;
    };
    const Case cases[] = {
        {"/healthz", "/healthz", {}},
        {"/invite?iu=42", "/invite", {{"iu", "42"}}},
        {"/s/ab%2Fc+d", "/s/ab/c+d", {}},
        {"/x?a=1+2&b=%41%zz&&c", "/x", {{"a", "1 2"}, {"b", "A%zz"}, {"c", ""}}},
        {"/p%2", "/p%2", {}},
        {"/q?k=%", "/q", {{"k", "%"}}},
    };
    for (const Case& c : cases) {
        std::string path;
        HeaderList query;
        SplitTarget(c.target, path, query);
        EXPECT_EQ(path, c.path) << c.target;
        EXPECT_EQ(query, c.query) << c.target;
    }
}

TEST(HttpExchangeTest, HeadersAreFoundInAnyCaseAndReplacedOnce) {
    HttpRequest req;
    req.headers = {{"accept-encoding", "gzip"}, {"Accept-Encoding", "br"}};
    EXPECT_EQ(req.Header("Accept-Encoding"), "gzip") << "the first of that name";
    EXPECT_EQ(req.Header("Authorization"), "");

    HttpAnswer res;
    res.SetHeader("Vary", "Accept-Encoding");
    res.SetHeader("vary", "Origin");
    ASSERT_EQ(res.headers.size(), 1u);
    EXPECT_EQ(res.Header("VARY"), "Origin");
}

}  // namespace
}  // namespace quill::server
