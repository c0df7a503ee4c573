/*
 * Drives the lobby scene through a fake host, fake preferences and canned server answers, and
 * reads the results from the lobby's nodes and the host's log. The tests follow a visit: entering,
 * paging through the room cards, the chain of popups, then the countdowns, badges and buttons.
 * OpenLobby() reads the shared player data on entry, so a test sets data, preferences and host
 * first and opens afterwards. Tests that enter several times destroy the lobby node and run a
 * frame in between, so that Child(0) is the new lobby again.
 */
#include <gtest/gtest.h>

#include "LobbyTestKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/lobby/DailyBonusPopup.h"
#include "game/lobby/DailyCalendarPopup.h"
#include "game/lobby/DailyWheelPopup.h"
#include "game/lobby/ThemeThumbnail.h"
#include "game/shell/startup/ConfigManager.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/BackKey.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using lobbytest::In;
using lobbytest::LobbyFixture;

// Both helpers read through `lobby`, so they work only after OpenLobby() has built the cards. X is
// the distance of a card from the centre: 0 for the room in view, and 1000 to either side for the
// others once they are at rest.
class LobbySceneTest : public ::testing::Test, protected LobbyFixture {
  protected:
    float X(int card) { return lobby->themes[card]->GetNode().Position().x; }
    bool Shown(int card) { return lobby->themes[card]->GetNode().ActiveSelf(); }
};

TEST(LobbyCountdown, ShowsWholeHoursMinutesAndSeconds) {
    // Hours are not folded into days, so 25 hours stay "25". Fractions are cut and not rounded:
    // 59.9 seconds read 59. Hours carry no leading zero, minutes and seconds do.
    EXPECT_EQ(LobbyScene::CountdownText(25 * 3600 + 3 * 60 + 7), "25:03:07");
    EXPECT_EQ(LobbyScene::CountdownText(59.9), "0:00:59");
    EXPECT_EQ(LobbyScene::CountdownText(3600), "1:00:00");
}

TEST_F(LobbySceneTest, WithoutASignedInPlayerTheLobbyGoesStraightBackToTheStart) {
    Data().user.userId.clear();
    OpenLobby();
    EXPECT_EQ(host.Count("load Scene_Splash"), 1);
    // The check comes before the rest of the entry: no cards are built, the visit isn't counted
    // and no music starts.
    EXPECT_TRUE(lobby->themes.empty());
    EXPECT_EQ(Static::lobbyCount, 0);
    EXPECT_EQ(host.Count("music Lobby"), 0);
}

TEST_F(LobbySceneTest, EnteringCountsTheEntryPlaysTheMusicAndReportsTheLevel) {
    OpenLobby();
    EXPECT_EQ(Static::lobbyScene, lobby);
    EXPECT_EQ(Static::lobbyCount, 1);
    EXPECT_EQ(host.Count("music Lobby"), 1);
    EXPECT_EQ(host.Count("level 10"), 1);
    EXPECT_EQ(SentCount("/Social/getInboxCount"), 1);
    // The static pointer must not outlive the lobby it points to, so destroying the node has to
    // clear it by the next frame.
    world.SceneLayer().Child(0)->Destroy();
    Frame();
    EXPECT_EQ(Static::lobbyScene, nullptr);
}

TEST_F(LobbySceneTest, TheCarouselOpensOnThePlayedRoomOrAfterATournamentOnTheHighestOpenOne) {
    struct Case {
        int currentId;  // 0: none
        int index;
    };
    // Room 10020 sits at index 1. A tournament id or no room at all falls back to the highest room
    // open at level 10, which is index 2, as the next one opens at 20.
    const Case cases[] = {{10020, 1}, {20010, 2}, {0, 2}};
    for (const Case& c : cases) {
        Data().currentTheme.reset();
        if (c.currentId) {
            ThemeModel t;
            t.id = c.currentId;
            Data().currentTheme = t;
        }
        LobbyScene& l = OpenLobby();
        EXPECT_EQ(l.ThemeIndex(), c.index) << c.currentId;
        EXPECT_EQ(Data().CurrentThemeIndex(), c.index);
        // The payout shown belongs to the room in view: 1500 for index 0, so 3,000 for index 1 and
        // 4,500 for index 2.
        EXPECT_EQ(parts::GetText(l.txtPayoutCoin), TarnMisc::ToNumberString(1500 * (c.index + 1)));
        world.SceneLayer().Child(0)->Destroy();
        Frame();
    }
}

TEST_F(LobbySceneTest, RoomCardsAreNamedCountedAndLockedByLevel) {
    OpenLobby();
    ASSERT_EQ(lobby->themes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ThemeThumbnail* card = lobby->themes[i];
        EXPECT_EQ(card->themeId, 10010 + 10 * i);
        EXPECT_EQ(parts::GetText(card->txtName),
                  Localization::Get("Theme_" + std::to_string(card->themeId)));
        EXPECT_EQ(parts::GetText(card->txtCollectionCount), "0/16");
    }
    // Level 10 opens the room of level 10 and keeps the one of level 20 shut.
    ThemeThumbnail* open = lobby->themes[2];
    ThemeThumbnail* shut = lobby->themes[3];
    EXPECT_FALSE(open->isLocked);
    EXPECT_TRUE(open->button->Interactable());
    EXPECT_FALSE(open->locker->ActiveSelf());
    EXPECT_FALSE(open->imgTheme->GetComponent<engine::Image>()->grayscale);
    EXPECT_TRUE(shut->isLocked);
    EXPECT_FALSE(shut->button->Interactable());
    EXPECT_TRUE(shut->locker->ActiveSelf());
    EXPECT_TRUE(shut->imgTheme->GetComponent<engine::Image>()->grayscale);
    EXPECT_EQ(parts::GetText(shut->txtUnlock), Localization::Format("UnlockLv", {"20"}));
}

TEST_F(LobbySceneTest, ShowingARoomPlacesTheOthersAsideAndHidesAllButItsNeighbours) {
    OpenLobby();
    lobby->SetThemeIndex(0, false);
    // The false skips the slide, so the positions hold at once. Cards off to the side share one
    // place: card 3 waits at 1000 like card 1, not at 3000, and being hidden it does not cover its
    // neighbour.
    EXPECT_EQ(X(0), 0);
    EXPECT_EQ(X(1), 1000);
    EXPECT_EQ(X(3), 1000);
    EXPECT_TRUE(Shown(1));
    EXPECT_FALSE(Shown(2));
    EXPECT_FALSE(Shown(3));
    EXPECT_EQ(parts::GetText(lobby->txtPayoutExp), "5");
    EXPECT_EQ(parts::GetText(lobby->txtPayoutCoin), "1,500");
}

TEST_F(LobbySceneTest, ArrowsPageOneCardInHalfASecondWithAPaperFlipAndStopAtTheEnds) {
    OpenLobby();
    lobby->SetThemeIndex(0, false);
    // At the first card there is nothing to go back to, so there is neither a move nor a sound.
    // The sound also stays silent for SetThemeIndex without animation.
    lobby->PreviousTheme();
    EXPECT_EQ(host.Count("effect PaperFlip"), 0);
    lobby->NextTheme();
    // The index changes at the call, while the cards are still sliding.
    EXPECT_EQ(lobby->ThemeIndex(), 1);
    EXPECT_EQ(host.Count("effect PaperFlip"), 1);
    // Halfway through the half second the card must still be on its way; 0.25 + 0.27 = 0.52
    // seconds is just past the end.
    RunFor(0.25);
    EXPECT_GT(X(1), 1);
    RunFor(0.27);
    EXPECT_NEAR(X(0), -1000, 0.01);
    EXPECT_NEAR(X(1), 0, 0.01);
    EXPECT_NEAR(X(2), 1000, 0.01);
    lobby->SetThemeIndex(3, false);
    lobby->NextTheme();
    EXPECT_EQ(lobby->ThemeIndex(), 3);
    EXPECT_EQ(host.Count("effect PaperFlip"), 1);
}

TEST_F(LobbySceneTest, ASwipePagesOnlyPastTwoHundredPixelsAndOnlyWhereThereIsACard) {
    struct Case {
        int from;
        float pixels;  // press x - release x
        int to;
    };
    // A positive distance means the finger went left and pages forward. Exactly 200 stays and 201
    // pages, and at both ends even 300 stays.
    const Case cases[] = {{1, 200, 1}, {1, 201, 2}, {1, -201, 0}, {3, 300, 3}, {0, -300, 0}};
    OpenLobby();
    for (const Case& c : cases) {
        lobby->SetThemeIndex(c.from, false);
        lobby->ReleaseDrag(c.pixels);
        EXPECT_EQ(lobby->ThemeIndex(), c.to) << c.from << " " << c.pixels;
        // Whether the swipe paged or not, the cards have to come to rest with the chosen one in
        // the centre.
        RunFor(0.6);
        EXPECT_NEAR(X(c.to), 0, 0.01);
    }
}

TEST_F(LobbySceneTest, DraggingPastTheEndsMovesAtOneTenthOfTheFinger) {
    OpenLobby();
    lobby->SetThemeIndex(0, false);
    // From rest the whole 250 counts, and the neighbour keeps its distance of 1000. Once the end
    // card is already out of place, a further 100 adds only 10, giving 260; at the other end -241
    // becomes -251.
    lobby->DragBy(250);
    EXPECT_EQ(X(0), 250);
    EXPECT_EQ(X(1), 1250);
    lobby->DragBy(100);
    EXPECT_FLOAT_EQ(X(0), 260);
    lobby->SetThemeIndex(3, false);
    lobby->DragBy(-241);
    lobby->DragBy(-100);
    EXPECT_FLOAT_EQ(X(3), -251);
}

TEST_F(LobbySceneTest, ATapOpensTheRoomButADragOfMoreThanThirtyPixelsNeverDoes) {
    OpenLobby();
    lobby->SetThemeIndex(1, false);
    // A point on the card in view. The real pointer events are used here, not DragBy and
    // ReleaseDrag, because the question is whether the card's button still takes the press.
    const engine::Vec2 card{568, 276};
    // 40 pixels away and back to the same card: a swipe, not a tap.
    Pointer(engine::InputEvent::PointerDown(card));
    // The finger ends where it began, so the distance between press and release is 0. Only the 40
    // pixels reached on the way tell this from a tap. The button has to be usable again
    // afterwards.
    Pointer(engine::InputEvent::PointerMove(card + engine::Vec2{40, 0}));
    Pointer(engine::InputEvent::PointerMove(card));
    Pointer(engine::InputEvent::PointerUp(card));
    EXPECT_EQ(host.Count("fade Scene_CardSelect"), 0);
    EXPECT_EQ(lobby->ThemeIndex(), 1);
    EXPECT_TRUE(lobby->themes[1]->button->Interactable());
    // A small wobble is still a tap.
    Pointer(engine::InputEvent::PointerDown(card));
    Pointer(engine::InputEvent::PointerMove(card + engine::Vec2{12, 0}));
    Pointer(engine::InputEvent::PointerUp(card + engine::Vec2{12, 0}));
    EXPECT_EQ(host.Count("fade Scene_CardSelect"), 1);
    EXPECT_EQ(Data().currentTheme->id, 10020);
}

TEST_F(LobbySceneTest, ALongSwipeOnTheCardsPagesAndALockedCardCannotBeTapped) {
    OpenLobby();
    lobby->SetThemeIndex(2, false);
    const engine::Vec2 card{568, 276};
    Pointer(engine::InputEvent::PointerDown(card));
    // Short of the 200 pixels needed to page, the card simply follows the finger. The next move
    // makes it 250, and the release then pages.
    Pointer(engine::InputEvent::PointerMove(card - engine::Vec2{150, 0}));
    EXPECT_NEAR(X(2), -150, 0.01);
    Pointer(engine::InputEvent::PointerMove(card - engine::Vec2{250, 0}));
    Pointer(engine::InputEvent::PointerUp(card - engine::Vec2{250, 0}));
    EXPECT_EQ(lobby->ThemeIndex(), 3);
    EXPECT_EQ(host.Count("effect PaperFlip"), 1);
    RunFor(0.6);
    // The room in view now is shut: its button stays off after the drag, and a tap does nothing.
    EXPECT_FALSE(lobby->themes[3]->button->Interactable());
    Pointer(engine::InputEvent::PointerDown(card));
    Pointer(engine::InputEvent::PointerUp(card));
    EXPECT_EQ(host.Count("fade Scene_CardSelect"), 0);
}

TEST_F(LobbySceneTest, WithAllThreeBonusesReadyTheirPopupsOpenOneAfterTheOtherTwoTenthsApart) {
    Data().bonusTime.levelBonusTime = Data().bonusTime.calendarBonusTime =
        Data().bonusTime.wheelBonusTime = In(0);
    // The chain keeps real time even when the game runs slow.
    world.GetClock().SetTimeScale(0.5);
    OpenLobby();
    auto* bonus = Top<DailyBonusPopup>();
    ASSERT_NE(bonus, nullptr);
    bonus->Close();
    const double closed = Now();
    // Brackets the wait from both sides: nothing yet after 0.15 seconds, and the next popup there
    // after 0.25.
    RunFor(0.15);
    EXPECT_EQ(Top<DailyCalendarPopup>(), nullptr);
    RunFor(0.1);
    auto* calendar = Top<DailyCalendarPopup>();
    ASSERT_NE(calendar, nullptr);
    calendar->Close();
    RunFor(0.25);
    auto* wheel = Top<DailyWheelPopup>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_GT(Now() - closed, 0.4);
    wheel->Close();
    RunFor(0.25);
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
    world.GetClock().SetTimeScale(1);
}

TEST_F(LobbySceneTest, StepsWhosePopupsThisBuildLacksAreSkippedAtOnce) {
    prefs.SetInt("tutorial", 0);
    Data().user.tutorial = 0;
    // Entering counts the visit, so this one becomes the third, the one that brings the tournament
    // promotion. The host offers no popup at all here, so both steps are asked for and passed
    // over.
    Static::lobbyCount = 2;
    OpenLobby();
    EXPECT_EQ(host.Count("ask TutorialPopup"), 1);
    EXPECT_EQ(host.Count("ask TournamentPromoPopup"), 1);
    EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
}

TEST_F(LobbySceneTest, TheTutorialOfferContinuesTheChainWhenSkipped) {
    prefs.SetInt("tutorial", 0);
    Data().user.tutorial = 0;
    Data().bonusTime.levelBonusTime = In(0);
    host.available = {"TutorialPopup"};
    OpenLobby();
    // While the tutorial offer is open the chain waits, although the daily bonus is ready.
    EXPECT_EQ(Top<DailyBonusPopup>(), nullptr);
    host.Finish("TutorialPopup");
    RunFor(0.25);
    EXPECT_NE(Top<DailyBonusPopup>(), nullptr);
}

TEST_F(LobbySceneTest, PromptsAppearOncePerRemoteIdAndTheTournamentPromotionEveryThirdEntry) {
    host.available = {"LikePopup", "RatePopup", "TournamentPromoPopup"};
    host.mobile = true;
    // The remote ids are higher than anything stored, so both prompts are due. The level of 10 is
    // just met by the player.
    host.remote.likeFbPopupId = 3;
    host.remote.reviewPopupId = 2;
    host.remote.reviewPopupLevel = 10;
    prefs.SetInt("launch_count", 4);
    for (int entry = 1; entry <= 3; ++entry) {
        OpenLobby();
        for (const char* p : {"LikePopup", "RatePopup", "TournamentPromoPopup"}) {
            // Only a popup the host has really opened leaves a callback in `done`. Finishing it
            // lets the chain go on, and 0.25 seconds cover the pause of 0.2 before the next step.
            if (host.done.count(p)) host.Finish(p);
            RunFor(0.25);
        }
        world.SceneLayer().Child(0)->Destroy();
        Frame();
    }
    // Showing a prompt stores its remote id, so the second and third visit find nothing new. The
    // promotion also appears once in three visits, but because of the visit count.
    EXPECT_EQ(host.Count("popup LikePopup"), 1);
    EXPECT_EQ(prefs.GetInt("LIKE_FB_POPUP_ID"), 3);
    EXPECT_EQ(host.Count("popup RatePopup"), 1);
    EXPECT_EQ(prefs.GetInt("REVIEW_POPUP_ID"), 2);
    EXPECT_EQ(host.Count("popup TournamentPromoPopup"), 1);
}

TEST_F(LobbySceneTest, TheChainFollowsTheFetchedRemoteConfiguration) {
    host.remoteFromConfig = true;
    host.available = {"LikePopup", "RatePopup", "AdsPopup"};
    host.mobile = true;
    host.videoLoaded = true;
    prefs.SetInt("launch_count", 4);
    // Both prompts count as already seen at id 1, so the defaults have nothing new to show. With
    // no tickets left, the player qualifies for the video offer.
    prefs.SetInt("LIKE_FB_POPUP_ID", 1);
    prefs.SetInt("REVIEW_POPUP_ID", 1);
    Data().user.ticket = 0;
    // One complete visit: the log is emptied so that the counts cover just this entry, and each
    // popup that opened is finished to keep the chain going.
    auto entry = [&] {
        host.log.clear();
        OpenLobby();
        for (const char* p : {"LikePopup", "RatePopup", "AdsPopup"}) {
            if (host.done.count(p)) host.Finish(p);
            RunFor(0.25);
        }
        // Has to be read before the lobby is destroyed, as the button goes with it.
        const bool button = lobby->btnVideoAds->ActiveSelf();
        world.SceneLayer().Child(0)->Destroy();
        Frame();
        return button;
    };
    // The defaults ask for nothing new and offer the video.
    EXPECT_TRUE(entry());
    EXPECT_EQ(host.Count("popup LikePopup") + host.Count("popup RatePopup"), 0);
    EXPECT_EQ(host.Count("popup AdsPopup"), 1);

    ConfigManager& config = ConfigManager::Instance(world);
    // Both ids now exceed the stored 1, so the prompts return. The minimum level of 11 is above
    // the player's 10, which hides the button and keeps the offer from even being asked for.
    config.LIKE_FB_POPUP_ID = 4;
    config.REVIEW_POPUP_ID = 2;
    config.REVIEW_POPUP_LEVEL = 10;
    config.REWARD_ADS_MIN_LEVEL = 11;
    EXPECT_FALSE(entry());
    EXPECT_EQ(host.Count("popup LikePopup"), 1);
    EXPECT_EQ(prefs.GetInt("LIKE_FB_POPUP_ID"), 4);
    EXPECT_EQ(host.Count("popup RatePopup"), 1);
    EXPECT_EQ(prefs.GetInt("REVIEW_POPUP_ID"), 2);
    EXPECT_EQ(host.Count("ask AdsPopup"), 0);

    // A review level above the player's and ads switched off remotely.
    config.REVIEW_POPUP_ID = 3;
    config.REVIEW_POPUP_LEVEL = 11;
    // The minimum level is met again, so only the switch can be what keeps the ads away.
    config.REWARD_ADS_MIN_LEVEL = 1;
    config.REWARD_ADS_ENABLED = false;
    EXPECT_FALSE(entry());
    EXPECT_EQ(host.Count("popup RatePopup"), 0);
    EXPECT_EQ(host.Count("ask AdsPopup"), 0);
    config.GetNode().Destroy();
    Frame();
}

TEST_F(LobbySceneTest, TheVideoOfferOpensForNineTicketsAndOnlyItsButtonShowsForTen) {
    host.available = {"AdsPopup"};
    host.videoLoaded = true;
    struct Case {
        int tickets;
        bool offer;
    };
    // Ten tickets are the limit: with 9 the offer opens by itself, with 10 the button alone
    // remains.
    for (Case c : {Case{9, true}, Case{10, false}}) {
        host.log.clear();
        Data().user.ticket = c.tickets;
        OpenLobby();
        EXPECT_TRUE(lobby->btnVideoAds->ActiveSelf());
        EXPECT_EQ(host.Count("popup AdsPopup"), c.offer ? 1 : 0);
        world.SceneLayer().Child(0)->Destroy();
        Frame();
    }
    // Ads off remotely: neither.
    host.remote.rewardAdsEnabled = false;
    // No tickets at all would bring up the offer, so its absence comes from the remote switch.
    Data().user.ticket = 0;
    host.log.clear();
    OpenLobby();
    EXPECT_FALSE(lobby->btnVideoAds->ActiveSelf());
    EXPECT_EQ(host.Count("ask AdsPopup"), 0);
}

TEST_F(LobbySceneTest, AnAdThatLoadsWhileTheLobbyIsActiveShowsTheVideoButton) {
    OpenLobby();
    // No video was loaded at entry, so the button starts hidden. The callback kept by the host is
    // what brings it up later, without a new entry.
    ASSERT_TRUE(host.onAdLoaded);
    EXPECT_FALSE(lobby->btnVideoAds->ActiveSelf());
    host.onAdLoaded();
    EXPECT_TRUE(lobby->btnVideoAds->ActiveSelf());
    world.SceneLayer().Child(0)->SetActive(false);
    EXPECT_EQ(host.Count("inactive"), 1);
}

TEST_F(LobbySceneTest, TheInboxBadgeFollowsTheServersCountAndKeepsItsStateOnFailure) {
    struct Case {
        std::string body;
        long status;
        bool shown;
        std::string text;
    };
    // The order matters, as all cases run on one lobby. The first sets the badge to 12; a refusal,
    // a failed request and an answer without a count must each leave it so. Only a valid 0 hides
    // it, and the old text stays behind on the hidden badge.
    const Case cases[] = {
        {R"({"result":{"status":0},"inboxCount":12})", 200, true, "12"},
        {R"({"result":{"status":1},"inboxCount":0})", 200, true, "12"},
        {"", 500, true, "12"},
        {R"({"result":{"status":0}})", 200, true, "12"},
        {R"({"result":{"status":0},"inboxCount":0})", 200, false, "12"},
    };
    OpenLobby();
    for (const Case& c : cases) {
        Answer("/Social/getInboxCount", c.body, c.status);
        lobby->RefreshInboxCount();
        Frame();
        EXPECT_EQ(lobby->objInboxCountBg->ActiveSelf(), c.shown) << c.body;
        EXPECT_EQ(parts::GetText(lobby->txtInboxCount), c.text);
    }
}

TEST_F(LobbySceneTest, ClosingTheFriendsPopupAsksForTheInboxCountAgain) {
    host.available = {"SocialPopup"};
    OpenLobby();
    // Opening the popup sends nothing; the one request so far is the one made on entry.
    lobby->ShowSocialPopup();
    EXPECT_EQ(SentCount("/Social/getInboxCount"), 1);
    host.Finish("SocialPopup");
    EXPECT_EQ(SentCount("/Social/getInboxCount"), 2);
}

TEST_F(LobbySceneTest, TheWheelCountdownTicksEverySecondAndStaysOnceTheSpinIsReady) {
    // The half second keeps the text stable: the remaining time drops a little while the test
    // runs, and 2.5 still reads as 2.
    Data().bonusTime.wheelBonusTime = In(3 * 3600 + 2.5);
    OpenLobby();
    EXPECT_EQ(parts::GetText(lobby->txtWheelTime), "3:00:02");
    // The moments are read against the device's clock; here they move instead.
    Data().bonusTime.wheelBonusTime = In(3 * 3600 + 1.5);
    // The new time is already in the data, but the text is refreshed only once a second. After 0.5
    // seconds it is unchanged, after a full one it reads 3:00:01.
    RunFor(0.5);
    EXPECT_EQ(parts::GetText(lobby->txtWheelTime), "3:00:02");
    RunFor(0.5);
    EXPECT_EQ(parts::GetText(lobby->txtWheelTime), "3:00:01");
    Data().bonusTime.wheelBonusTime = In(-1);
    RunFor(1.0);
    EXPECT_EQ(parts::GetText(lobby->txtWheelTime), "3:00:01");
}

TEST_F(LobbySceneTest, AnEndedPromotionLosesItsButtonAndLeavesThePromotionList) {
    PromotionModel bundle;
    bundle.promotionId = 7;
    bundle.type = PromotionType::Bundle;
    bundle.iconUrl = "https://cdn.test/bundle.png";
    // The moment lies in the future at entry, so the icon is fetched, the popup opens and the
    // button shows a time.
    bundle.endTime = In(2.5);
    Data().promotions = std::vector<PromotionModel>{bundle};
    host.available = {"PackagePopup"};
    OpenLobby();
    EXPECT_EQ(host.Count("picture https://cdn.test/bundle.png"), 1);
    EXPECT_EQ(host.Count("popup PackagePopup"), 1);
    EXPECT_TRUE(lobby->btnBundleShop->ActiveSelf());
    EXPECT_EQ(parts::GetText(lobby->txtBundlePromotionTime), "0:00:02");
    (*Data().promotions)[0].endTime = In(-0.1);
    // One tick notices the end, hides the button and removes the entry. The list itself remains
    // and is empty.
    RunFor(1.0);
    EXPECT_FALSE(lobby->btnBundleShop->ActiveSelf());
    EXPECT_TRUE(Data().promotions->empty());
}

TEST_F(LobbySceneTest, TheTournamentButtonIsShutBelowTheRoomsLevelAndOpenFromIt) {
    struct Case {
        int openLevel;
        bool locked;
    };
    // The player is at level 10, so a room of level 11 is shut and one of level 10 is open; the
    // limit is inclusive as for the room cards.
    const Case cases[] = {{11, true}, {10, false}};
    for (const Case& c : cases) {
        ThemeModel room;
        room.id = 20010;
        room.openLevel = c.openLevel;
        Data().tournamentThemes = {room};
        LobbyScene& l = OpenLobby();
        auto* button = l.btnTournament->GetComponent<engine::Button>();
        EXPECT_EQ(button->Interactable(), !c.locked) << c.openLevel;
        EXPECT_EQ(l.btnTournament->GetComponent<engine::Image>()->grayscale, c.locked);
        EXPECT_EQ(l.tournamentLocker->ActiveSelf(), c.locked);
        if (c.locked) {
            EXPECT_EQ(parts::GetText(l.txtTournamentUnlock),
                      Localization::Format("UnlockLv", {"11"}));
        }
        world.SceneLayer().Child(0)->Destroy();
        Frame();
    }
}

TEST_F(LobbySceneTest, TheTournamentCountdownTicksUntilItsEndAndIsHiddenWithoutOne) {
    ThemeModel room;
    room.id = 20010;
    room.openLevel = 1;
    Data().tournamentThemes = {room};
    OpenLobby();
    // Nothing fetched yet: no time to show.
    EXPECT_FALSE(lobby->tournamentTimePlate->ActiveSelf());
    // The data arrives after the entry, and the next tick picks it up without a new visit.
    TournamentModel t;
    t.endTime = In(2 * 3600 + 1.5);
    Data().tournamentData = t;
    RunFor(1.0);
    EXPECT_TRUE(lobby->tournamentTimePlate->ActiveSelf());
    EXPECT_EQ(parts::GetText(lobby->txtTournamentTime), "2:00:01");
    // Unlike the wheel's countdown, which keeps its last text, the plate disappears once the end
    // has passed.
    Data().tournamentData->endTime = In(-0.1);
    RunFor(1.0);
    EXPECT_FALSE(lobby->tournamentTimePlate->ActiveSelf());
}

TEST_F(LobbySceneTest, TheTournamentCountdownShowsOnEntryWithoutAVisitToTheTournament) {
    struct Case {
        int openLevel;
        long status;  // of the answer
        bool asked;
        bool shown;
    };
    const Case cases[] = {
        {1, 200, true, true},     // open: asked at entry, the time shows at once
        {1, 500, true, false},    // a failed answer: nothing to show, no harm
        {11, 200, false, false},  // shut: nothing asked
    };
    for (const Case& c : cases) {
        // Requests, tournament data and reward are cleared for each case; otherwise the good
        // answer of the first would give the second a time to show.
        http.sent.clear();
        Data().tournamentData.reset();
        Data().tournamentUserReward.reset();
        ThemeModel room;
        room.id = 20010;
        room.openLevel = c.openLevel;
        Data().tournamentThemes = {room};
        Answer("/Tournament/getTournamentData",
               R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":7,"endTime":")" +
                   FormatDateTime(In(5 * 3600 + 30.5)) + R"(","record":[]},)" +
                   R"("tournamentUserReward":{"id":3,"rank":2,"ticket":5,"coin":90,"chest":0}})",
               c.status);
        LobbyScene& l = OpenLobby();
        // Delivers the answer. No second has to pass: the time is expected right after this frame
        // and not at the next tick.
        Frame();
        EXPECT_EQ(SentCount("/Tournament/getTournamentData"), c.asked ? 1 : 0) << c.openLevel;
        EXPECT_EQ(l.tournamentTimePlate->ActiveSelf(), c.shown) << c.openLevel << " " << c.status;
        if (c.shown) {
            EXPECT_EQ(parts::GetText(l.txtTournamentTime), "5:00:30");
            // The reward waits for the tournament lobby, which collects it.
            EXPECT_TRUE(Data().tournamentUserReward.has_value());
            EXPECT_EQ(Top<TarnPopup>(), nullptr);
        }
        world.SceneLayer().Child(0)->Destroy();
        Frame();
    }
}

TEST_F(LobbySceneTest, TheBackKeyGoesToTheTopPopupOrAsksToQuit) {
    host.available = {"QuitPopup"};
    Data().bonusTime.levelBonusTime = In(0);
    OpenLobby();
    auto* back = world.SceneLayer().Child(0)->GetComponent<BackKey>();
    ASSERT_NE(back, nullptr);
    auto* bonus = Top<DailyBonusPopup>();
    ASSERT_NE(bonus, nullptr);
    // The daily bonus ignores the back key: only collecting closes it.
    back->Press();
    EXPECT_EQ(Top<DailyBonusPopup>(), bonus);
    EXPECT_EQ(host.Count("ask QuitPopup"), 0);
    // The quit question may come only when no popup is left to take the key.
    bonus->Close();
    Frame();
    back->Press();
    EXPECT_EQ(host.Count("ask QuitPopup"), 1);
}

}  // namespace
}  // namespace quill
