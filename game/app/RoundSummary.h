#pragma once
// The one line the bots print per round: what was called, the bingos with
// their places, and the counters earned and used, read from GameData.
#include <string>

namespace quill {

class GameData;

std::string RoundSummaryLine(const GameData& data, int roundNumber);

}  // namespace quill
