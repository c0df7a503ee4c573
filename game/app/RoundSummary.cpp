/*
 * Formats the counters GameData holds at the moment of the call into one line, without a trailing
 * newline and without changing the data.
 */
#include "game/app/RoundSummary.h"

#include <sstream>

#include "game/net/GameData.h"

namespace quill {

std::string RoundSummaryLine(const GameData& data, int roundNumber) {
    const EarnProperty& e = data.earnProperty;
    const UsedProperty& u = data.usedProperty;
    std::ostringstream line;
    // Without a current theme the room is printed as 0, so the line can be built even when no room
    // is set.
    line << "round " << roundNumber << ": room " << (data.currentTheme ? data.currentTheme->id : 0)
         << ", " << data.cardCount << " cards (" << data.autoDaubCount << " auto), "
         << data.calledNumbers.size() << " numbers called, " << data.bingoCount
         << " bingos, places [";
    // The space goes before every place but the first: places 3 and 7 give [3 7], and no places
    // give [].
    for (std::size_t i = 0; i < data.bingoPlaces.size(); ++i)
        line << (i ? " " : "") << data.bingoPlaces[i];
    line << "], " << data.daubCount << " daubs; earned exp " << e.Exp() << " coin " << e.Coin()
         << " ticket " << e.Ticket() << " key " << e.Key() << " chest " << e.Chest() << " piece "
         << e.Collection() << "; used ticket " << u.Ticket() << " key " << u.Key() << " items "
         << u.UsedItemCount() << " (coin " << u.ItemCoin() << " chest " << u.ItemChest() << " daub "
         << u.ItemDaubSingle() << " double " << u.ItemDaubDouble() << " bomb " << u.ItemBomb()
         << " instant " << u.ItemInstant() << ")";
    return line.str();
}

}  // namespace quill
