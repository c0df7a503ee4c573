#pragma once
// Where the player's cards sit inside the card group, page by page. Pure
// arithmetic: the round scene applies the result to its card nodes.
#include <vector>

#include "engine/math/Vec2.h"

namespace quill {

struct CardPlacement {
    engine::Vec2 position;
    engine::Vec2 scale;
};

struct CardLayout {
    int cardPerPage = 1;
    int cardPageMax = 0;               // index of the last page
    std::vector<CardPlacement> cards;  // creation order

    // aspect is the screen's width / height; below 1.6 the two-up layout
    // pulls the left card in so it stays on a narrow screen.
    static CardLayout Arrange(int cardCount, bool sixCardsOn, float aspect);

    static int CardsPerPage(int cardCount, bool sixCardsOn);
    // The card group's local y for a page: the 6-card rows are shorter.
    static float PageOffset(int page, bool sixCardsOn);
    // Page buttons appear only when there is more than one page.
    bool ShowPageButtons() const { return cardPageMax > 0; }
};

}  // namespace quill
