#pragma once
// The rules of one simulated opponent: a hidden card dealt like the
// player's, a power charge of its own, and the claim with a chance of
// overlooking a complete pattern. The `Player` component runs the reaction
// routine around it (the random wait, the cool-time timer, the report).
#include <cstdint>
#include <vector>

#include "roundcore/CardGrid.h"

namespace quill {

struct ThemeModel;

class PlayerBoard {
  public:
    class PlayerCell {
      public:
        int number = 0;
        bool IsDaub() const { return _isDaub; }
        void Daub() { _isDaub = true; }
        bool IsFreeDaub() const { return _isFreeDaub; }
        void FreeDaub() { _isFreeDaub = true; }

      private:
        bool _isDaub = false;
        bool _isFreeDaub = false;
    };

    // What one reaction to a called number did, for the routine to act on.
    struct Reaction {
        bool powerFired = false;    // start the cool time now
        int freeDaubIndex = -1;     // the power's free cell, if it was one
        bool instantClaim = false;  // the power gave an instant bingo
        int completePatterns = 0;
        bool patternClaim = false;  // a complete pattern was not overlooked
    };

    // Deals at once, the free centre included.
    PlayerBoard();

    // Uniform 2.0 .. 5.0 seconds: how long the opponent takes to react.
    static float DrawReactionDelay();

    // Steps 3 to 6 of a reaction, after the wait: the power, the daub, the
    // pattern count and the claim draw. When the power fires it resets the
    // charge and sets the cool time; ending the cool time is the caller's.
    Reaction React(int number, const ThemeModel& theme);
    // The same with the room's patterns as cell masks (PatternMasks of its
    // winPatterns), for rounds played by the thousand.
    Reaction React(int number, const ThemeModel& theme, const std::vector<std::uint32_t>& masks);
    // One bit per cell (1 << index); a pattern naming a cell the card lacks
    // gets a bit no card has, so it is never complete.
    static std::vector<std::uint32_t> PatternMasks(const std::vector<std::vector<int>>& patterns);

    int CountCompletePatterns(const std::vector<std::vector<int>>& patterns) const;

    const std::vector<PlayerCell>& Cells() const { return _cells; }
    int Power() const { return _power; }

    bool isBingo = false;     // claimed; later calls are ignored
    bool isCoolTime = false;  // the caller clears it 20 s after the power fired

  private:
    // Steps 3 and 4 (the power and the daub), and the claim draw after the count.
    void PowerAndDaub(int number, const ThemeModel& theme, Reaction& r);
    void DrawClaim(const ThemeModel& theme, Reaction& r);

    std::vector<PlayerCell> _cells;
    std::uint32_t _covered = 0;  // daubed or free cells, one bit each
    int _power = 0;
};

}  // namespace quill
