// The wire inputs the game fills from GameData.
#include <gtest/gtest.h>

#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"

using namespace quill;
using namespace quill::api;

namespace {

RequestContext Guest() {
    RequestContext ctx;
    ctx.appVersion = "1.0.0";
    return ctx;
}

}  // namespace

TEST(RequestBodies, RoundReportTakesTheCountersOfGameData) {
    GameData data;
    ThemeModel room;
    room.id = 10020;
    data.currentTheme = room;
    data.cardCount = 4;
    data.autoDaubCount = 2;
    data.earnProperty.Clear();
    data.earnProperty.SetExp(120);
    data.usedProperty.SetItemBomb(5);
    RoundReport r = RoundReportOf(data);
    EXPECT_EQ(r.themeId, 10020);
    EXPECT_EQ(r.earnExp, 120);
    // Nobody sets the collection here. The -1 is what Clear() leaves, and the report must pass it
    // on unchanged rather than turn it into 0.
    EXPECT_EQ(r.earnCollection, -1);
    EXPECT_EQ(r.usedItemBomb, 5);
    EXPECT_EQ(r.autoDaubCount, 2);
}

TEST(RequestBodies, FacebookTokenGoesOnlyWithAFacebookSignIn) {
    GameData data;
    data.user.userId = "1001";
    // The token is passed in all three calls, but a fresh GameData has no Facebook sign-in, so the
    // first must drop it. Only loginProvider changes between this check and the next.
    EXPECT_FALSE(ForPlayer(Guest(), data, "EAAB").facebookToken);
    data.loginProvider = LoginProvider::Facebook;
    EXPECT_EQ(ForPlayer(Guest(), data, "EAAB").facebookToken, "EAAB");
    EXPECT_EQ(ForPlayer(Guest(), data, "EAAB").userId, "1001");
}
