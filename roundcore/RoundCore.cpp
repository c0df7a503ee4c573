/*
 * Runs a round as a queue of timed events: Step takes the earliest, moves the clock to it and runs
 * it, and a call schedules the crowd's reactions and the next call. Bingos of the player and the
 * crowd meet in Tally, which can end the round through Finish. Start plays on the core's own
 * cards, counters and stream; Bind followed by StartOn plays on the caller's. Acting installs the
 * stream before the rules draw, so the order of the draws decides what a seed gives.
 */
#include "roundcore/RoundCore.h"

#include <algorithm>

#include "common/records/Define.h"

namespace quill {

RoundCore::RoundCore() = default;

// Two events at the same tick run in the order they were scheduled, by _seq; the heap alone would
// not keep that order. The narrowing casts limit arg to 32767 and number to 127.
void RoundCore::Schedule(RoundTicks at, Kind kind, int arg, int number) {
    _events.push(
        Event{at, _seq++, kind, static_cast<std::int16_t>(arg), static_cast<std::int8_t>(number)});
}

void RoundCore::Reset() {
    _events = {};
    _seq = 0;
    _now = 0;
    _endTime = 0;
    _end = RoundEnd::None;
    _firstBingoCalls = 0;
    _playerVersion = 0;
    _lastSpent = ItemType::None;
}

// The scene's order of draws: the calls, the crowd's size, the crowd's
// cards; the player's cards come next.
void RoundCore::DealCrowd(const ThemeModel& room) {
    _balls.emplace();
    const int opponents = rules::Range(room.playerMin, room.playerMax);
    _opponents.clear();
    _opponents.reserve(static_cast<std::size_t>(opponents));
    for (int i = 0; i < opponents; ++i) _opponents.emplace_back();
    // A new tally also makes Finished() false again, since that flag lives in it.
    _tally.emplace(opponents);
    _slots = _tally->RemainCount();
}

void RoundCore::Start(const RoundSetup& setup, std::uint64_t seed) {
    _rng.Seed(seed);
    _stream = &_rng;
    _lookup = nullptr;
    _userLookup = nullptr;
    Acting acting(*this);
    // Rooms change rarely between rounds: keep the copy the boards read.
    if (_room != setup.room || !_counters.currentTheme) {
        _room = setup.room;
        _counters.currentTheme = *setup.room;
        _patternMasks = PlayerBoard::PatternMasks(setup.room->winPatterns);
    }
    _user = setup.user;
    _counters.ClearRound();
    _counters.cardCount = setup.cards;
    _counters.autoDaubCount = setup.autoDaub;
    Reset();
    _meter = PowerMeter();
    DealCrowd(*_room);

    _cards.clear();
    // Sized once, before the loop: the boards and _boards hold pointers into this vector, and
    // growing it later would leave them dangling.
    _cards.resize(static_cast<std::size_t>(setup.cards));
    _boards.clear();
    for (int n = 1; n <= setup.cards; ++n) {
        PlayerCard& card = _cards[static_cast<std::size_t>(n - 1)];
        card.hook.core = this;
        card.board = CardBoard(_counters, &card.hook);
        card.board.SetCallsOnlyGrow();
        // With 4 cards and autoDaub 1, n = 4 gives 1 >= 1 and n = 3 gives 1 >= 2, so only the last
        // card daubs by itself.
        if (setup.autoDaub >= setup.cards - (n - 1)) card.board.SetAutoDaub();
        _boards.push_back(&card.board);
    }
    _blockedUntil.assign(_boards.size(), 0);
    for (CardBoard* board : _boards) board->Deal();

    Schedule(ITEMS_AT, Kind::Items);
    Schedule(FIRST_CALL_AT, Kind::Call);
}

void RoundCore::Bind(RoundCounters& (*counters)(), const UserModel& (*user)(), RuleRandom& stream,
                     RoundListener* listener) {
    _lookup = counters;
    _userLookup = user;
    _stream = &stream;
    _listener = listener;
}

// Call Bind first. The cards stay the caller's and must outlive the round; _cards is left empty,
// so Daub, which indexes it, is only for rounds begun with Start.
void RoundCore::StartOn(const ThemeModel& room, const std::vector<CardBoard*>& cards) {
    Acting acting(*this);
    _room = &room;
    _patternMasks = PlayerBoard::PatternMasks(room.winPatterns);
    Reset();
    DealCrowd(room);
    _cards.clear();
    _boards = cards;
    _blockedUntil.assign(_boards.size(), 0);
    for (CardBoard* board : _boards) board->Deal();
    Schedule(ITEMS_AT, Kind::Items);
    Schedule(FIRST_CALL_AT, Kind::Call);
}

// A bound round can answer NEVER while Step still has reactions to run, because Idle() ignores the
// end there.
RoundTicks RoundCore::NextEventTime() const {
    return Finished() || _events.empty() ? NEVER : _events.top().at;
}

void RoundCore::Step() {
    if (Idle()) return;
    Acting acting(*this);
    // Copied and popped before it runs, because handlers push new events, timed from _now.
    const Event e = _events.top();
    _events.pop();
    _now = e.at;
    Run(e);
}

void RoundCore::AdvanceTo(RoundTicks t) {
    while (!Idle() && _events.top().at <= t) Step();
    if (t > _now) _now = t;
}

// With a call due at 6 s, StandAt(6 s) leaves it waiting while AdvanceTo(6 s) runs it.
void RoundCore::StandAt(RoundTicks t) {
    while (!Idle() && _events.top().at < t) Step();
    if (t > _now) _now = t;
}

void RoundCore::RunToEnd() {
    while (!Idle()) Step();
}

void RoundCore::Run(const Event& e) {
    switch (e.kind) {
        case Kind::Items:
            if (_listener) _listener->OnItemsPlaced();
            for (CardBoard* board : _boards) board->SetDefaultItems();
            break;
        case Kind::Call:
            CallNext();
            break;
        case Kind::Reaction:
            React(e.arg, e.number);
            break;
        case Kind::OpponentCool:
            _opponents[static_cast<std::size_t>(e.arg)].isCoolTime = false;
            break;
        case Kind::MeterCool:
            _meter.EndCoolTime();
            ++_playerVersion;
            break;
        case Kind::Unlock:
            // Nothing to undo: IsBlocked compares the lock's end with _now. The new version tells
            // the player that a card can be claimed again.
            ++_playerVersion;
            break;
    }
}

void RoundCore::CallNext() {
    if (Finished()) return;
    // This end comes one CALL_EVERY after the last number, which leaves the crowd five seconds to
    // claim on it.
    if (_balls->Empty()) {
        Finish(RoundEnd::AllCalls);
        return;
    }
    const int number = _balls->Take();
    // Recorded before the cards hear it, so a first bingo on the 4th number counts 4 calls.
    Data().calledNumbers.push_back(number);
    ++_playerVersion;
    if (_listener) _listener->OnCall(number);
    for (std::size_t i = 0; i < _opponents.size(); ++i) {
        // A claimed hidden card no longer looks at the calls.
        if (_opponents[i].isBingo) continue;
        const RoundTicks wait = Seconds(PlayerBoard::DrawReactionDelay());
        Schedule(_now + wait, Kind::Reaction, static_cast<int>(i), number);
    }
    for (CardBoard* board : _boards) {
        board->CheckAutoDaub(number);
        // An auto-daub bingo can end the round; then no further card hears the number and no call
        // follows.
        if (Finished()) return;
    }
    Schedule(_now + CALL_EVERY, Kind::Call);
}

void RoundCore::React(int opponent, int number) {
    PlayerBoard& board = _opponents[static_cast<std::size_t>(opponent)];
    const PlayerBoard::Reaction r =
        _lookup ? board.React(number, Room()) : board.React(number, *_room, _patternMasks);
    if (r.powerFired) Schedule(_now + COOL_TIME, Kind::OpponentCool, opponent);
    if (r.instantClaim || r.patternClaim) OpponentBingo(opponent);
}

PowerMeter::Charge RoundCore::ChargePower() {
    Acting acting(*this);
    const PowerMeter::Charge c = _meter.ChargePower(User(), Data().usedProperty);
    if (c.filled) ++_playerVersion;
    return c;
}

// Neither this nor SpendPower looks at the charge, so call it on a full meter.
void RoundCore::RepickPowerItem() {
    Acting acting(*this);
    _meter.ClearItem();
    _meter.SetPowerItem(User(), Data().usedProperty);
    ++_playerVersion;
}

bool RoundCore::SpendPower() {
    Acting acting(*this);
    const ItemType spent = _meter.Spend(Data().usedProperty);
    if (spent == ItemType::None) return false;
    _lastSpent = spent;
    // One item covers every card, those with a bingo too.
    for (CardBoard* board : _boards) board->SetItem(spent);
    Schedule(_now + COOL_TIME, Kind::MeterCool);
    ++_playerVersion;
    return true;
}

void RoundCore::Claim(int card) {
    CardBoard& board = *_boards[static_cast<std::size_t>(card)];
    if (IsBlocked(card) || board.IsAutoDaub() || Finished()) return;
    Acting acting(*this);
    if (!board.OnClickBingo()) {
        RoundTicks& until = _blockedUntil[static_cast<std::size_t>(card)];
        // A claim failed at 30 s locks the card until 36 s; at 36 s exactly IsBlocked is false
        // again.
        until = _now + BAD_CLAIM_LOCK;
        Schedule(until, Kind::Unlock, card);
    }
}

void RoundCore::PlayerBingo() {
    if (!_tally || Finished()) return;
    if (_firstBingoCalls == 0) _firstBingoCalls = Calls();
    Tally(true);
}

void RoundCore::OpponentBingo(int opponent) {
    PlayerBoard& board = _opponents[static_cast<std::size_t>(opponent)];
    // One hidden card is one bingo: a second claim would take a second place.
    if (board.isBingo) return;
    board.isBingo = true;
    Tally(false);
}

void RoundCore::Tally(bool isMe) {
    if (!_tally || Finished()) return;
    // Counted afresh from the boards, so a card must already be marked when it reports its bingo.
    const int bingoCards = static_cast<int>(std::count_if(
        _boards.begin(), _boards.end(), [](const CardBoard* b) { return b->IsBingo(); }));
    const RoundTally::Outcome out =
        _tally->Bingo(isMe, Data(), bingoCards, static_cast<int>(_boards.size()));
    if (!out.accepted) return;
    if (_listener) _listener->OnWinner(isMe, out);
    if (out.ending == RoundTally::Ending::PerfectBingo) {
        Finish(RoundEnd::EveryCard);
    } else if (out.ending == RoundTally::Ending::FinishGame) {
        Finish(RoundEnd::SlotsGone);
    }
}

ChestOpening RoundCore::OpenChests(bool piecesMissing) {
    Acting acting(*this);
    const ThemeModel& room = Room();
    ChestOpening out;
    out.chests = std::max(1, Data().earnProperty.Chest());
    const int n = out.chests;
    // Drawn once, only where a piece is left to give.
    if (room.id <= Define::THEME_RANGE_TOURNAMENT && piecesMissing)
        out.piece = rules::Range(0, 99) < room.chestCollection * n;
    for (int i = 0; i < n; ++i) {
        // The piece takes the place of the last chest's reward. With chestCollection 5 and 3
        // chests it comes on draws 0 to 14, 15 in 100.
        if (out.piece && i == n - 1) break;
        std::array<RewardType, 4> kinds = {RewardType::Exp, RewardType::Ticket, RewardType::Coin,
                                           RewardType::Key};
        // Taking the first of four shuffled kinds makes each equally likely. The gains are only
        // returned; the counters are left alone.
        rules::Shuffle(kinds);
        switch (kinds[0]) {
            case RewardType::Exp:
                out.exp += room.chestExp;
                break;
            case RewardType::Ticket:
                out.ticket += room.chestTicket;
                break;
            case RewardType::Coin:
                out.coin += room.chestCoin;
                break;
            default:
                out.key += room.chestKey;
                break;
        }
    }
    return out;
}

// Only the first call gets through, so the first reason and its time stay, and OnRoundEnd is sent
// once.
void RoundCore::Finish(RoundEnd why) {
    if (!_tally || !_tally->Finish()) return;
    _end = why;
    _endTime = _now;
    if (_listener) _listener->OnRoundEnd(why);
}

}  // namespace quill
