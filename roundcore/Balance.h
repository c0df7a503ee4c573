#pragma once
// Many rounds of the game's rules per room and card count, spread over
// threads (each owns its RoundCore, its player model and its streams), and
// what they add up to: the chances and places, the calls to the first bingo,
// how rounds end, what a round pays against what it costs, the progress
// through levels, rooms and collections, and the session economy per hour.
// The content warnings read the same figures.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "roundcore/BotPlayer.h"
#include "roundcore/PlayerModel.h"
#include "roundcore/SimContent.h"

namespace quill {

struct BalanceOptions {
    std::vector<int> rooms;        // room ids; empty: every room
    std::vector<int> cards{1, 6};  // card counts (clamped to each room's maximum)
    bool autoDaub = false;         // every card daubs itself (rounds of 3+ cards)
    long rounds = 2000;            // per room and card count
    std::uint64_t seed = 1;
    int threads = 0;  // 0: every core
    PlayerStyle player = PlayerStyle::Casual();
    // The game's round bot frame by frame instead (BotPlayer): round i of a
    // run seeded s is then the game's round i of `--seed s --autoplay`.
    bool bot = false;
    double betweenRounds = 30;  // seconds of card selection, countdown and popups per round
    double hoursPerDay = 1;     // play per day, over which the daily bonuses spread
};

// One round's outcome, as the statistics count it.
struct RoundOutcome {
    int bingos = 0;  // the player's cards with a bingo
    int places = 0;
    int callsToFirstBingo = 0;  // 0: no bingo
    int calls = 0;
    RoundEnd end = RoundEnd::None;
    double seconds = 0;  // from the deal to the end
    Purse earned;        // the round's counters with the opened chests
    int chests = 0;
    int itemsUsed = 0;  // power items fired
    bool piece = false;
};

// Sums over the rounds of one room and card count.
struct RoomStats {
    int content = 0;  // index of the content file
    int roomId = 0;
    int cards = 0;
    int autoDaub = 0;
    long rounds = 0;
    long withBingo = 0;
    long places = 0;
    long endSlots = 0, endCards = 0, endCalls = 0;
    std::array<long, 76> firstBingo{};  // rounds by calls to the first bingo
    double seconds = 0;
    Purse earned;  // tickets, coins, keys, experience, power items (none: items only cost)
    long chests = 0;
    long pieces = 0;
    Purse cost;  // card tickets, auto-daub coins, chest keys, power items fired

    void Add(const RoundOutcome& r, const ThemeModel& room);
    void Merge(const RoomStats& o);

    double Chance() const { return rounds ? double(withBingo) / rounds : 0; }
    double PlacesPerRound() const { return rounds ? double(places) / rounds : 0; }
    double Per(double sum) const { return rounds ? sum / rounds : 0; }
    // Over the rounds with a bingo; 0 without any.
    double FirstBingoMean() const;
    int FirstBingoPercentile(double p) const;
    // Seconds a round takes with the time between rounds.
    double RoundSeconds(double between) const { return Per(seconds) + between; }
    // Tickets back per ticket paid.
    double TicketReturn() const { return cost.ticket > 0 ? earned.ticket / cost.ticket : 0; }
    double NetTicketsPerHour(double between) const;
};

// Progress of one account that always plays the highest open room.
struct Progress {
    int cards = 0;
    std::vector<double> roundsToLevel;                 // [i]: rounds from the start to level i + 1
    std::vector<std::pair<int, double>> roundsToRoom;  // room id, rounds to open it
    std::vector<std::pair<int, double>> roundsToCollection;  // room id, rounds to fill it there
    std::vector<int> levelOfRoom;                            // not used outside
};

// Sources and sinks of each currency per hour of play.
struct Economy {
    int roomId = 0, cards = 0;
    double roundsPerHour = 0;
    Purse rounds;      // what the rounds pay
    Purse levelBonus;  // the daily level bonus, the wheel and the calendar, per hour
    Purse wheel;
    Purse calendar;
    Purse sinks;  // card tickets, auto-daub coins, chest keys
};

struct BalanceReport {
    std::vector<RoomStats> stats;                 // by content, then room, then card count
    std::vector<std::vector<Progress>> progress;  // by content, then card count
    std::vector<std::vector<Economy>> economy;    // by content, then room and card count
    long roundsPlayed = 0;
    double wallSeconds = 0;
};

// Plays every room and card count of every content file. progress(done,
// total) is called from the calling thread now and then.
BalanceReport RunBalance(const std::vector<SimContent>& contents, const BalanceOptions& options,
                         const std::function<void(long, long)>& progress = {});

// One round on a core and player of the caller's (a thread's own).
RoundOutcome PlayOneRound(RoundCore& core, PlayerModel& player, const ThemeModel& room,
                          const UserModel& user, int cards, int autoDaub, std::uint64_t runSeed,
                          std::uint64_t index);

RoundOutcome PlayBotRound(RoundCore& core, BotPlayer& bot, const ThemeModel& room,
                          const UserModel& user, int cards, int autoDaub, std::uint64_t runSeed,
                          std::uint64_t index);

// Content warnings.
struct BalanceLimits {
    double ticketFloor = 0;       // a casual player's ticket return below it (0: off)
    double maxLevelRounds = 400;  // rounds for one level above it (0: off)
};

struct BalanceWarning {
    std::string rule;  // "pump", "floor", "level", "collection"
    int content = 0;
    std::string text;
};

std::vector<BalanceWarning> CheckBalance(const std::vector<SimContent>& contents,
                                         const BalanceReport& report, const BalanceLimits& limits);

const char* RoundEndName(RoundEnd end);

}  // namespace quill
