// The shipped content is valid and complete; broken content is refused with
// the path of the member at fault.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/content/ContentLoader.h"

namespace quill::server {
namespace {

// The path comes from the source folder set at build time, so the tests find the content whatever
// folder they are run from.
std::string ShippedPath() {
    return std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json";
}

// A file that cannot be opened yields an empty string here, not an error; the parse in the
// broken-content test then throws on it, so a missing file still fails that test.
std::string ShippedText() {
    std::ifstream in(ShippedPath());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ContentLoaderTest, ShippedContentHasTheRoomsBonusesAndShop) {
    auto loaded = ContentLoader::LoadFile(ShippedPath());
    // This has to be an ASSERT: the next line dereferences the result, which holds content only
    // when the load succeeded.
    ASSERT_TRUE(loaded.ok()) << loaded.status().message();
    const GameContent& c = *loaded;
    ASSERT_EQ(c.rooms.size(), 16u);
    for (size_t i = 0; i < c.rooms.size(); ++i) {
        const Room& r = c.rooms[i];
        // Ids go up by 10 in file order, so index 0 is 10010, index 1 is 10020 and index 15 is
        // 10160.
        EXPECT_EQ(r.id, 10010 + 10 * int(i));
        if (i > 0) {
            // The rise is strict: two rooms may not open at the same level. The first room has
            // nothing before it and is skipped.
            EXPECT_GT(r.openLevel, c.rooms[i - 1].openLevel) << r.id;
        }
        EXPECT_GE(r.winMultiplier.size(), 3u);
        // Rows, columns, both diagonals and the four corners.
        std::set<std::vector<int>> patterns(r.winPatterns.begin(), r.winPatterns.end());
        // Cells are numbered down each column, 5 * column + row. The top row therefore steps by 5
        // and column B is 0 to 4. The lookup compares whole vectors, so the cells of a pattern
        // must also be listed in this rising order.
        EXPECT_TRUE(patterns.count({0, 5, 10, 15, 20})) << "top row";
        EXPECT_TRUE(patterns.count({0, 1, 2, 3, 4})) << "column B";
        // One diagonal steps by 6 (one column right, one row down), the other starts at 4 and
        // steps by 4. Both pass through cell 12, the centre.
        EXPECT_TRUE(patterns.count({0, 6, 12, 18, 24}));
        EXPECT_TRUE(patterns.count({4, 8, 12, 16, 20}));
        EXPECT_TRUE(patterns.count({0, 4, 20, 24}));
        EXPECT_LE(r.playerMin, r.playerMax);
    }
    // With the strict rise checked above, this makes the first room the only one open at level 1.
    EXPECT_EQ(c.rooms.front().openLevel, 1) << "a new player can play somewhere";
    ASSERT_EQ(c.tournamentRooms.size(), 1u);
    EXPECT_EQ(c.tournamentRooms[0].id, 20010);
    ASSERT_EQ(c.wheel.size(), 8u);
    EXPECT_EQ(c.wheel.back().p, 1000);
    // A set drops repeats, so the comparison asks that each of these kinds appears at least once
    // and that no other kind appears, however many slices share a kind.
    std::set<GoodsType> kinds;
    for (const Prize& p : c.wheel) kinds.insert(p.type);
    EXPECT_EQ(kinds, (std::set<GoodsType>{GoodsType::Coin, GoodsType::Ticket, GoodsType::Power}));
    EXPECT_EQ(c.calendarMonthly.size(), 4u);
    // The same check for the shop, which also sells keys; the wheel does not give them.
    std::set<GoodsType> tabs;
    for (const ShopProduct& p : c.shop) tabs.insert(p.type);
    EXPECT_EQ(tabs, (std::set<GoodsType>{GoodsType::Coin, GoodsType::Ticket, GoodsType::Key,
                                         GoodsType::Power}));
    EXPECT_EQ(c.LevelFor(0), 1);
    // The upper end of a level is exclusive: experience equal to ExpMax(1) is already level 2, and
    // one point less is still level 1.
    EXPECT_EQ(c.LevelFor(c.ExpMax(1)), 2);
    EXPECT_EQ(c.LevelFor(c.ExpMax(1) - 1), 1);
    // The last level has no following entry in levelExpMin to end it, yet its range must not be
    // empty.
    EXPECT_GT(c.ExpMax(int(c.levelExpMin.size())), c.ExpMin(int(c.levelExpMin.size())));
}

// Each case changes one thing in the shipped content and expects the message to hold the path of
// that place. The cases lean on the shipped layout: setting openLevel of room 3 to 1 is a fall
// only because the levels before it have already risen from 1. Moving rooms, offers or slices in
// the content can therefore require new indexes here.
TEST(ContentLoaderTest, BrokenContentNamesTheMemberAtFault) {
    const nlohmann::json shipped = nlohmann::json::parse(ShippedText());
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* expected;  // part of the message
    } cases[] = {
        {"missing config", [](auto& j) { j.erase("config"); }, "$.config: is missing"},
        {"price as text", [](auto& j) { j["rooms"][2]["cardPrice"] = "3"; },
         "$.rooms[2].cardPrice"},
        {"zero card price", [](auto& j) { j["rooms"][0]["cardPrice"] = 0; },
         "$.rooms[0].cardPrice"},
        {"cell outside the card", [](auto& j) { j["rooms"][1]["winPatterns"][0][0] = 25; },
         "$.rooms[1].winPatterns[0]"},
        {"duplicate room", [](auto& j) { j["rooms"][1]["id"] = 10010; }, "$.rooms[1].id"},
        {"falling open level", [](auto& j) { j["rooms"][3]["openLevel"] = 1; },
         "$.rooms[3].openLevel"},
        {"tournament id in classic rooms", [](auto& j) { j["rooms"][0]["id"] = 20020; },
         "$.rooms[0].id"},
        {"seven slices", [](auto& j) { j["wheel"]["slices"].erase(7); }, "$.wheel.slices"},
        {"wheel not ending at 1000", [](auto& j) { j["wheel"]["slices"][7]["p"] = 999; },
         "$.wheel.slices"},
        {"power prize without item", [](auto& j) { j["wheel"]["slices"][3].erase("item"); },
         "$.wheel.slices[3].item"},
        {"unknown goods", [](auto& j) { j["shop"][0]["type"] = "Gold"; }, "$.shop[0].type"},
        {"coin price with cents", [](auto& j) { j["shop"][6]["price"] = 10.5; }, "$.shop[6].price"},
        {"milestone on day 9",
         [](auto& j) { j["calendar"]["monthly"]["9"] = j["calendar"]["monthly"]["8"]; },
         "$.calendar.monthly.9"},
        {"falling level table", [](auto& j) { j["levels"][3] = 1; }, "$.levels[3]"},
        {"bad update version", [](auto& j) { j["config"]["updateVersion"] = "v1"; },
         "$.config.updateVersion"},
        {"tournament in a classic room", [](auto& j) { j["tournament"]["roomId"] = 20099; },
         "$.tournament.roomId"},
        {"reward ranks with a gap", [](auto& j) { j["tournament"]["rewards"][1]["rankMin"] = 3; },
         "$.tournament.rewards[1].rankMin"},
        {"chest of an unknown item",
         [](auto& j) { j["tournament"]["rewards"][0]["chest"]["itemGold"] = 1; },
         "$.tournament.rewards[0].chest.itemGold"},
        {"combo of two offers", [](auto& j) { j["promotions"][1]["offers"].erase(2); },
         "$.promotions[1].offers"},
        {"bundle offer for coins",
         [](auto& j) { j["promotions"][0]["offers"][0]["paymentMethod"] = "Coin"; },
         "$.promotions[0].offers[0].paymentMethod"},
        {"offer id twice",
         [](auto& j) { j["promotions"][1]["offers"][0]["offerId"] = "winter-small"; },
         "$.promotions[1].offers[0].offerId"},
        {"promotion ending before it starts", [](auto& j) { j["promotions"][0]["endTime"] = 0; },
         "$.promotions[0].endTime"},
        {"empty special gift",
         [](auto& j) {
             // Both amounts go to zero, since the gift is empty only then; the expected path names
             // the gift as a whole, not one of its amounts.
             j["social"]["specialGifts"][0]["coin"] = 0;
             j["social"]["specialGifts"][0]["ticket"] = 0;
         },
         "$.social.specialGifts[0]"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage of one from showing up in the next.
        nlohmann::json doc = shipped;
        c.change(doc);
        // The changed document is turned back into text so that it takes the same road as a file,
        // parser included.
        auto loaded = ContentLoader::Parse(doc.dump(2), "game.json");
        ASSERT_FALSE(loaded.ok()) << c.what;
        // Only a part of the message is compared, so its wording may change as long as the path
        // stays.
        EXPECT_NE(loaded.status().message().find(c.expected), std::string::npos)
            << c.what << ": " << loaded.status().message();
    }
}

TEST(ContentLoaderTest, SyntaxErrorsNameTheLine) {
    auto loaded = ContentLoader::Parse("{\n  \"config\": {\n    \"x\": ,\n  }\n}\n", "game.json");
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.status().message().find("game.json:3:"), std::string::npos)
        << loaded.status().message();
}

}  // namespace
}  // namespace quill::server
