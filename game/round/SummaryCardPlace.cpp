/*
 * Keeps a summary card's place as a number and writes its ordinal text.
 */
#include "game/round/SummaryCardPlace.h"

#include "game/round/SummaryPlaces.h"
#include "game/ui/Widgets.h"

namespace quill {

void SummaryCardPlace::SetPlace(int place) {
    _place = place;
    SetLabel(txtPlace, SummaryPlaces::PlaceText(place));
}

}  // namespace quill
