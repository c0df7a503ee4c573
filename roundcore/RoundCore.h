#pragma once
// One round of the game's rules on a virtual clock, stepping from event to
// event (the countdown's cell items, each call, each opponent's reaction,
// the end of a cool time) instead of frame by frame: the deal, the calls
// every five seconds, the opponents' hidden cards, the player's cards with
// auto-daub, the power meter, the claims, the winner places and the round's
// counters. It is made of the very classes the round scene plays on
// (CardBoard, PlayerBoard, PowerMeter, RoundTally, BallStack), drawing from
// its own stream, so one core per thread runs rounds side by side.
//
// A player (a person's model, or a test) acts between events through Daub,
// Claim and SpendPower.
#include <array>
#include <cstdint>
#include <queue>
#include <vector>

#include "common/records/UserModel.h"
#include "roundcore/BallStack.h"
#include "roundcore/CardBoard.h"
#include "roundcore/PlayerBoard.h"
#include "roundcore/PowerMeter.h"
#include "roundcore/RoundCounters.h"
#include "roundcore/RoundTally.h"
#include "roundcore/RuleRandom.h"

namespace quill {

using RoundTicks = std::int64_t;

struct RoundSetup {
    const ThemeModel* room = nullptr;  // must outlive the round
    int cards = 1;
    int autoDaub = 0;  // the last cards daub by themselves
    // The power items the player owns (the meter offers only those).
    UserModel user;
};

enum class RoundEnd { None, SlotsGone, EveryCard, AllCalls };

// What the round's chests gave when opened with keys (the reward popup).
struct ChestOpening {
    int chests = 0;
    int exp = 0, ticket = 0, coin = 0, key = 0;
    bool piece = false;
};

class RoundCore {
  public:
    static constexpr RoundTicks TICKS_PER_SECOND = 60000;
    static constexpr RoundTicks Seconds(double s) {
        return static_cast<RoundTicks>(s * TICKS_PER_SECOND + (s >= 0 ? 0.5 : -0.5));
    }
    // The game's timings: cell items 5 s after the start, the first call 1 s
    // later, then one every 5 s; items and opponents cool 20 s; a failed
    // claim locks the card 6 s.
    static constexpr RoundTicks ITEMS_AT = 5 * TICKS_PER_SECOND;
    static constexpr RoundTicks FIRST_CALL_AT = 6 * TICKS_PER_SECOND;
    static constexpr RoundTicks CALL_EVERY = 5 * TICKS_PER_SECOND;
    static constexpr RoundTicks COOL_TIME = 20 * TICKS_PER_SECOND;
    static constexpr RoundTicks BAD_CLAIM_LOCK = 6 * TICKS_PER_SECOND;
    static constexpr RoundTicks NEVER = INT64_MAX;

    RoundCore();
    RoundCore(const RoundCore&) = delete;
    RoundCore& operator=(const RoundCore&) = delete;

    // Deals a fresh round at time 0 on the stream seeded so.
    void Start(const RoundSetup& setup, std::uint64_t seed);

    bool Finished() const { return _tally && _tally->IsGameFinish(); }
    RoundEnd End() const { return _end; }
    RoundTicks Now() const { return _now; }
    RoundTicks NextEventTime() const;
    // Runs the next event (no-op once finished).
    void Step();
    // Runs every event up to and including t, then stands at t.
    void AdvanceTo(RoundTicks t);
    // Runs the events before t, then stands at t (a player's act at t comes
    // before the events of that moment).
    void StandAt(RoundTicks t);
    // To the end of the round with nobody acting for the player.
    void RunToEnd();

    // The player's acts, at Now().
    void Daub(int card, int cell) {
        Acting a(*this);
        _cards[card].board.OnClick(cell);
    }
    // The claim button: a bingo, or the card locked for six seconds.
    void Claim(int card);
    // Fires the item the full meter offers onto every card; false when none.
    bool SpendPower();

    // Opens the round's chests (at least one), each for one reward of the
    // room or, with a missing piece and the room's chance, the last for it.
    ChestOpening OpenChests(bool piecesMissing);

    int CardCount() const { return static_cast<int>(_cards.size()); }
    const CardBoard& Card(int i) const { return _cards[i].board; }
    bool IsAutoDaub(int i) const { return _cards[i].board.IsAutoDaub(); }
    bool IsBlocked(int i) const { return _cards[i].blockedUntil > _now; }
    const PowerMeter& Meter() const { return _meter; }
    const RoundCounters& Counters() const { return _counters; }
    int Opponents() const { return static_cast<int>(_opponents.size()); }
    const PlayerBoard& Opponent(int i) const { return _opponents[i]; }
    int Slots() const { return _slots; }
    int SlotsLeft() const { return _tally ? _tally->RemainCount() : 0; }
    int Calls() const { return static_cast<int>(_counters.calledNumbers.size()); }
    // When the i-th number was called.
    static constexpr RoundTicks CallTime(int i) { return FIRST_CALL_AT + CALL_EVERY * i; }
    // Calls made when the player's first bingo came; 0 without one.
    int CallsToFirstBingo() const { return _firstBingoCalls; }
    RoundTicks EndTime() const { return _endTime; }
    // Grows whenever something the player may act on changed (a call, the
    // meter cooling down, a card unlocking).
    std::uint64_t PlayerVersion() const { return _playerVersion; }

  private:
    enum class Kind : std::uint8_t { Items, Call, Reaction, OpponentCool, MeterCool, Unlock };
    struct Event {
        RoundTicks at;
        std::uint32_t seq;
        Kind kind;
        std::int16_t arg;
        std::int8_t number;
        bool operator>(const Event& o) const { return at != o.at ? at > o.at : seq > o.seq; }
    };
    struct Hook : CardView {
        RoundCore* core = nullptr;
        void OnChargePower() override { core->ChargePower(); }
        void OnBingo() override { core->PlayerBingo(); }
    };
    struct PlayerCard {
        CardBoard board;
        Hook hook;
        RoundTicks blockedUntil = 0;
    };
    // Installs the round's stream while a public call runs.
    struct Acting {
        explicit Acting(RoundCore& c) : scope(c._rng) {}
        RuleRandom::Scope scope;
    };

    void Schedule(RoundTicks at, Kind kind, int arg = 0, int number = 0);
    void Run(const Event& e);
    void CallNext();
    void React(int opponent, int number);
    void ChargePower();
    void PlayerBingo();
    void OpponentBingo(int opponent);
    void Tally(bool isMe);
    void Finish(RoundEnd why);

    RuleRandom _rng;
    const ThemeModel* _room = nullptr;
    std::vector<std::uint32_t> _patternMasks;
    UserModel _user;
    RoundCounters _counters;
    std::optional<BallStack> _balls;
    std::optional<RoundTally> _tally;
    std::vector<PlayerCard> _cards;
    std::vector<PlayerBoard> _opponents;
    PowerMeter _meter;
    std::priority_queue<Event, std::vector<Event>, std::greater<Event>> _events;
    std::uint32_t _seq = 0;
    RoundTicks _now = 0;
    RoundTicks _endTime = 0;
    RoundEnd _end = RoundEnd::None;
    int _slots = 0;
    int _firstBingoCalls = 0;
    std::uint64_t _playerVersion = 0;
};

}  // namespace quill
