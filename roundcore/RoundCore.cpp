#include "roundcore/RoundCore.h"

#include <algorithm>

#include "common/records/Define.h"

namespace quill {

RoundCore::RoundCore() = default;

void RoundCore::Schedule(RoundTicks at, Kind kind, int arg, int number) {
    _events.push(
        Event{at, _seq++, kind, static_cast<std::int16_t>(arg), static_cast<std::int8_t>(number)});
}

void RoundCore::Start(const RoundSetup& setup, std::uint64_t seed) {
    _rng.Seed(seed);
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
    _events = {};
    _seq = 0;
    _now = 0;
    _endTime = 0;
    _end = RoundEnd::None;
    _firstBingoCalls = 0;
    _playerVersion = 0;
    _meter = PowerMeter();

    // The scene's order of draws: the calls, the crowd's size, the crowd's
    // cards, then the player's cards.
    _balls.emplace();
    const ThemeModel& room = *_room;
    const int opponents = rules::Range(room.playerMin, room.playerMax);
    _opponents.clear();
    _opponents.reserve(static_cast<std::size_t>(opponents));
    for (int i = 0; i < opponents; ++i) _opponents.emplace_back();
    _tally.emplace(opponents);
    _slots = _tally->RemainCount();

    _cards.clear();
    _cards.resize(static_cast<std::size_t>(setup.cards));
    for (int n = 1; n <= setup.cards; ++n) {
        PlayerCard& card = _cards[static_cast<std::size_t>(n - 1)];
        card.hook.core = this;
        card.board = CardBoard(_counters, &card.hook);
        card.board.SetCallsOnlyGrow();
        if (setup.autoDaub >= setup.cards - (n - 1)) card.board.SetAutoDaub();
    }
    for (PlayerCard& card : _cards) card.board.Deal();

    Schedule(ITEMS_AT, Kind::Items);
    Schedule(FIRST_CALL_AT, Kind::Call);
}

RoundTicks RoundCore::NextEventTime() const {
    return Finished() || _events.empty() ? NEVER : _events.top().at;
}

void RoundCore::Step() {
    if (Finished() || _events.empty()) return;
    Acting acting(*this);
    const Event e = _events.top();
    _events.pop();
    _now = e.at;
    Run(e);
}

void RoundCore::AdvanceTo(RoundTicks t) {
    while (!Finished() && !_events.empty() && _events.top().at <= t) Step();
    if (t > _now) _now = t;
}

void RoundCore::StandAt(RoundTicks t) {
    while (!Finished() && !_events.empty() && _events.top().at < t) Step();
    if (t > _now) _now = t;
}

void RoundCore::RunToEnd() {
    while (!Finished() && !_events.empty()) Step();
}

void RoundCore::Run(const Event& e) {
    switch (e.kind) {
        case Kind::Items:
            for (PlayerCard& card : _cards) card.board.SetDefaultItems();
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
            ++_playerVersion;
            break;
    }
}

void RoundCore::CallNext() {
    if (_balls->Empty()) {
        Finish(RoundEnd::AllCalls);
        return;
    }
    const int number = _balls->Take();
    _counters.calledNumbers.push_back(number);
    ++_playerVersion;
    for (std::size_t i = 0; i < _opponents.size(); ++i) {
        // A claimed hidden card no longer looks at the calls.
        if (_opponents[i].isBingo) continue;
        const RoundTicks wait = Seconds(PlayerBoard::DrawReactionDelay());
        Schedule(_now + wait, Kind::Reaction, static_cast<int>(i), number);
    }
    for (PlayerCard& card : _cards) {
        card.board.CheckAutoDaub(number);
        if (Finished()) return;
    }
    Schedule(_now + CALL_EVERY, Kind::Call);
}

void RoundCore::React(int opponent, int number) {
    PlayerBoard& board = _opponents[static_cast<std::size_t>(opponent)];
    const PlayerBoard::Reaction r = board.React(number, *_room, _patternMasks);
    if (r.powerFired) Schedule(_now + COOL_TIME, Kind::OpponentCool, opponent);
    if (r.instantClaim || r.patternClaim) OpponentBingo(opponent);
}

void RoundCore::ChargePower() {
    if (_meter.ChargePower(_user, _counters.usedProperty).filled) ++_playerVersion;
}

bool RoundCore::SpendPower() {
    if (Finished()) return false;
    Acting acting(*this);
    const ItemType spent = _meter.Spend(_counters.usedProperty);
    if (spent == ItemType::None) return false;
    // One item covers every card, those with a bingo too.
    for (PlayerCard& card : _cards) card.board.SetItem(spent);
    Schedule(_now + COOL_TIME, Kind::MeterCool);
    ++_playerVersion;
    return true;
}

void RoundCore::Claim(int card) {
    PlayerCard& c = _cards[static_cast<std::size_t>(card)];
    if (IsBlocked(card) || c.board.IsAutoDaub() || Finished()) return;
    Acting acting(*this);
    if (!c.board.OnClickBingo()) {
        c.blockedUntil = _now + BAD_CLAIM_LOCK;
        Schedule(c.blockedUntil, Kind::Unlock, card);
    }
}

void RoundCore::PlayerBingo() {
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
    const int bingoCards = static_cast<int>(std::count_if(
        _cards.begin(), _cards.end(), [](const PlayerCard& c) { return c.board.IsBingo(); }));
    const RoundTally::Outcome out =
        _tally->Bingo(isMe, _counters, bingoCards, static_cast<int>(_cards.size()));
    if (!out.accepted) return;
    if (out.ending == RoundTally::Ending::PerfectBingo) {
        Finish(RoundEnd::EveryCard);
    } else if (out.ending == RoundTally::Ending::FinishGame) {
        Finish(RoundEnd::SlotsGone);
    }
}

ChestOpening RoundCore::OpenChests(bool piecesMissing) {
    Acting acting(*this);
    const ThemeModel& room = *_room;
    ChestOpening out;
    out.chests = std::max(1, _counters.earnProperty.Chest());
    const int n = out.chests;
    // Drawn once, only where a piece is left to give.
    if (room.id <= Define::THEME_RANGE_TOURNAMENT && piecesMissing)
        out.piece = rules::Range(0, 99) < room.chestCollection * n;
    for (int i = 0; i < n; ++i) {
        if (out.piece && i == n - 1) break;
        std::array<RewardType, 4> kinds = {RewardType::Exp, RewardType::Ticket, RewardType::Coin,
                                           RewardType::Key};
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

void RoundCore::Finish(RoundEnd why) {
    if (!_tally || !_tally->Finish()) return;
    _end = why;
    _endTime = _now;
}

}  // namespace quill
