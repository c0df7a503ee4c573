#include "game/round/SummaryPlaces.h"

#include <algorithm>
#include <functional>

#include "common/util/TarnMisc.h"

namespace quill {

std::vector<int> SummaryPlaces::Arrange(std::vector<int>& bingoPlaces) {
    std::sort(bingoPlaces.begin(), bingoPlaces.end(), std::greater<>());
    std::vector<int> shown;
    // Each new card goes in front of the others, so the order reverses.
    for (std::size_t i = 0; i < bingoPlaces.size() && i < MAX_CARDS; ++i) {
        shown.insert(shown.begin(), bingoPlaces[i]);
    }
    return shown;
}

std::string SummaryPlaces::PlaceText(int place) {
    return std::to_string(place) + "<SIZE=20>" + TarnMisc::GetOrdinalSuffix(place) + "</SIZE>";
}

}  // namespace quill
