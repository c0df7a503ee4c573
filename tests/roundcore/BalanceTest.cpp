/*
 * Checks the simulator's balance report from four sides: against rounds replayed singly, against
 * edited content, against its warning rules, and against hand-worked daily bonuses. Content parses
 * the shipped game.json into a tree, lets an edit change it, and sends the result through
 * ParseSimContent, so edited and plain content take the same path. RunBalance then plays the rooms
 * and card counts that Small lists, from one fixed seed. With several contents the tests read the
 * stats by position, so the order in which contents are listed matters.
 */
#include "roundcore/Balance.h"

#include <fstream>
#include <sstream>

#include "common/records/JsonRecord.h"

namespace quill {
namespace {

// A file that can't be opened fails no check here: the stream stays empty and so does the returned
// string, and the trouble shows when Content parses it.
std::string ShippedText() {
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The parse is checked with EXPECT, not ASSERT, because this function returns a value; after a
// failed parse the test goes on with whatever c holds.
SimContent Content(const std::function<void(Json&)>& edit = {}) {
    Json doc = Json::parse(ShippedText());
    // The default edit is an empty std::function, which would throw if called.
    if (edit) edit(doc);
    SimContent c;
    std::string error;
    EXPECT_TRUE(ParseSimContent(doc.dump(), c, error)) << error;
    c.path = "game.json";
    return c;
}

// Returns a reference into doc, so an assignment through it changes the tree that Content dumps.
// It is good only as long as doc's rooms array is left as it is.
Json& RoomOf(Json& doc, int id) {
    for (Json& r : doc["rooms"])
        if (r["id"] == id) return r;
    throw std::runtime_error("no room");
}

BalanceOptions Small(std::vector<int> rooms, std::vector<int> cards, long rounds) {
    BalanceOptions o;
    o.rooms = std::move(rooms);
    o.cards = std::move(cards);
    o.rounds = rounds;
    o.seed = 5;
    o.threads = 3;
    return o;
}

// The report is asked for with three threads while the replay below is a plain loop, so the two
// agree only if the seed and the round index settle a round.
TEST(BalanceTest, TotalsAreTheSumsOfTheRoundsPlayedOneByOne) {
    const std::vector<SimContent> contents{Content()};
    const BalanceOptions o = Small({10010, 10040}, {1, 4}, 150);
    const BalanceReport report = RunBalance(contents, o);
    // Two rooms by two card counts give 4 rows, and 4 rows of 150 rounds give the 600 below.
    ASSERT_EQ(report.stats.size(), 4u);
    EXPECT_EQ(report.roundsPlayed, 600);
    for (const RoomStats& s : report.stats) {
        const ThemeModel& room = *contents[0].Room(s.roomId);
        // One core and one player serve all 150 rounds of a row; only the index i tells the rounds
        // apart.
        RoundCore core;
        PlayerModel player(o.player);
        RoomStats sum;
        sum.cards = s.cards;
        for (long i = 0; i < o.rounds; ++i)
            sum.Add(PlayOneRound(core, player, room, contents[0].newAccount, s.cards, 0, o.seed,
                                 static_cast<std::uint64_t>(i)),
                    room);
        SCOPED_TRACE(std::to_string(s.roomId) + " x" + std::to_string(s.cards));
        EXPECT_EQ(s.rounds, o.rounds);
        EXPECT_EQ(s.withBingo, sum.withBingo);
        EXPECT_EQ(s.places, sum.places);
        // Each round must be counted under exactly one of the three endings.
        EXPECT_EQ(s.endSlots + s.endCards + s.endCalls, s.rounds);
        EXPECT_EQ(s.endSlots, sum.endSlots);
        EXPECT_EQ(s.firstBingo, sum.firstBingo);
        EXPECT_DOUBLE_EQ(s.earned.ticket, sum.earned.ticket);
        EXPECT_DOUBLE_EQ(s.earned.coin, sum.earned.coin);
        EXPECT_DOUBLE_EQ(s.earned.exp, sum.earned.exp);
        EXPECT_DOUBLE_EQ(s.earned.key, sum.earned.key);
        EXPECT_EQ(s.chests, sum.chests);
        EXPECT_EQ(s.pieces, sum.pieces);
        EXPECT_DOUBLE_EQ(s.cost.items, sum.cost.items);
        // A chest costs one key, so the keys spent equal the chests counted.
        EXPECT_DOUBLE_EQ(s.cost.key, double(s.chests));
        // At four cards over 150 rounds this comes to 600 times the card price.
        EXPECT_DOUBLE_EQ(s.cost.ticket, double(room.cardPrice) * s.cards * o.rounds);
        // Keeps the equalities above from passing on rounds that earned nothing.
        EXPECT_GT(s.earned.exp, 0);
    }
}

TEST(BalanceTest, ContentEditsMoveTheFiguresTheRightWay) {
    // Halving the crowd of a room halves its winner places; the player, who
    // races fewer rivals for fewer places, wins about as often but places less.
    const std::vector<SimContent> contents{
        Content(), Content([](Json& doc) {
            Json& r = RoomOf(doc, 10050);
            r["playerMin"] = r["playerMin"].get<int>() / 2;
            r["playerMax"] = r["playerMax"].get<int>() / 2;
        }),
        // Opponents that overlook their bingos far more often leave more to the player.
        Content([](Json& doc) { RoomOf(doc, 10050)["playerMiss"] = 900; }),
        // A dearer card pays back less per ticket.
        Content([](Json& doc) { RoomOf(doc, 10050)["cardPrice"] = 6; })};
    const BalanceReport report = RunBalance(contents, Small({10050}, {4}, 1500));
    // One room and one card count leave one row per content, in the order listed above: base,
    // halved crowd, blind opponents, dear card.
    ASSERT_EQ(report.stats.size(), 4u);
    const RoomStats& base = report.stats[0];
    const RoomStats& halved = report.stats[1];
    const RoomStats& blind = report.stats[2];
    const RoomStats& dear = report.stats[3];
    EXPECT_LT(halved.PlacesPerRound(), base.PlacesPerRound());
    EXPECT_LT(halved.Chance(), base.Chance());
    EXPECT_GT(blind.Chance(), base.Chance());
    // The 0.5 is slack for sampling noise: the mean may dip a little below the base, but not by
    // half or more.
    EXPECT_GT(blind.FirstBingoMean(), base.FirstBingoMean() - 0.5);
    EXPECT_LT(dear.TicketReturn(), base.TicketReturn());
}

// Each rule is tried twice, on a baseline where it must stay silent and on the same baseline with
// one edit that must trip it. Warnings of other rules are ignored.
TEST(BalanceTest, WarningsTripOnCraftedContent) {
    struct Case {
        const char* rule;
        std::function<void(Json&)> edit;
        BalanceLimits limits;
    };
    const std::vector<Case> cases = {
        {"pump", [](Json& doc) { RoomOf(doc, 10010)["bingoTicket"] = 60; }, {}},
        {"floor", [](Json& doc) { RoomOf(doc, 10010)["cardPrice"] = 20; }, {0.5, 0}},
        {"level",
         [](Json& doc) {
             // The first step is 100 wide and the second 99999900, which has to trip the rule
             // under the limits given below.
             doc["levels"] = Json::array({0, 100, 100000000});
         },
         {0, 400}},
        {"collection", [](Json& doc) { RoomOf(doc, 10010)["chestCollection"] = 0; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The shipped rooms pay back several tickets per ticket; the sound
        // baseline pays one ticket a place and no chest tickets.
        auto sound = [](Json& doc) {
            RoomOf(doc, 10010)["bingoTicket"] = 1;
            RoomOf(doc, 10010)["chestTicket"] = 0;
        };
        const std::vector<SimContent> plain{Content(sound)};
        const std::vector<SimContent> crafted{Content([&](Json& doc) {
            // The baseline goes in first; the other way round its bingoTicket of 1 would overwrite
            // the 60 of the pump case.
            sound(doc);
            c.edit(doc);
        })};
        const BalanceOptions o = Small({10010}, {4}, 300);
        auto rules = [&](const std::vector<SimContent>& contents) {
            std::vector<std::string> out;
            for (const auto& w : CheckBalance(contents, RunBalance(contents, o), c.limits))
                out.push_back(w.rule);
            return out;
        };
        const auto before = rules(plain);
        const auto after = rules(crafted);
        EXPECT_EQ(std::count(before.begin(), before.end(), c.rule), 0);
        // A rule may warn more than once for one content, so at least one is asked for and not
        // exactly one.
        EXPECT_GE(std::count(after.begin(), after.end(), c.rule), 1);
    }
}

TEST(BalanceTest, DailyBonusesAreReadAsTheirMeanDay) {
    const SimContent c = Content([](Json& doc) {
        doc["wheel"]["slices"] = Json::parse(
            R"([{"id":0,"p":500,"type":"Coin","value":100},{"id":1,"p":1000,"type":"Ticket","value":10}])");
        doc["calendar"]["weekly"] =
            Json::parse(R"([[{"type":"Ticket","value":7}],[{"type":"Coin","value":70}]])");
        doc["calendar"]["monthly"] = Json::parse(R"({"30":[{"type":"Key","value":30}]})");
    });
    // The p values are cumulative out of 1000: the coin slice takes 0 to 500 and the ticket slice
    // 500 to 1000. Half of 100 coins is 50, half of 10 tickets is 5.
    EXPECT_DOUBLE_EQ(c.wheelPerDay.coin, 50);
    EXPECT_DOUBLE_EQ(c.wheelPerDay.ticket, 5);
    // Days 1, 3, … 29 pay 7 tickets, days 2 … 30 pay 70 coins; day 30 a key each.
    EXPECT_DOUBLE_EQ(c.calendarPerDay.ticket, 15 * 7 / 30.0);
    EXPECT_DOUBLE_EQ(c.calendarPerDay.coin, 15 * 70 / 30.0);
    EXPECT_DOUBLE_EQ(c.calendarPerDay.key, 1);
    EXPECT_EQ(c.LevelBonusTickets(25, 1), 30 + 2 + 10);
}

}  // namespace
}  // namespace quill
