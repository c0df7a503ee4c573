#pragma once
// What the tournament screens show, worked out from the server's records and
// the clock alone, so the screens only draw it: the four round boxes, the
// lobby's buttons, the time left, and the ranking list as pages arrive.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/records/TournamentModels.h"
#include "common/util/DateTime.h"

namespace quill::tournament {

constexpr int ROUNDS = 4;
constexpr int TOP_RANKERS = 3;

// A played box shows its cards and score; the open one is the next to play;
// the others wait behind it, or behind the end of the tournament.
enum class RoundBoxState { Played, Open, Locked };

struct RoundBoxView {
    RoundBoxState state = RoundBoxState::Locked;
    int cardCount = 0;
    int score = 0;
};

// Running means more than zero seconds are left before the end.
bool IsRunning(const TournamentModel& t, DateTime now);
std::array<RoundBoxView, ROUNDS> RoundBoxes(const TournamentModel& t, DateTime now);

// The lobby's buttons: play while a box is open, the extra round once the
// four are played, neither (and the calculating sign) after the end.
struct LobbyButtons {
    bool calculating = false;
    bool play = false;
    bool buyRound = false;
    bool leaderBoard = false;
    int roundsLeft = 0;
};
LobbyButtons Buttons(const TournamentModel& t, DateTime now);

// "hh:mm:ss" of the time left, whole days dropped; empty once it has ended.
std::string TimeLeftText(DateTime end, DateTime now);

// The rows of one ranking list. The server decides the page size; the list
// asks for the row after the last it holds while fewer than the server's
// total are shown.
class RankingList {
  public:
    enum class Tab { World, Friends };

    // Empties the list for a new tab or tournament; answers still on their
    // way for the old one are dropped.
    void Reset(Tab tab);
    // The "begin" of the next page to ask for when scrolled to the bottom,
    // or nothing; marks the request as in flight.
    std::optional<int> RequestNext(bool atBottom);
    // The first page of a reset list.
    int RequestFirst();
    // A page answered for `begin` (nullopt: the request failed). World rows
    // keep the server's ranks; a friends page is ordered by best score and
    // ranked by its place. A page that does not continue the list is dropped,
    // so no row is ever shown twice.
    void Answer(int begin, const std::optional<TournamentLeaderboardModel>& page);

    Tab tab() const { return _tab; }
    bool loading() const { return _loading; }
    int max() const { return _max; }
    const std::vector<TournamentUserModel>& rows() const { return _rows; }

  private:
    Tab _tab = Tab::World;
    bool _loading = false;
    int _max = 0;
    std::optional<int> _asked;
    std::vector<TournamentUserModel> _rows;
};

}  // namespace quill::tournament
