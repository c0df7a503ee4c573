/*
 * Plays the summary as a timed routine: Start launches ShowSummary, which sets the title from the
 * bingo count, waits, unfolds the place cards and then brings in the continue button. Count and
 * places come from the shared GameData, and Continue hands over to the reward popup.
 */
#include "game/round/SummaryPopup.h"

#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/net/GameData.h"
#include "game/round/RoundHost.h"
#include "game/round/SummaryCardPlace.h"
#include "game/round/SummaryPlaces.h"
#include "game/ui/Widgets.h"

namespace quill {

void SummaryPopup::Start() {
    TarnPopup::Start();
    StartRoutine(ShowSummary());
}

engine::Routine SummaryPopup::ShowSummary() {
    GameData& data = GameData::Instance();
    Show(rtContinueButton, false);
    // Arrange also sorts data.bingoPlaces itself, worst first. Places 3, 12, 7, 1, 20 give 3, 7,
    // 12, 20 here: the best one is dropped.
    const std::vector<int> shown = SummaryPlaces::Arrange(data.bingoPlaces);
    if (data.bingoCount == 1 && bingoTexts.size() > 5) Show(bingoTexts[5], false);
    const int count = data.bingoCount;
    // A count of 0 or above 9 has no picture, so the layout's own stays.
    if (count >= 1 && static_cast<std::size_t>(count) <= spBingoCountNums.size()) {
        SetSprite(imgBingoCount, spBingoCountNums[count - 1], true);
    }
    co_await engine::WaitSeconds(2);

    engine::Node& parent = cardPlaceParent ? *cardPlaceParent : GetNode();
    // Worst place first, each in front of the last: best ends up leftmost.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        engine::Node* card = MakeFromTemplate(SUMMARY_BINGO_CARD, parent);
        if (!card) card = parent.CreateChild("SummaryCardPlace");
        card->SetPosition({0, 0});
        SummaryCardPlace* place = card->GetComponent<SummaryCardPlace>();
        if (!place) place = card->AddComponent<SummaryCardPlace>();
        place->SetPlace(*it);
        card->SetScale({0, 1});
        card->SetAsFirstSibling();
        engine::DoScale(*card, 1.0f, 0.5);
        _cards.insert(_cards.begin(), card);
    }

    // The loop never waits, so the cards unfold together in 0.5, and the button follows once they
    // are done.
    co_await engine::WaitSeconds(0.5);
    if (rtContinueButton) {
        rtContinueButton->SetActive(true);
        engine::DoScaleY(*rtContinueButton, 1.0f, 0.25);
    }
}

std::vector<int> SummaryPopup::ShownPlaces() const {
    std::vector<int> out;
    for (engine::Node* n : _cards) {
        if (auto* p = n->GetComponent<SummaryCardPlace>()) out.push_back(p->Place());
    }
    return out;
}

// The reward opens beside this popup, under the same parent, before this one closes.
void SummaryPopup::Continue() {
    engine::Node* parent = GetNode().Parent();
    if (parent) RoundHost::Current().OpenPopup(POPUP_REWARD, *parent);
    Close();
}

}  // namespace quill
