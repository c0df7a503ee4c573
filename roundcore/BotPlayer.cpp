/*
 * Steps a round frame by frame and taps with human-like delays. Play advances the core, draws a
 * due time for each new call and lets Act make at most one move per frame; _nextAt then holds the
 * next move back. _dueAt runs parallel to the core's calledNumbers, which is how Act learns when a
 * number may be tapped.
 */
#include "roundcore/BotPlayer.h"

namespace quill {
void BotPlayer::Play(RoundCore& core, std::uint64_t seed) {
    _draws.Seed(seed);
    _dueAt.clear();
    _nextAt = 0;
    // A tap lands on the next frame, before that frame's rules: as if made
    // right after the rules of the frame it was decided on.
    for (RoundTicks t = 0; !core.Finished() && t <= RoundCore::CallTime(80); t += FRAME) {
        core.AdvanceTo(t);
        if (core.Finished()) break;
        const double now = static_cast<double>(t) / RoundCore::TICKS_PER_SECOND;
        // One draw per call, in calling order, so entry k stays paired with call k even if several
        // calls came since the last frame.
        while (_dueAt.size() < static_cast<std::size_t>(core.Calls()))
            _dueAt.push_back(now + Draw(_options.reactMin, _options.reactMax));
        if (now < _nextAt) continue;
        // A frame without a move draws no pause, so the next frame tries again.
        if (Act(core, now)) _nextAt = now + Draw(_options.tapMin, _options.tapMax);
    }
}

bool BotPlayer::Act(RoundCore& core, double now) {
    for (int i = 0; i < core.CardCount(); ++i) {
        const CardBoard& board = core.Card(i);
        if (board.IsAutoDaub() || board.IsBingo() || core.IsBlocked(i) || !board.CheckBingo())
            continue;
        core.Claim(i);
        return true;
    }
    if (_options.usePower && PowerMeter::IsSpendable(core.Meter().Item()) &&
        !core.Meter().IsCoolTime()) {
        core.SpendPower();
        return true;
    }
    const auto& called = core.Counters().calledNumbers;
    auto due = [&](int number) {
        for (std::size_t k = 0; k < called.size() && k < _dueAt.size(); ++k) {
            if (called[k] == number) return _dueAt[k] <= now;
        }
        return false;
    };
    for (int i = 0; i < core.CardCount(); ++i) {
        const CardBoard& board = core.Card(i);
        if (board.IsAutoDaub() || board.IsBingo()) continue;
        for (int c = 0; c < board.CellCount(); ++c) {
            if (!board.WantsDaub(c) || !due(board.Cell(c).number)) continue;
            core.Daub(i, c);
            return true;
        }
    }
    return false;
}

}  // namespace quill
