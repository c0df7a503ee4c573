// The pages the game's RATE and LIKE buttons open by default are served by
// the game's own server, to any browser.
#include <gtest/gtest.h>

#include "tests/server/ServerHarness.h"

namespace quill::server::test {
namespace {

class GamePagesServerTest : public ServerTest {};

TEST_P(GamePagesServerTest, RateAndLikeAreSmallPagesOfTheGame) {
    for (const char* path : {"/rate", "/like"}) {
        SCOPED_TRACE(path);
        Reply r = Get(path);
        EXPECT_EQ(r.http, 200);
        EXPECT_NE(r.text.find("<h1>Quillmoor</h1>"), std::string::npos) << r.text;
    }
}

QUILL_ON_BOTH_BACKENDS(GamePagesServerTest);

}  // namespace
}  // namespace quill::server::test
