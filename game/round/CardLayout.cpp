/*
 * Works out how many cards share a page, where each card sits and how far the group moves per
 * page. Rows run on down through all the pages, and PageOffset makes up for it: with four per
 * page, card 5 is in row 2 at y = 132 - 528 = -396, and page 1's offset of 528 brings it back to
 * 132.
 */
#include "game/round/CardLayout.h"

namespace quill {

// With six cards on, 5, 6 and 10 or more cards go six to a page, while 3, 4 and 7 to 9 go four.
int CardLayout::CardsPerPage(int c, bool sixCardsOn) {
    if (sixCardsOn && (c == 5 || c == 6 || c >= 10)) return 6;
    if (sixCardsOn && c >= 3) return 4;
    return c < 2 ? 1 : 2;
}

float CardLayout::PageOffset(int page, bool sixCardsOn) {
    return static_cast<float>(page * (sixCardsOn ? 528 : 600));
}

CardLayout CardLayout::Arrange(int cardCount, bool sixCardsOn, float aspect) {
    CardLayout layout;
    layout.cardPerPage = CardsPerPage(cardCount, sixCardsOn);
    // Rounds down to the last page's index: seven cards at four per page give 6 / 4 = 1, so two
    // pages. No cards give 0.
    layout.cardPageMax = cardCount > 0 ? (cardCount - 1) / layout.cardPerPage : 0;
    for (int i = 0; i < cardCount; ++i) {
        CardPlacement p;
        switch (layout.cardPerPage) {
            case 1:
                p = {{50, 0}, {1, 1}};
                break;
            case 2: {
                float evenX = aspect < 1.6f ? -186.f : -200.f;
                int row = i / 2;
                p = {{i % 2 == 0 ? evenX : 194.f, -600.f * static_cast<float>(row)}, {1, 1}};
                break;
            }
            case 4: {
                int row = i / 2;
                p = {{i % 2 == 0 ? -75.f : 147.f, 132.f - 264.f * static_cast<float>(row)},
                     {0.55f, 0.52f}};
                break;
            }
            default: {
                int column = i % 3, row = i / 3;
                p = {{-186.f + 222.f * static_cast<float>(column),
                      132.f - 264.f * static_cast<float>(row)},
                     {0.55f, 0.52f}};
                break;
            }
        }
        layout.cards.push_back(p);
    }
    return layout;
}

}  // namespace quill
