// The tournament lobby's boxes, buttons and timer across the end, and the
// ranking list's paging and ordering.
#include "game/tournament/TournamentBoard.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quill::tournament {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// The functions under test take the current time as an argument, so one fixed moment makes each
// case repeatable and lets the end be placed to the second.
const DateTime kNow = DateTime{std::chrono::seconds(1767225600)};

// Gives each played round its own values: three rounds score 100, 200 and 300 with 1, 2 and 3
// cards. A box showing another round's record would be noticed.
TournamentModel Tournament(int played, DateTime end) {
    TournamentModel t;
    t.endTime = end;
    for (int i = 0; i < played; ++i) t.record.push_back({100 * (i + 1), i + 1});
    return t;
}

TEST(TournamentBoardTest, BoxesAndButtonsFollowTheRecordAndTheEnd) {
    using S = RoundBoxState;
    // One row per situation, with the state of each box, the three buttons and the rounds left.
    // While the tournament runs, only the box after the last played one is open, and buying a
    // round is offered once all four are played. An end equal to now already counts as ended: play
    // and buy go off, no rounds are left, even with just one played, and calculating goes on.
    struct Case {
        const char* what;
        int played;
        DateTime end;
        std::array<S, ROUNDS> boxes;
        bool play, buy, calculating;
        int roundsLeft;
    } cases[] = {
        {"fresh", 0, kNow + hours(5), {S::Open, S::Locked, S::Locked, S::Locked}, 1, 0, 0, 4},
        {"three played",
         3,
         kNow + hours(5),
         {S::Played, S::Played, S::Played, S::Open},
         1,
         0,
         0,
         1},
        {"four played",
         4,
         kNow + hours(5),
         {S::Played, S::Played, S::Played, S::Played},
         0,
         1,
         0,
         0},
        {"ended exactly now", 1, kNow, {S::Played, S::Locked, S::Locked, S::Locked}, 0, 0, 1, 0},
        {"ended", 4, kNow - seconds(1), {S::Played, S::Played, S::Played, S::Played}, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        TournamentModel t = Tournament(c.played, c.end);
        auto boxes = RoundBoxes(t, kNow);
        for (int i = 0; i < ROUNDS; ++i) {
            EXPECT_EQ(boxes[i].state, c.boxes[i]) << c.what << " box " << i;
            // Boxes beyond the played rounds have no record behind them, so only their state is
            // checked.
            if (i < c.played) {
                EXPECT_EQ(boxes[i].score, 100 * (i + 1)) << c.what;
                EXPECT_EQ(boxes[i].cardCount, i + 1) << c.what;
            }
        }
        LobbyButtons b = Buttons(t, kNow);
        EXPECT_EQ(b.play, c.play) << c.what;
        EXPECT_EQ(b.buyRound, c.buy) << c.what;
        EXPECT_EQ(b.calculating, c.calculating) << c.what;
        // The leader board has no column in the table, because it is simply the opposite of
        // calculating.
        EXPECT_EQ(b.leaderBoard, !c.calculating) << c.what;
        EXPECT_EQ(b.roundsLeft, c.roundsLeft) << c.what;
    }
}

TEST(TournamentBoardTest, TheTimerDropsDaysAndStopsAtTheEnd) {
    // 26 hours and 61 seconds are 1 day, 2 hours, 1 minute and 1 second. The day is left out of
    // the text, so 02:01:01 remains.
    EXPECT_EQ(TimeLeftText(kNow + hours(26) + seconds(61), kNow), "02:01:01");
    EXPECT_EQ(TimeLeftText(kNow + seconds(1), kNow), "00:00:01");
    // Into the calculating pause and past it: nothing to count down to.
    EXPECT_EQ(TimeLeftText(kNow, kNow), "");
    EXPECT_EQ(TimeLeftText(kNow, kNow + hours(1)), "");
    // The same tournament is asked one second before its end and exactly at it, to pin the moment
    // at which play gives way to calculating.
    TournamentModel t = Tournament(2, kNow + seconds(1));
    EXPECT_TRUE(Buttons(t, kNow).play);
    EXPECT_TRUE(Buttons(t, kNow + seconds(1)).calculating) << "the second the end arrives";
}

// Builds count rows with ranks from firstRank on, so Page(120, 101, 20) holds ranks 101 to 120 of
// 120. The score falls as the rank rises, so ordering by either gives the same list.
TournamentLeaderboardModel Page(int max, int firstRank, int count) {
    TournamentLeaderboardModel p;
    p.rankMax = max;
    for (int i = 0; i < count; ++i) {
        TournamentUserModel u;
        u.rank = firstRank + i;
        u.bestScore = 100000 - u.rank;
        u.name = "P" + std::to_string(u.rank);
        p.rankUsers.push_back(u);
    }
    return p;
}

TEST(TournamentBoardTest, TheWorldListPagesToTheServersTotalWithoutRepeats) {
    // A request method returns the offset to ask the server for, or nullopt when nothing may be
    // asked. The caller hands the same offset back with the answer, and that is how the list tells
    // the awaited page from a late or repeated one.
    RankingList list;
    list.Reset(RankingList::Tab::World);
    EXPECT_EQ(list.RequestNext(true), std::nullopt) << "nothing before the first page";
    ASSERT_EQ(list.RequestFirst(), 0);
    EXPECT_EQ(list.RequestNext(true), std::nullopt) << "one request at a time";
    list.Answer(0, Page(120, 1, 50));
    EXPECT_EQ(list.RequestNext(false), std::nullopt) << "not at the bottom";
    // The next offset is the number of rows already held: 50 after the first page, 100 after the
    // second.
    ASSERT_EQ(list.RequestNext(true), 50);
    list.Answer(50, Page(120, 51, 50));
    // A repeated answer for a page already shown is dropped.
    list.Answer(50, Page(120, 51, 50));
    ASSERT_EQ(list.RequestNext(true), 100);
    // An empty answer ends the request without adding rows; otherwise the list would stay in
    // loading and never ask again.
    list.Answer(100, std::nullopt);  // failed: the same page is asked again
    ASSERT_EQ(list.RequestNext(true), 100);
    list.Answer(100, Page(120, 101, 20));
    EXPECT_EQ(list.RequestNext(true), std::nullopt) << "all rows are shown";
    ASSERT_EQ(list.rows().size(), 120u);
    // Ranks running from 1 to 120 without a gap show that no page was added twice or left out.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(list.rows()[i].rank, i + 1);

    // An answer for the list before a reset does not land in the new one.
    list.Reset(RankingList::Tab::World);
    // The new list now waits for offset 0, so the answer for 100 does not match. It adds no rows
    // and must not end the loading either.
    list.RequestFirst();
    list.Answer(100, Page(120, 101, 20));
    EXPECT_TRUE(list.rows().empty());
    EXPECT_TRUE(list.loading());
}

TEST(TournamentBoardTest, AFriendsPageIsOrderedByScoreAndRankedByPlace) {
    RankingList list;
    list.Reset(RankingList::Tab::Friends);
    TournamentLeaderboardModel p;
    p.rankMax = 3;
    // The first element names std::tuple, so the others can be plain braces. The values are rank,
    // score and name, with ranks that follow no order and two equal scores.
    for (auto [rank, score, name] :
         {std::tuple{7, 10, "a"}, {3, 30, "b"}, {5, 20, "c"}, {9, 20, "d"}}) {
        TournamentUserModel u;
        u.rank = rank;
        u.bestScore = score;
        u.name = name;
        p.rankUsers.push_back(u);
    }
    list.Answer(list.RequestFirst(), p);
    ASSERT_EQ(list.rows().size(), 4u);
    const char* names[] = {"b", "c", "d", "a"};  // equal scores keep the server's order
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.rows()[i].name, names[i]);
        // The server's ranks 3, 5, 9 and 7 are replaced by the place among the friends, 1 to 4.
        // Friends with equal scores get different places.
        EXPECT_EQ(list.rows()[i].rank, i + 1);
    }
    EXPECT_EQ(list.RequestNext(true), std::nullopt) << "friends come in one page";
}

}  // namespace
}  // namespace quill::tournament
