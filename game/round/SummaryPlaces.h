#pragma once
// The places the round summary shows.
#include <string>
#include <vector>

namespace quill {

struct SummaryPlaces {
    static constexpr int MAX_CARDS = 4;

    // Sorts the places in place, worst first, and answers the cards to show
    // left to right: the four worst places at most, best first.
    static std::vector<int> Arrange(std::vector<int>& bingoPlaces);

    // "{place}<SIZE=20>{suffix}</SIZE>", so the suffix draws smaller.
    static std::string PlaceText(int place);
};

}  // namespace quill
