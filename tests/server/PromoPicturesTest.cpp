// The server hands out the promotion pictures of its content itself, and
// nothing else from its disk.
#include <gtest/gtest.h>

#include "server/content/ContentLoader.h"
#include "server/http/PromoPictures.h"
#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

// Checks which promotion pictures the server gives out, first by name alone and then over HTTP.
// The name check maps a plain file name to its picture type and gives nothing for paths, other
// types or bare extensions. The server tests then fetch every picture that the shipped content
// names, and try some paths that lead elsewhere.
TEST(PromoPicturesTest, OnlyPlainPictureNamesAreServable) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"winter-bundle.svg", "image/svg+xml"},
        {"Icon_2.png", "image/png"},
        {"..", std::nullopt},
        {"../content/game.json", std::nullopt},
        {"..svg", std::nullopt},
        {".svg", std::nullopt},
        {"a/b.svg", std::nullopt},
        {"a\\b.svg", std::nullopt},
        {"a.svg.json", std::nullopt},
        {"game.json", std::nullopt},
        {"a b.svg", std::nullopt},
        {"noext", std::nullopt},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(PromoPictureType(name), type) << name;
}

class PromoPicturesServerTest : public ServerTest {};

TEST_P(PromoPicturesServerTest, EveryShippedPromotionPictureIsServedAndNothingElse) {
    auto content =
        ContentLoader::LoadFile(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json");
    ASSERT_TRUE(content.ok());
    // With no promotions the loop below would pass without checking anything.
    ASSERT_FALSE(content->promotions.empty());
    for (const Promotion& p : content->promotions) {
        for (const std::string& url : {p.imageUrl, p.iconUrl, p.bannerUrl}) {
            SCOPED_TRACE(url);
            // Relative to the server, so a fresh install finds them.
            ASSERT_EQ(url.rfind("/promo/", 0), 0u);
            Reply r = Get(url);
            EXPECT_EQ(r.http, 200);
            // Looks at the body as well as the status, so an error page sent with 200 would not
            // pass.
            EXPECT_EQ(r.text.rfind("<svg", 0), 0u);
        }
    }
    for (const char* hostile : {"/promo/..%2Fcontent%2Fgame.json", "/promo/../content/game.json",
                                "/promo/%2E%2E", "/promo/game.json", "/promo/missing.svg"}) {
        SCOPED_TRACE(hostile);
        Reply r = Get(hostile);
        EXPECT_NE(r.http, 200);
        // The content file is the target of several of these paths, and this word would give away
        // its text in an answer of any status.
        EXPECT_EQ(r.text.find("promotions"), std::string::npos);
    }
}

QUILL_ON_BOTH_BACKENDS(PromoPicturesServerTest);

}  // namespace
}  // namespace quill::server::test
