/*
 * Works out the state of the tournament screens from records and a given time, without touching
 * nodes or the network. The free functions are pure, so the same record and time give the same
 * result. RankingList holds state: RequestFirst or RequestNext notes the row asked for, and Answer
 * accepts only a page for that row.
 */
#include "game/tournament/TournamentBoard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace quill::tournament {

bool IsRunning(const TournamentModel& t, DateTime now) {
    return t.endTime > now;
}

std::array<RoundBoxView, ROUNDS> RoundBoxes(const TournamentModel& t, DateTime now) {
    std::array<RoundBoxView, ROUNDS> boxes{};
    // Capped at the number of boxes, so a record with a fifth round can't write past the array.
    // With two rounds played in a running tournament, boxes 0 and 1 are played, 2 is open and 3
    // stays locked.
    const int played = static_cast<int>(std::min<std::size_t>(t.record.size(), ROUNDS));
    for (int i = 0; i < played; ++i)
        boxes[i] = {RoundBoxState::Played, t.record[i].card, t.record[i].score};
    if (played < ROUNDS && IsRunning(t, now)) boxes[played].state = RoundBoxState::Open;
    return boxes;
}

LobbyButtons Buttons(const TournamentModel& t, DateTime now) {
    LobbyButtons b;
    if (!IsRunning(t, now)) {
        b.calculating = true;
        return b;
    }
    b.leaderBoard = true;
    const int entries = static_cast<int>(t.record.size());
    if (entries == ROUNDS) {
        b.buyRound = true;
    } else {
        b.play = true;
        b.roundsLeft = ROUNDS - entries;
    }
    return b;
}

std::string TimeLeftText(DateTime end, DateTime now) {
    using namespace std::chrono;
    if (end <= now) return "";
    const long long total = duration_cast<seconds>(end - now).count();
    char text[16];
    // For 90061 seconds, one day and 01:01:01, the remainder by 24 drops the day and the text is
    // "01:01:01".
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (total / 3600) % 24, (total / 60) % 60,
                  total % 60);
    return text;
}

void RankingList::Reset(Tab tab) {
    _tab = tab;
    _loading = false;
    _max = 0;
    _asked.reset();
    _rows.clear();
}

int RankingList::RequestFirst() {
    _loading = true;
    _asked = 0;
    return 0;
}

std::optional<int> RankingList::RequestNext(bool atBottom) {
    const int n = static_cast<int>(_rows.size());
    // With 20 rows of 50, the bottom asks for row 20; with 50 of 50 it asks for nothing.
    if (_loading || !atBottom || n == 0 || n >= _max) return std::nullopt;
    _loading = true;
    _asked = n;
    return n;
}

void RankingList::Answer(int begin, const std::optional<TournamentLeaderboardModel>& page) {
    if (!_asked || *_asked != begin) return;  // for a list since reset
    // Cleared before the page is examined, so a failed next page can be asked for again.
    _loading = false;
    _asked.reset();
    if (!page || begin != static_cast<int>(_rows.size())) return;
    if (_tab == Tab::World) {
        _max = page->rankMax;
        _rows.insert(_rows.end(), page->rankUsers.begin(), page->rankUsers.end());
        return;
    }
    // The total isn't taken over here, so _max stays 0 and RequestNext asks for no second friends
    // page. The stable sort keeps equal scores in the server's order, and they still get
    // consecutive ranks.
    std::vector<TournamentUserModel> friends = page->rankUsers;
    std::stable_sort(friends.begin(), friends.end(),
                     [](const auto& a, const auto& b) { return a.bestScore > b.bestScore; });
    for (std::size_t i = 0; i < friends.size(); ++i) friends[i].rank = static_cast<int>(i) + 1;
    _rows.insert(_rows.end(), friends.begin(), friends.end());
}

}  // namespace quill::tournament
