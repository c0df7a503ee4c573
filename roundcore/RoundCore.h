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

// What the round's screen shows of the rules' steps (the round scene).
class RoundListener {
  public:
    virtual ~RoundListener() = default;
    virtual void OnItemsPlaced() {}
    // After the opponents and the auto-daub cards have had the number.
    virtual void OnCall(int /*number*/) {}
    virtual void OnWinner(bool /*isMe*/, const RoundTally::Outcome& /*out*/) {}
    virtual void OnRoundEnd(RoundEnd /*why*/) {}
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

    // The round scene's way: the rules play on the game's counters and user
    // (looked up at each step: the game's data may be replaced mid-run), on
    // the cards it shows (their views report daubs and bingos back through
    // ChargePower and PlayerBingo) and on the scene's stream.
    void Bind(RoundCounters& (*counters)(), const UserModel& (*user)(), RuleRandom& stream,
              RoundListener* listener);
    // Deals the bound round at time 0 in this room onto these cards.
    void StartOn(const ThemeModel& room, const std::vector<CardBoard*>& cards);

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

    // A good daub's charge of the power meter (the cards' views call it).
    PowerMeter::Charge ChargePower();
    // A player's card reports its bingo (the cards' views call it).
    void PlayerBingo();
    // An opponent's claim; once per hidden card.
    void OpponentBingo(int opponent);
    // The meter offers anew from what the player owns (after a purchase).
    void RepickPowerItem();
    // The item SpendPower fired last.
    ItemType LastSpent() const { return _lastSpent; }
    bool Started() const { return _tally.has_value(); }

    // Opens the round's chests (at least one), each for one reward of the
    // room or, with a missing piece and the room's chance, the last for it.
    ChestOpening OpenChests(bool piecesMissing);

    int CardCount() const { return static_cast<int>(_boards.size()); }
    const CardBoard& Card(int i) const { return *_boards[static_cast<std::size_t>(i)]; }
    bool IsAutoDaub(int i) const { return Card(i).IsAutoDaub(); }
    bool IsBlocked(int i) const { return _blockedUntil[static_cast<std::size_t>(i)] > _now; }
    const PowerMeter& Meter() const { return _meter; }
    const RoundCounters& Counters() const { return Data(); }
    int Opponents() const { return static_cast<int>(_opponents.size()); }
    const PlayerBoard& Opponent(int i) const { return _opponents[i]; }
    int Slots() const { return _slots; }
    int SlotsLeft() const { return _tally ? _tally->RemainCount() : 0; }
    int Calls() const { return static_cast<int>(Data().calledNumbers.size()); }
    std::size_t BallsLeft() const { return _balls ? _balls->Size() : 0; }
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
    };
    // Installs the round's stream while a public call runs.
    struct Acting {
        explicit Acting(RoundCore& c) : scope(*c._stream) {}
        RuleRandom::Scope scope;
    };
    // Nothing left to run. In the game the crowd's reactions under way still
    // play out after the end (their claims count no more); the simulator
    // stops at the end.
    bool Idle() const { return _events.empty() || (Finished() && !_lookup); }
    RoundCounters& Data() const {
        return _lookup ? _lookup() : const_cast<RoundCounters&>(_counters);
    }
    const UserModel& User() const { return _userLookup ? _userLookup() : _user; }
    // The game's room is read at each step, as the scene always has.
    const ThemeModel& Room() const {
        const RoundCounters& d = Data();
        return _lookup && d.currentTheme ? *d.currentTheme : *_room;
    }
    void Reset();
    void DealCrowd(const ThemeModel& room);

    void Schedule(RoundTicks at, Kind kind, int arg = 0, int number = 0);
    void Run(const Event& e);
    void CallNext();
    void React(int opponent, int number);
    void Tally(bool isMe);
    void Finish(RoundEnd why);

    RuleRandom _rng;
    RuleRandom* _stream = &_rng;
    RoundCounters& (*_lookup)() = nullptr;
    const UserModel& (*_userLookup)() = nullptr;
    RoundListener* _listener = nullptr;
    const ThemeModel* _room = nullptr;
    std::vector<std::uint32_t> _patternMasks;
    UserModel _user;
    RoundCounters _counters;
    std::optional<BallStack> _balls;
    std::optional<RoundTally> _tally;
    std::vector<PlayerCard> _cards;  // the simulator's own
    std::vector<CardBoard*> _boards;
    std::vector<RoundTicks> _blockedUntil;
    ItemType _lastSpent = ItemType::None;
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
