/*
 * Hands out winner places: each accepted bingo lowers the count of places left and takes the next
 * rank, and the player's also add their prize to the round counters. Bingo only names an ending;
 * reports stay accepted until the caller calls Finish.
 */
#include "roundcore/RoundTally.h"

#include "common/util/Random.h"
#include "roundcore/RoundCounters.h"

namespace quill {

int RoundTally::SlotsFor(int opponents) {
    return static_cast<int>(static_cast<float>(opponents) * 0.4f);
}

RoundTally::Prize RoundTally::PrizeForRank(const ThemeModel& theme, int rank) {
    float m = 1.0f;
    // A room sent with fewer than three multipliers pays the base prize there.
    if (rank >= 1 && rank <= 3 && static_cast<std::size_t>(rank) <= theme.winMultiplier.size()) {
        m = theme.winMultiplier[rank - 1];
    }
    // Fractions are cut: a multiplier of 1.5 on 5 tickets pays 7.
    return {static_cast<int>(m * static_cast<float>(theme.bingoTicket)),
            static_cast<int>(m * static_cast<float>(theme.bingoCoin))};
}

RoundTally::Outcome RoundTally::Bingo(bool isMe, RoundCounters& data, int playerBingoCards,
                                      int playerCards) {
    Outcome out;
    if (_isGameFinish) return out;
    out.accepted = true;

    _remainCount -= 1;
    out.startPulse = _remainCount == 10;
    out.rank = ++_winners;

    if (isMe) {
        // The voice is a look, not a rule: the shared source, not the rules'.
        out.bingoVoice = Random::Range(1, 2);
        data.bingoCount = playerBingoCards;
        data.bingoPlaces.push_back(out.rank);
        static const ThemeModel none;
        const Prize prize = PrizeForRank(data.currentTheme ? *data.currentTheme : none, out.rank);
        EarnProperty& earn = data.earnProperty;
        earn.SetTicket(earn.Ticket() + prize.ticket);
        earn.SetCoin(earn.Coin() + prize.coin);
        earn.SetChest(earn.Chest() + 1);
    }

    // The count must fall to 10 for this cue: a round that starts with 10 places goes to 9 and
    // straight to Hit.
    if (_remainCount == 10) {
        out.cue = Cue::FewMoreBingos;
    } else if (_remainCount <= 9) {
        out.cue = Cue::Hit;
    }

    // Checked first, so a last card that also takes the last place ends as PerfectBingo. The test
    // below is <= 0 because a round with 2 opponents starts at 0 places and goes to -1.
    if (playerCards > 0 && playerBingoCards >= playerCards) {
        out.ending = Ending::PerfectBingo;
    } else if (_remainCount <= 0) {
        out.ending = Ending::FinishGame;
    }
    return out;
}

bool RoundTally::Finish() {
    if (_isGameFinish) return false;
    _isGameFinish = true;
    return true;
}

}  // namespace quill
