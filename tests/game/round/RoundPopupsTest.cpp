/*
 * Builds the round's popups by hand on the scene layer, runs them on the simulated clock and
 * checks what they show and when. The child nodes that a popup animates or fills are created here
 * and assigned to its fields before the first frame. Spoken words and follow-up popups are read
 * from the recording host, and the summary takes its places from the GameData singleton.
 */
#include <gtest/gtest.h>

#include "RoundTestKit.h"
#include "engine/ui/Text.h"
#include "game/round/GameCountdown.h"
#include "game/round/RoundOver.h"
#include "game/round/SummaryCardPlace.h"
#include "game/round/SummaryPopup.h"

namespace quill {
namespace {

using roundtest::RoundFixture;

class RoundPopupsTest : public ::testing::Test, protected RoundFixture {
  protected:
    // The tests create and look up popups on this one layer, so a closed popup can be recognised
    // by Find returning null.
    engine::Node& Layer() { return world.SceneLayer(); }
};

TEST_F(RoundPopupsTest, TheCountdownSaysItsFiveWordsASecondApartAndClosesAtSix) {
    engine::Node* node = Layer().CreateChild("POPUP_COUNT_DOWN");
    auto* popup = node->AddComponent<GameCountdown>();
    for (auto& img : popup->imgReadys) {
        img = node->CreateChild("img");
        img->SetScale(0.0f);
    }
    // The popup destroys its own node, so the test keeps a handle, which can be asked afterwards;
    // the raw pointer must not be used by then.
    engine::NodeHandle h = node->Handle();
    const double t0 = Now();
    enginetest::Frame(world);
    RunUntil(t0 + 6.5);
    const char* words[] = {"Ready", "Three", "Two", "One", "Go"};
    // Word i is due at t0 + 1 + i: "Ready" at 1 s and "Go" at 5 s.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(host.FirstAt(std::string("voice ") + words[i]), t0 + 1 + i, 0.05);
    EXPECT_FALSE(h.Get());
}

TEST_F(RoundPopupsTest, TheRoundOverBannerSlidesInAndOffToTheRightWithItsText) {
    engine::Node* node = Layer().CreateChild("POPUP_ROUND_OVER");
    auto* popup = node->AddComponent<RoundOver>();
    popup->rtPopup = node->CreateChild("panel");
    // The text is a child of the panel, so it inherits the panel's movement; comparing world
    // positions shows whether its own animation pulls it off centre.
    popup->rtText = popup->rtPopup->CreateChild("text");
    const double t0 = Now();
    enginetest::Frame(world);
    // After the first frame the panel must already be far off to the left, or it would flash in
    // the middle before sliding.
    EXPECT_LT(popup->rtPopup->Position().x, -2000);
    // At every moment of the slide the words sit centred on their ribbon.
    while (Now() < t0 + 2.6) {
        enginetest::Frame(world);
        ASSERT_NEAR(popup->rtText->WorldPosition().x, popup->rtPopup->WorldPosition().x, 0.5)
            << "at " << Now() - t0 << " s";
        ASSERT_NEAR(popup->rtText->WorldPosition().y, popup->rtPopup->WorldPosition().y, 0.5);
        // Between 1.2 s and 2.0 s the banner rests in the centre at full size, the time in which
        // it can be read.
        if (Now() > t0 + 1.2 && Now() < t0 + 2.0) {
            EXPECT_NEAR(popup->rtPopup->Position().x, 0, 1);
            EXPECT_NEAR(popup->rtText->Scale().x, 1, 0.01);
        }
    }
    EXPECT_NEAR(popup->rtPopup->Position().x, 2500, 1);
    // The banner leaves the screen but does not close itself.
    EXPECT_TRUE(node->ActiveSelf());
}

TEST_F(RoundPopupsTest, TheSummaryShowsTheFourWorstPlacesBestFirstThenContinues) {
    struct Case {
        std::vector<int> places;
        std::vector<int> shown;
        bool pluralShown;
    };
    // The first row has one bingo and must hide the plural title; the last has five and must drop
    // the best place, 1.
    const Case cases[] = {
        {{4}, {4}, false},
        {{9, 2, 5}, {2, 5, 9}, true},
        {{1, 2, 3, 5, 9}, {2, 3, 5, 9}, true},
    };
    for (const Case& c : cases) {
        GameData& data = GameData::Instance();
        data.bingoPlaces = c.places;
        data.bingoCount = static_cast<int>(c.places.size());
        engine::Node* node = Layer().CreateChild("POPUP_SUMMARY");
        auto* popup = node->AddComponent<SummaryPopup>();
        popup->rtContinueButton = node->CreateChild("continue");
        popup->cardPlaceParent = node->CreateChild("places");
        // Six title nodes are supplied, and the last, index 5, is the one shown for more than one
        // bingo.
        for (int i = 0; i < 6; ++i) popup->bingoTexts.push_back(node->CreateChild("title"));
        const double t0 = Now();
        enginetest::Frame(world);
        EXPECT_FALSE(popup->rtContinueButton->ActiveSelf());
        EXPECT_EQ(popup->bingoTexts[5]->ActiveSelf(), c.pluralShown);
        // 1.9 s and 2.2 s bracket the moment the places appear. The continue button follows later,
        // between 2.2 s and 2.6 s, so the player sees the places first.
        RunUntil(t0 + 1.9);
        EXPECT_TRUE(popup->ShownPlaces().empty());
        RunUntil(t0 + 2.2);
        EXPECT_EQ(popup->ShownPlaces(), c.shown);
        // Laid out in that order: the first child holds the best place.
        auto* first = popup->cardPlaceParent->Child(0)->GetComponent<SummaryCardPlace>();
        EXPECT_EQ(first->Place(), c.shown.front());
        EXPECT_FALSE(popup->rtContinueButton->ActiveSelf());
        RunUntil(t0 + 2.6);
        EXPECT_TRUE(popup->rtContinueButton->ActiveSelf());

        // The host's log carries over from earlier cases, so the check is for one more reward
        // popup and not for a total.
        const int rewards = host.Count("popup POPUP_REWARD");
        popup->Continue();
        EXPECT_EQ(host.Count("popup POPUP_REWARD"), rewards + 1);
        // The closed summary is gone after this frame, which also keeps the next case from finding
        // the old one.
        enginetest::Frame(world);
        EXPECT_EQ(Layer().Find("POPUP_SUMMARY"), nullptr);
    }
    // The popup sorts the shared list itself, so GameData is left with the last case's places
    // worst first.
    EXPECT_EQ(GameData::Instance().bingoPlaces, (std::vector<int>{9, 5, 3, 2, 1}));
}

TEST_F(RoundPopupsTest, TheBackKeyCannotDismissTheRoundsPopups) {
    engine::Node* countdown = Layer().CreateChild("POPUP_COUNT_DOWN");
    countdown->AddComponent<GameCountdown>();
    engine::Node* over = Layer().CreateChild("POPUP_ROUND_OVER");
    over->AddComponent<RoundOver>();
    // The summary reads its places from GameData, so one bingo is set up before the popup is
    // created.
    GameData::Instance().bingoCount = 1;
    GameData::Instance().bingoPlaces = {1};
    engine::Node* summary = Layer().CreateChild("POPUP_SUMMARY");
    summary->AddComponent<SummaryPopup>();
    enginetest::Frame(world);
    ASSERT_EQ(TarnPopup::GetPopupCount(), 3);
    // Three presses for three popups: if a press closed the topmost one, the count below would
    // fall.
    for (int i = 0; i < 3; ++i) TarnPopup::BackButtonPressed();
    enginetest::Frame(world);
    EXPECT_EQ(TarnPopup::GetPopupCount(), 3);
    EXPECT_NE(Layer().Find("POPUP_SUMMARY"), nullptr);
}

TEST_F(RoundPopupsTest, APlaceCardWritesItsOrdinalWithASmallerSuffix) {
    engine::Node* node = Layer().CreateChild("card");
    auto* card = node->AddComponent<SummaryCardPlace>();
    // The place is written to a Text component on this node, so both must exist before SetPlace.
    card->txtPlace = node->CreateChild("text");
    auto* text = card->txtPlace->AddComponent<engine::Text>();
    card->SetPlace(2);
    EXPECT_EQ(text->GetText(), "2<SIZE=20>nd</SIZE>");
}

}  // namespace
}  // namespace quill
