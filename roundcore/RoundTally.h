#pragma once
// The round's winner places and what the player's bingos pay. Every bingo,
// the player's or an opponent's, takes one place; the player's are paid
// into the round counters. The round scene plays the cues it answers.
#include <vector>

namespace quill {

struct RoundCounters;
struct ThemeModel;

class RoundTally {
  public:
    enum class Cue { None, FewMoreBingos, Hit };
    enum class Ending { None, PerfectBingo, FinishGame };

    struct Prize {
        int ticket = 0;
        int coin = 0;
    };

    struct Outcome {
        bool accepted = false;    // false once the round has ended
        int rank = 0;             // 1 for the first winner
        bool startPulse = false;  // the places counter just reached 10
        Cue cue = Cue::None;
        Ending ending = Ending::None;
        int bingoVoice = 0;  // the player's: "Bingo_1" or "Bingo_2"
    };

    // Four places per ten opponents, rounded down (2 opponents give none).
    static int SlotsFor(int opponents);
    // Places 1 to 3 pay the room's multiplier, later places the base prize.
    static Prize PrizeForRank(const ThemeModel& theme, int rank);

    explicit RoundTally(int opponents) : _remainCount(SlotsFor(opponents)) {}

    // A bingo report. For the player's it also sets bingoCount from
    // playerBingoCards, records the place and pays the prize and one chest.
    Outcome Bingo(bool isMe, RoundCounters& data, int playerBingoCards, int playerCards);

    // Marks the round ended; false if it already was.
    bool Finish();

    int RemainCount() const { return _remainCount; }
    int Winners() const { return _winners; }
    bool IsGameFinish() const { return _isGameFinish; }

  private:
    int _remainCount;
    int _winners = 0;
    bool _isGameFinish = false;
};

}  // namespace quill
