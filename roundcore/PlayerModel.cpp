/*
 * Plays a round by jumping between moments instead of stepping through frames. Play compares the
 * player's next act with the core's next event and goes to the earlier one. Notice turns new calls
 * into due times per card, NextAct finds when something can be done, and Act does one thing.
 * Notice has to run before the other two look up a called number, and a changed PlayerVersion
 * tells Play that its plan is out of date.
 */
#include "roundcore/PlayerModel.h"

#include <algorithm>

namespace quill {
double PlayerModel::Draw(double min, double max) {
    // An empty range, such as the 0..0 claim look of the Perfect style, returns min without using
    // up a draw.
    if (!(max > min)) return min;
    return std::uniform_real_distribution<double>(min, max)(_rng);
}

void PlayerModel::Notice(const RoundCore& core) {
    const auto& called = core.Counters().calledNumbers;
    const int cards = std::min(core.CardCount(), MAX_CARDS);
    // _due grows in step with calledNumbers, so its size is the index of the first call not yet
    // noticed.
    while (_due.size() < called.size()) {
        const int k = static_cast<int>(_due.size());
        const int number = called[static_cast<std::size_t>(k)];
        if (number >= 0 && number < 76) _callIndex[static_cast<std::size_t>(number)] = k;
        // Counted from the call itself, not from now, and drawn once for all cards; only
        // overlooking is drawn card by card.
        const RoundTicks seen = core.CallTime(k) + DrawTicks(_style.reactMin, _style.reactMax);
        std::array<RoundTicks, MAX_CARDS> due{};
        for (int c = 0; c < cards; ++c) {
            const bool overlooked = _style.missChance > 0 && Draw(0, 1) < _style.missChance;
            due[static_cast<std::size_t>(c)] = overlooked ? RoundCore::NEVER : seen;
        }
        // What a card overlooked at the last call, it sees with this one.
        if (k > 0) {
            // If a card overlooked call 4, it sees that number at the moment it notices call 5.
            // With no further call the entry stays NEVER. The reference is used up before the
            // push_back below, which may move the entries.
            auto& last = _due[static_cast<std::size_t>(k - 1)];
            for (int c = 0; c < cards; ++c) {
                if (last[static_cast<std::size_t>(c)] == RoundCore::NEVER)
                    last[static_cast<std::size_t>(c)] = seen;
            }
        }
        _due.push_back(due);
    }
}

// Valid only for a number already called and noticed. _callIndex is not cleared between rounds, so
// callers check WantsDaub first.
RoundTicks PlayerModel::DueOf(int card, int number) const {
    const int k = _callIndex[static_cast<std::size_t>(number)];
    return _due[static_cast<std::size_t>(k)][static_cast<std::size_t>(card)];
}

// Claim and power times are drawn when the chance first shows and then kept, so planning again
// does not restart the wait. They go back to NEVER when the chance is gone.
RoundTicks PlayerModel::NextAct(const RoundCore& core) {
    RoundTicks next = RoundCore::NEVER;
    const int cards = std::min(core.CardCount(), MAX_CARDS);
    for (int i = 0; i < cards; ++i) {
        auto& claimAt = _claimAt[static_cast<std::size_t>(i)];
        const CardBoard& board = core.Card(i);
        if (board.IsAutoDaub() || board.IsBingo() || core.IsBlocked(i)) continue;
        if (!board.CheckBingo()) {
            claimAt = RoundCore::NEVER;
            continue;
        }
        if (claimAt == RoundCore::NEVER)
            claimAt = core.Now() + DrawTicks(_style.claimMin, _style.claimMax);
        next = std::min(next, claimAt);
    }
    const PowerMeter& meter = core.Meter();
    if (_style.usePower && PowerMeter::IsSpendable(meter.Item()) && !meter.IsCoolTime()) {
        if (_powerAt == RoundCore::NEVER)
            _powerAt = core.Now() + DrawTicks(_style.powerMin, _style.powerMax);
        next = std::min(next, _powerAt);
    } else {
        _powerAt = RoundCore::NEVER;
    }
    for (int i = 0; i < cards; ++i) {
        const CardBoard& board = core.Card(i);
        if (board.IsAutoDaub() || board.IsBingo()) continue;
        for (int c = 0; c < board.CellCount(); ++c) {
            if (board.WantsDaub(c)) next = std::min(next, DueOf(i, board.Cell(c).number));
        }
    }
    // Work already due still waits out the pause: due at 10.0 s with _nextAt at 10.3 s, it is done
    // at 10.3 s.
    return next == RoundCore::NEVER ? next : std::max(next, _nextAt);
}

bool PlayerModel::Act(RoundCore& core) {
    const RoundTicks now = core.Now();
    const int cards = std::min(core.CardCount(), MAX_CARDS);
    // A complete card first: a place claimed late may be a place lost.
    for (int i = 0; i < cards; ++i) {
        const CardBoard& board = core.Card(i);
        if (board.IsAutoDaub() || board.IsBingo() || core.IsBlocked(i)) continue;
        if (_claimAt[static_cast<std::size_t>(i)] > now || !board.CheckBingo()) continue;
        core.Claim(i);
        _claimAt[static_cast<std::size_t>(i)] = RoundCore::NEVER;
        ++_claims;
        return true;
    }
    if (_powerAt <= now && _style.usePower && PowerMeter::IsSpendable(core.Meter().Item()) &&
        !core.Meter().IsCoolTime()) {
        // Cleared before spending, so a refused power gets a newly drawn wait at the next plan.
        _powerAt = RoundCore::NEVER;
        if (core.SpendPower()) {
            ++_powers;
            return true;
        }
    }
    for (int i = 0; i < cards; ++i) {
        const CardBoard& board = core.Card(i);
        if (board.IsAutoDaub() || board.IsBingo()) continue;
        for (int c = 0; c < board.CellCount(); ++c) {
            if (!board.WantsDaub(c) || DueOf(i, board.Cell(c).number) > now) continue;
            core.Daub(i, c);
            ++_taps;
            return true;
        }
    }
    return false;
}

void PlayerModel::Play(RoundCore& core, std::uint64_t seed) {
    _rng.seed(seed);
    _due.clear();
    _claimAt.fill(RoundCore::NEVER);
    _powerAt = RoundCore::NEVER;
    _nextAt = 0;
    _taps = _claims = _powers = 0;
    // A starting value meant to differ from the core's version, so the first pass makes a plan.
    std::uint64_t version = ~std::uint64_t{0};
    RoundTicks act = RoundCore::NEVER;
    while (!core.Finished()) {
        if (core.PlayerVersion() != version) {
            version = core.PlayerVersion();
            Notice(core);
            act = NextAct(core);
        }
        const RoundTicks event = core.NextEventTime();
        // Neither side has anything left to do, so the loop would have no moment to move to.
        if (act == RoundCore::NEVER && event == RoundCore::NEVER) break;
        if (act > event) {
            core.Step();
            continue;
        }
        // The player's act comes before the rules' events of the same moment.
        core.StandAt(act);
        const bool acted = Act(core);
        // Set before NextAct runs, which uses _nextAt as the earliest time for the following act.
        if (acted) _nextAt = core.Now() + DrawTicks(_style.tapMin, _style.tapMax);
        // Takes in the change the act itself made, since the next plan is made right here. If
        // nothing was done, NEVER lets the core's events run until the version changes, instead of
        // trying the same moment again and again.
        version = core.PlayerVersion();
        act = acted ? NextAct(core) : RoundCore::NEVER;
    }
}

}  // namespace quill
