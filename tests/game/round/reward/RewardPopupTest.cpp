// The reward popup at the end of a round: chests, keys, the collection
// piece, the report until the server takes it, and where the player goes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/audio/SilentAudio.h"
#include "game/audio/SoundDevice.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/lobby/level/LevelUpPopup.h"
#include "game/round/reward/RewardPopup.h"
#include "game/round/reward/RoundReportStore.h"
#include "game/shell/SpritePool.h"
#include "game/shell/settings/InternetPopup.h"
#include "game/ui/Widgets.h"
#include "tests/NodeRect.h"
#include "tests/game/round/reward/RoundEndTestKit.h"

namespace quill {
namespace {

using roundendtest::RoundEndApp;

// Where a round is reported depends on its room: the tests with room 20010 expect the tournament
// path, the others this one.
constexpr const char* FINISH = "/Game/finishGame";
constexpr const char* FINISH_TOURNAMENT = "/Tournament/finishTournament";

// Names of every pair of buttons shown in these popups that cover each other.
std::vector<std::string> OverlappingButtons(std::initializer_list<engine::Node*> popups,
                                            const engine::Node& root) {
    // Buttons of the given popups go into one list, so that a button of one popup is also compared
    // with those of another.
    std::vector<engine::Button*> buttons;
    for (engine::Node* popup : popups)
        for (engine::Button* b : popup->GetComponentsInChildren<engine::Button>())
            buttons.push_back(b);
    std::vector<std::string> pairs;
    // Starting j after i visits each pair once and never compares a button with itself. Both
    // rectangles are taken relative to root, because positions in different parents could not be
    // compared.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            if (quilltest::Overlap(quilltest::RectIn(buttons[i]->GetNode(), root),
                                   quilltest::RectIn(buttons[j]->GetNode(), root)))
                pairs.push_back(buttons[i]->GetNode().Name() + " / " +
                                buttons[j]->GetNode().Name());
    return pairs;
}

class RewardPopupTest : public ::testing::Test {
  protected:
    // Stores the new popup in the fixture's member as well, so tests that open several in a loop
    // go on using popup for the latest one.
    RewardPopup& Open() {
        popup = shell.Open<RewardPopup>(RewardPopup::POPUP_REWARD);
        EXPECT_NE(popup, nullptr);
        return *popup;
    }
    // Prepares the server's answer and sends nothing itself, so it is called before the step that
    // triggers the report. The user in the answer replaces the one held by the game once the
    // report is accepted, which is how tests set the tickets and the level that CONTINUE goes by.
    void Accept(int level = 5, int ticket = 100, const char* path = FINISH) {
        shell.Answer(path, R"({"result":{"status":0},"user":)" +
                               RoundEndApp::UserJson(level, ticket, 5000, 10) + "}");
    }
    // A reference into GameData, so what a test sets here is what the popup reads, and what the
    // chests add can be read back the same way.
    EarnProperty& Earn() { return GameData::Instance().earnProperty; }
    std::string Body(const char* path = FINISH) { return shell.LastBody(path); }
    bool Has(const std::string& body, const std::string& part) {
        return body.find(part) != std::string::npos;
    }
    // Sum of the room's chest amounts over what the chests gave.
    int ExpectedTotal(const std::vector<RewardType>& kinds) const {
        // The amounts are different powers of ten, so one sum tells how often each kind was given:
        // one Exp and two Coin make 10 + 100 + 100 = 210. Two different mixes of a few chests
        // cannot add up to the same total.
        int sum = 0;
        for (RewardType k : kinds)
            sum += k == RewardType::Exp      ? 10
                   : k == RewardType::Ticket ? 1
                   : k == RewardType::Coin   ? 100
                                             : 1000;
        return sum;
    }

    RoundEndApp shell;
    RewardPopup* popup = nullptr;
};

TEST_F(RewardPopupTest, ARoundWithoutChestsStillShowsOne) {
    Earn().SetExp(240);
    Earn().SetTicket(12);
    Earn().SetCoin(3500);
    Earn().SetKey(2);
    // Four digits, to see the thousands separator in the owned keys.
    GameData::Instance().user.key = 1234;
    Open();
    // The round earned no chest; opening the popup raises the count to one in the shared data, not
    // just in the label.
    EXPECT_EQ(Earn().Chest(), 1);
    EXPECT_EQ(GetLabel(popup->txtChest), "x1");
    EXPECT_EQ(GetLabel(popup->txtXp), "240");
    EXPECT_EQ(GetLabel(popup->txtTicket), "12");
    EXPECT_EQ(GetLabel(popup->txtCoin), "3,500");
    EXPECT_EQ(GetLabel(popup->txtKey), "2");
    EXPECT_EQ(GetLabel(popup->txtOwnKey), "1,234");
    EXPECT_EQ(GetLabel(popup->txtThemeName), "Summer Paradise");
    // CONTINUE stays hidden as long as the report has not been answered.
    EXPECT_FALSE(popup->btnContinue->ActiveSelf());
    TarnPopup::BackButtonPressed();
    shell.Frames();
    EXPECT_EQ(shell.TopPopup<RewardPopup>(), popup) << "the back key does nothing";
    EXPECT_FALSE(popup->IsClosed());
}

TEST_F(RewardPopupTest, TooFewKeysOffersTheKeyShopAndSkipReportsWithoutKeys) {
    // Three chests against two keys: OPEN spends nothing and sends nothing, it only offers the
    // shop.
    Earn().SetChest(3);
    GameData::Instance().user.key = 2;
    Accept();
    Open();
    ASSERT_TRUE(shell.Press(popup->btnOpen));
    EXPECT_EQ(shell.opened["POPUP_NO_KEY"], 1);
    EXPECT_EQ(GameData::Instance().usedProperty.Key(), 0);
    EXPECT_EQ(shell.Sent(FINISH), 0);
    // SKIP settles the round without the chests. The report says so with no used keys and with -1,
    // which stands for no collection piece.
    ASSERT_TRUE(shell.Press(popup->btnSkip));
    shell.Frames();
    ASSERT_EQ(shell.Sent(FINISH), 1);
    EXPECT_TRUE(Has(Body(), R"("usedKey":0)"));
    EXPECT_TRUE(Has(Body(), R"("earnCollection":-1)"));
    EXPECT_TRUE(popup->ChestRewards().empty());
    EXPECT_FALSE(shell.Press(popup->btnOpen)) << "hidden after skip";
}

TEST_F(RewardPopupTest, OneKeyPerChestExactly) {
    // The two sides of the limit: for three chests, two keys are refused and three are just
    // enough.
    for (const auto& [keys, opens] : {std::pair{2, false}, std::pair{3, true}}) {
        SCOPED_TRACE(keys);
        Earn().SetChest(3);
        // The used keys live in the shared GameData, so without this the second case would start
        // with what the first one left.
        GameData::Instance().usedProperty.Clear();
        GameData::Instance().user.key = keys;
        shell.opened.clear();
        Open();
        ASSERT_TRUE(shell.Press(popup->btnOpen));
        EXPECT_EQ(shell.opened["POPUP_NO_KEY"], opens ? 0 : 1);
        EXPECT_EQ(GameData::Instance().usedProperty.Key(), opens ? 3 : 0);
        EXPECT_EQ(popup->btnOpen->ActiveSelf(), !opens);
        popup->GetNode().Destroy();
        // The list of open popups is static and is emptied by hand, so the next case starts
        // without the old popup in it.
        TarnPopup::listPopup.clear();
        shell.Frames();
    }
}

TEST_F(RewardPopupTest, TheKeyShopSeamRewritesTheOwnedKeys) {
    Earn().SetChest(3);
    GameData::Instance().user.key = 2;
    std::function<void()> shopClosed;
    // Stands in for the shop: it keeps the callback instead of opening anything, and the test
    // calls it later as a closing shop would.
    RewardPopup::keyShopOffer = [&](engine::Node&, std::function<void()> keysChanged) {
        shopClosed = keysChanged;
    };
    Open();
    ASSERT_TRUE(shell.Press(popup->btnOpen));
    ASSERT_TRUE(shopClosed);
    // Changing the user's keys does not touch the label; the callback on the next line does that.
    GameData::Instance().user.key = 12;
    shopClosed();
    EXPECT_EQ(GetLabel(popup->txtOwnKey), "12");
    // With 12 keys the same button now opens the chests and takes one key for each of the three.
    ASSERT_TRUE(shell.Press(popup->btnOpen));
    EXPECT_EQ(GameData::Instance().usedProperty.Key(), 3);
    // The hook is static and its lambda refers to a local of this test, so it must not outlive it.
    RewardPopup::keyShopOffer = nullptr;
}

TEST_F(RewardPopupTest, EachChestTakesAKeyAndGivesOneReward) {
    Earn().SetChest(3);
    // A starting value, to show that the chests add to what the round earned; it is subtracted
    // again in the total below.
    Earn().SetExp(50);
    GameData::Instance().user.key = 5;
    Accept();
    Open();
    ASSERT_TRUE(shell.Press(popup->btnOpen));
    EXPECT_EQ(GameData::Instance().usedProperty.Key(), 3);
    // The first key icon appears with the press, the others after 0.5 s and 1.0 s, so 1.05 s is
    // just enough to see three.
    EXPECT_EQ(popup->keyParent->ChildCount(), 1u);
    shell.RunFor(1.05);
    EXPECT_EQ(popup->keyParent->ChildCount(), 3u) << "one key icon each half second";
    // The label already shows 5 - 3 = 2 although the rewards are still to come.
    EXPECT_EQ(GetLabel(popup->txtOwnKey), "2");
    shell.RunFor(6);
    ASSERT_EQ(popup->ChestRewards().size(), 3u);
    // The four counters are added together and compared with what the recorded kinds should have
    // paid.
    const int total = Earn().Exp() - 50 + Earn().Ticket() + Earn().Coin() + Earn().Key();
    EXPECT_EQ(total, ExpectedTotal(popup->ChestRewards()));
    EXPECT_EQ(GetLabel(popup->txtChest), "x0");
    EXPECT_EQ(GetLabel(popup->txtXp), std::to_string(Earn().Exp()));
    EXPECT_EQ(GetLabel(popup->txtKey), std::to_string(Earn().Key()));
    // Nobody pressed anything after OPEN: the report goes out by itself, once, when the last chest
    // has paid.
    ASSERT_EQ(shell.Sent(FINISH), 1);
    EXPECT_TRUE(Has(Body(), R"("usedKey":3)"));
    // The comma ends the number, so that 60 cannot pass for 600.
    EXPECT_TRUE(Has(Body(), R"("earnExp":)" + std::to_string(Earn().Exp()) + ","));
    shell.Frames();
    EXPECT_TRUE(popup->btnContinue->ActiveSelf());
}

TEST_F(RewardPopupTest, TheEffectsKeepTimeWithTheChest) {
    // Only the silent device records its plays, so the test needs that type and stops if another
    // one is in use.
    auto* audio = dynamic_cast<engine::SilentAudio*>(&SoundDevice::Current());
    ASSERT_NE(audio, nullptr);
    // Plays are stamped with game time, the same clock the expected times below are taken from.
    audio->SetClock([this] { return shell.World().GetClock().GameTime(); });
    audio->ClearPlays();
    Earn().SetChest(2);
    Accept();
    const double opened = shell.World().GetClock().GameTime();
    Open();
    shell.RunFor(1);
    const double t0 = shell.World().GetClock().GameTime();
    // Called directly instead of through the button, so that t0 is the moment the chests start to
    // open.
    popup->OpenChest();
    shell.RunFor(6);
    std::map<std::string, std::vector<double>> at;
    for (const engine::AudioPlay& p : audio->Plays()) at[p.name].push_back(p.time);
    // The number of plays has to match first, so a missing or doubled sound fails before the times
    // are compared. Each time may be off by 0.04 s, because effects can start only on a frame.
    auto near = [](const std::vector<double>& got, std::vector<double> want) {
        if (got.size() != want.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > 0.04) return false;
        return true;
    };
    EXPECT_TRUE(near(at["sfx/AppearChest"], {opened + 0.5}));
    // One key per chest, half a second apart, and its sound comes 0.9333 s after each key starts.
    EXPECT_TRUE(near(at["sfx/ChestKey"], {t0 + 0.9333, t0 + 0.5 + 0.9333}));
    EXPECT_TRUE(near(at["sfx/OpenChest"], {t0 + 1.0 + 1.0}));
    // The two rewards also follow each other by half a second: their sounds are due 3.6 s and 4.1
    // s after t0.
    EXPECT_TRUE(near(at["sfx/EarnReward"], {t0 + 2.5 + 1.1, t0 + 3.0 + 1.1}));
    EXPECT_TRUE(at["sfx/ChestCollection"].empty());
    // The clock lambda captures this fixture, so it is removed before the fixture goes.
    audio->SetClock(nullptr);
}

TEST_F(RewardPopupTest, TheKindsAreDrawnUniformly) {
    std::map<RewardType, int> seen;
    // 60 rounds of four chests make 240 draws over four kinds, about 60 for each. The limit of 35
    // leaves wide room for chance but would catch a kind that is rarely drawn.
    for (int round = 0; round < 60; ++round) {
        Earn().Clear();
        Earn().SetChest(4);
        // Refilled every time, because four chests cost four keys and OPEN would otherwise run
        // out.
        GameData::Instance().user.key = 10;
        Open();
        ASSERT_TRUE(shell.Press(popup->btnOpen));
        shell.RunFor(6);
        for (RewardType k : popup->ChestRewards()) ++seen[k];
        popup->GetNode().Destroy();
        shell.Frames();
    }
    ASSERT_EQ(seen.size(), 4u);
    for (auto [kind, n] : seen) EXPECT_GT(n, 35) << static_cast<int>(kind);  // 60 of 240 expected
}

TEST_F(RewardPopupTest, ACertainPieceComesFromTheLastChest) {
    shell.Current().chestCollection = 40;  // 3 chests: 120 > any roll
    // The room is held twice, as the current theme and in the list of rooms, and both copies get
    // the same chance.
    GameData::Instance().normalThemes[0].chestCollection = 40;
    std::vector<int> pieces(16, 1);
    // Only pieces 3 and 9 of the 16 are missing, so the one that is won has to be one of them.
    pieces[3] = pieces[9] = 0;
    GameData::Instance().userCollection.themes[10010] = pieces;
    Earn().SetChest(3);
    Accept();
    Open();
    ASSERT_TRUE(shell.Press(popup->btnOpen));
    shell.RunFor(12);
    // Three chests but two rewards: the last chest gives the piece in place of its reward.
    EXPECT_EQ(popup->ChestRewards().size(), 2u);
    const int piece = Earn().Collection();
    EXPECT_TRUE(piece == 3 || piece == 9) << piece;
    EXPECT_TRUE(popup->collectionPopup->ActiveSelf());
    // The marker for the new piece stands over that piece's own slot.
    EXPECT_EQ(popup->objNewCollection->Position().x, popup->imgNewCollections[piece]->Position().x);
    const SpritePool& sprites = SpritePool::Instance();
    auto picture = [](engine::Node* n) { return n->GetComponent<engine::Image>()->GetPicture(); };
    EXPECT_EQ(picture(popup->imgNewCollections[0]), sprites.spCollectionItems[0].Get());
    // A slot the player did not own before the round is drawn as a shadow; the won piece is shown
    // in full in a picture of its own.
    EXPECT_EQ(picture(popup->imgNewCollections[3]), sprites.spCollectionShadows[3].Get());
    EXPECT_EQ(picture(popup->imgNewCollection1), sprites.spCollectionItems[piece].Get());
    ASSERT_EQ(shell.Sent(FINISH), 1);
    EXPECT_TRUE(Has(Body(), R"("earnCollection":)" + std::to_string(piece) + ","));
}

TEST_F(RewardPopupTest, NoPieceInTheTournamentOrForAFullSet) {
    struct Case {
        const char* what;
        bool tournament;
        int owned;
    };
    for (const Case c : {Case{"tournament", true, 0}, Case{"full set", false, 16}}) {
        SCOPED_TRACE(c.what);
        Earn().Clear();
        Earn().SetChest(2);
        ThemeModel room = roundendtest::Room(0);
        // Two chests at 100 make the roll certain, so if no piece comes, the tournament or the
        // full set is the reason.
        room.chestCollection = 100;
        if (c.tournament) room.id = 20010;
        GameData::Instance().currentTheme = room;
        GameData::Instance().tournamentData = TournamentModel{};
        GameData::Instance().tournamentData->tournamentId = 77;
        std::vector<int> pieces(16, 0);
        // The tournament case owns nothing: there are pieces left to win, and it is the room alone
        // that rules them out.
        for (int i = 0; i < c.owned; ++i) pieces[i] = 1;
        GameData::Instance().userCollection.themes[room.id] = pieces;
        Open();
        ASSERT_TRUE(shell.Press(popup->btnOpen));
        shell.RunFor(8);
        EXPECT_EQ(Earn().Collection(), -1);
        EXPECT_EQ(popup->ChestRewards().size(), 2u);
        EXPECT_FALSE(popup->collectionPopup->ActiveSelf());
        if (c.tournament) {
            ASSERT_EQ(shell.Sent(FINISH_TOURNAMENT), 1);
            EXPECT_TRUE(Has(Body(FINISH_TOURNAMENT), R"("tournamentId":77)"));
            // The round is also marked as played in the shared data, which the tournament case
            // checks along with its own report path.
            EXPECT_TRUE(GameData::Instance().isTournamentPlayed);
        }
        popup->GetNode().Destroy();
        shell.Frames();
    }
}

// A won roll with no piece to give would spend the last chest on nothing.
TEST_F(RewardPopupTest, WithoutAMissingPieceEveryChestPaysARewardInstead) {
    struct Case {
        const char* what;
        std::optional<std::vector<int>> pieces;  // nullopt: the room is not held
    };
    for (const Case& c :
         {Case{"room not held", std::nullopt}, Case{"list of 15", std::vector<int>(15, 0)}}) {
        SCOPED_TRACE(c.what);
        Earn().Clear();
        Earn().SetChest(2);
        GameData::Instance().user.key = 5;
        ThemeModel room = roundendtest::Room(0);
        // The roll is certain here too, so both chests paying a reward shows that a won roll
        // without a piece falls back to one.
        room.chestCollection = 100;
        GameData::Instance().currentTheme = room;
        // Erased in both cases, then put back only where the case brings a list, so nothing from
        // the case before remains.
        GameData::Instance().userCollection.themes.erase(room.id);
        // All 15 entries are zero and look like missing pieces, but a list shorter than the full
        // set of 16 gives none.
        if (c.pieces) GameData::Instance().userCollection.themes[room.id] = *c.pieces;
        Accept();
        Open();
        ASSERT_TRUE(shell.Press(popup->btnOpen));
        shell.RunFor(8);
        EXPECT_EQ(Earn().Collection(), -1);
        EXPECT_EQ(popup->ChestRewards().size(), 2u);
        popup->GetNode().Destroy();
        shell.Frames();
    }
}

TEST_F(RewardPopupTest, TheReportIsRepeatedUntilAcceptedAndKeptOnTheDeviceMeanwhile) {
    const RoundReportStore store = RoundReportStore::Default();
    Earn().SetCoin(700);
    // The server stays silent at first, so the report is sent but neither accepted nor refused.
    shell.NoAnswer(FINISH);
    Open();
    ASSERT_TRUE(shell.Press(popup->btnSkip));
    shell.Frames(2);
    ASSERT_EQ(shell.Sent(FINISH), 1);
    const std::string first = Body();
    ASSERT_TRUE(store.Load());
    // The copy on the device is the very text that was sent, so a later start could send the same
    // report again.
    EXPECT_EQ(store.Load()->JsonText(), first);
    auto* internet = shell.TopPopup<InternetPopup>();
    ASSERT_NE(internet, nullptr);
    EXPECT_FALSE(popup->btnContinue->ActiveSelf());

    // This answer arrives but cannot be read as the server's, and it is treated like a lost
    // connection.
    shell.Answer(FINISH, "<html>bad gateway</html>");
    TarnPopup::BackButtonPressed();  // the back key closes the connection popup: try again
    shell.Frames(2);
    EXPECT_EQ(shell.Sent(FINISH), 2);
    ASSERT_NE(shell.TopPopup<InternetPopup>(), nullptr)
        << "an answer that is not the server's is tried again";

    // Only now does a proper answer come. 321 tickets differ from the default of 100, which shows
    // that the user was taken from it.
    Accept(5, 321);
    shell.TopPopup<InternetPopup>()->OnClickTryAgain();
    shell.Frames(2);
    EXPECT_EQ(shell.Sent(FINISH), 3);
    EXPECT_EQ(Body(), first) << "the same report every time";
    EXPECT_TRUE(popup->btnContinue->ActiveSelf());
    EXPECT_EQ(GameData::Instance().user.ticket, 321);
    EXPECT_FALSE(store.Load()) << "dropped once accepted";
    EXPECT_FALSE(std::filesystem::exists(store.Path()));
}

// OPEN, SKIP and then CONTINUE sit inside the panel's inner box (732 x 426
// from 34, 96 of the 800 x 560 art), clear of the chest count and the keys.
TEST_F(RewardPopupTest, TheButtonsStayInsideThePanel) {
    Earn().SetChest(2);
    GameData::Instance().user.key = 5;
    Accept();
    Open();
    shell.RunFor(0.5);
    engine::Node& root = popup->GetNode();
    const engine::Rect panel = quilltest::RectIn(*root.Find("panel"), root);
    // Scales the art's 800 units to the width on the screen: a panel 400 wide would give 0.5 and
    // an inner box 366 wide.
    const float k = panel.w / 800;
    // The art counts y down from the top, the layout up from the bottom: 560 - 96 - 426 = 38 is
    // the distance of the box from the lower edge.
    const engine::Rect inner{panel.x + 34 * k, panel.y + 38 * k, 732 * k, 426 * k};
    // An ASSERT inside the lambda leaves only the lambda, so the checks after the call still run.
    auto check = [&](std::initializer_list<engine::Node*> shown) {
        for (engine::Node* b : shown) {
            ASSERT_TRUE(b->ActiveInHierarchy()) << b->Name();
            const engine::Rect r = quilltest::RectIn(*b, root);
            EXPECT_TRUE(quilltest::Inside(r, inner)) << b->Name();
            for (const char* plate : {"chestCount", "ownKey"})
                EXPECT_FALSE(quilltest::Overlap(r, quilltest::RectIn(*root.Find(plate), root)))
                    << b->Name() << " on " << plate;
        }
    };
    check({popup->btnOpen, popup->btnSkip});
    EXPECT_FALSE(quilltest::Overlap(quilltest::RectIn(*popup->btnOpen, root),
                                    quilltest::RectIn(*popup->btnSkip, root)));
    // SKIP brings the third button, which takes the place of the first two and is held to the same
    // limits.
    ASSERT_TRUE(shell.Press(popup->btnSkip));
    shell.Frames(2);
    check({popup->btnContinue});
}

TEST_F(RewardPopupTest, ContinueGoesByTheTicketsTheRoomAndTheLevel) {
    struct Case {
        const char* what;
        int roomId;
        int ticketsAfter;
        int levelAfter;
        const char* scene;  // nullptr: the level-up popup opens
    };
    // Four tickets lead on to the card selection and three do not. The tournament and the level-up
    // come with no tickets at all, to show that they are decided before tickets are looked at.
    const Case cases[] = {
        {"enough tickets for two cards", 10010, 4, 5, Define::SCENE_CARD_SELECT},
        {"one ticket short", 10010, 3, 5, Define::SCENE_LOBBY},
        {"tournament", 20010, 0, 5, Define::SCENE_TOURNAMENT},
        {"level up", 10010, 0, 6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThemeModel room = roundendtest::Room(0);
        room.id = c.roomId;
        GameData::Instance().currentTheme = room;
        // Set back for each case, since an accepted report overwrites the user with the one from
        // the answer.
        GameData::Instance().user.level = 5;
        Accept(c.levelAfter, c.ticketsAfter, c.roomId > 20000 ? FINISH_TOURNAMENT : FINISH);
        ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_LOBBY));
        shell.Frames();
        Open();
        // Press returns false for a button that is not shown, so this checks that it is hidden and
        // does not click it.
        EXPECT_FALSE(shell.Press(popup->btnContinue)) << "hidden until the report is accepted";
        ASSERT_TRUE(shell.Press(popup->btnSkip));
        shell.Frames(2);
        EXPECT_EQ(popup->isLevelUp, c.scene == nullptr);
        ASSERT_TRUE(shell.Press(popup->btnContinue));
        // Time for the popup to close and the next scene, or the level-up popup, to come up.
        shell.RunFor(0.6);
        if (c.scene) {
            EXPECT_EQ(shell.SceneName(), c.scene);
        } else {
            EXPECT_NE(shell.TopPopup<LevelUpPopup>(), nullptr);
            EXPECT_FALSE(popup->IsClosed()) << "the reward popup stays under it";
            // Its continue does not show through beside the level-up's own.
            LevelUpPopup* levelUp = shell.TopPopup<LevelUpPopup>();
            ASSERT_NE(levelUp, nullptr);
            EXPECT_EQ(levelUp->fromLevel, 5) << "it shows every level the round passed";
            // Both popups stay open here, so their buttons are compared in the coordinates of the
            // parent they share.
            EXPECT_EQ(OverlappingButtons({&popup->GetNode(), &levelUp->GetNode()},
                                         *popup->GetNode().Parent()),
                      std::vector<std::string>{});
        }
        // The level-up case leaves popups open, and the static list would carry them into whatever
        // runs next.
        TarnPopup::listPopup.clear();
    }
}

TEST_F(RewardPopupTest, ATournamentRoundRefusedAfterTheEndSaysTheTournamentEnded) {
    ThemeModel room = roundendtest::Room(0);
    room.id = 20010;
    GameData::Instance().currentTheme = room;
    GameData::Instance().tournamentData = TournamentModel{};
    GameData::Instance().tournamentData->tournamentId = 77;
    // The answer is well formed but carries a status other than 0, which makes it a refusal and
    // not a connection to try again.
    shell.Answer(FINISH_TOURNAMENT,
                 R"({"result":{"status":7,"message":"the tournament is settled"}})");
    Open();
    ASSERT_TRUE(shell.Press(popup->btnSkip));
    shell.Frames(3);
    EXPECT_TRUE(popup->IsRefused());
    // A tournament has its own text; other rooms get TEXT_REFUSED, as the next test shows.
    EXPECT_EQ(GetLabel(popup->txtOpenChest), RewardPopup::TEXT_TOURNAMENT_REFUSED);
    ASSERT_TRUE(shell.Press(popup->btnContinue));
    shell.RunFor(0.6);
    EXPECT_EQ(shell.SceneName(), Define::SCENE_TOURNAMENT);
    // The store lies on the device and not in the fixture, so it is cleared for the tests that
    // follow.
    RoundReportStore::Default().Clear();
}

TEST_F(RewardPopupTest, ARefusedReportIsToldAndSettledNotRepeated) {
    struct Case {
        const char* what;
        int status;
        bool kept;
    };
    // Status 7 is final and the kept copy is dropped. Status 3 may pass after a new login, so the
    // copy stays to be sent again.
    const Case cases[] = {{"refused for good", 7, false}, {"refused until a new login", 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RoundReportStore store = RoundReportStore::Default();
        // The sent requests are counted per case, and the count has to start from zero.
        shell.http->sent.clear();
        shell.Answer(FINISH,
                     R"({"result":{"status":)" + std::to_string(c.status) + R"(,"message":"no"}})");
        Open();
        ASSERT_TRUE(shell.Press(popup->btnSkip));
        shell.Frames(3);
        EXPECT_EQ(shell.Sent(FINISH), 1);
        EXPECT_EQ(shell.TopPopup<InternetPopup>(), nullptr) << "a refusal is not a lost connection";
        EXPECT_TRUE(popup->IsRefused());
        EXPECT_TRUE(popup->txtOpenChest->ActiveInHierarchy());
        EXPECT_EQ(GetLabel(popup->txtOpenChest), RewardPopup::TEXT_REFUSED);
        EXPECT_EQ(store.Load().has_value(), c.kept);
        // The round's earnings are not added to the user: the tickets are still the 100 from
        // before the report.
        EXPECT_EQ(GameData::Instance().user.ticket, 100) << "nothing credited";
        ASSERT_TRUE(shell.Press(popup->btnContinue));
        shell.RunFor(0.6);
        EXPECT_EQ(shell.SceneName(), Define::SCENE_CARD_SELECT);
        // The second case leaves its copy in the store on purpose, so it is removed here.
        store.Clear();
        popup->GetNode().Destroy();
        shell.Frames();
    }
}

TEST_F(RewardPopupTest, TheDeviceKeepsTheReportAsEachChestIsDecided) {
    const RoundReportStore store = RoundReportStore::Default();
    // Reads one field of the report kept on the device, or -1 if none is kept, so a missing report
    // fails the comparison instead of crashing the test.
    auto kept = [&](const char* field) {
        auto r = store.Load();
        return r ? r->body[field].get<long>() : -1L;
    };
    Earn().SetCoin(700);
    Earn().SetChest(2);
    // Without an answer the copy stays in the store to the end; an accepted report would be
    // dropped before the last check.
    shell.NoAnswer(FINISH);
    Open();
    EXPECT_EQ(shell.Sent(FINISH), 0);
    EXPECT_EQ(kept("earnCoin"), 700) << "kept from the moment the popup opens";
    EXPECT_EQ(kept("usedKey"), 0);
    // The keys are written down before a single reward is decided, so closing the game in between
    // does not give them back.
    ASSERT_TRUE(shell.Press(popup->btnOpen));
    EXPECT_EQ(kept("usedKey"), 2) << "the keys are spent as soon as the chests open";
    // Step by step: after every reward the kept copy holds it.
    std::size_t seen = 0;
    // At most 200 steps of 0.05 s, which is 10 s, and the loop ends as soon as the report has gone
    // out.
    for (int i = 0; i < 200 && shell.Sent(FINISH) == 0; ++i) {
        shell.RunFor(0.05);
        // Looks at the store only when a reward was added in this step, and skips it if the same
        // step also sent the report.
        if (popup->ChestRewards().size() != seen && shell.Sent(FINISH) == 0) {
            seen = popup->ChestRewards().size();
            auto r = store.Load();
            ASSERT_TRUE(r);
            EXPECT_EQ(r->body["earnExp"].get<long>(), Earn().Exp());
            EXPECT_EQ(r->body["earnCoin"].get<long>(), Earn().Coin());
            EXPECT_EQ(r->body["earnTicket"].get<long>(), Earn().Ticket());
            EXPECT_EQ(r->body["earnKey"].get<long>(), Earn().Key());
        }
    }
    // Both rewards were seen in the store before the report was sent, so neither check in the loop
    // was skipped.
    EXPECT_EQ(seen, 2u);
    ASSERT_EQ(shell.Sent(FINISH), 1);
    EXPECT_EQ(store.Load()->JsonText(), Body()) << "the kept copy is the report sent";
}

}  // namespace
}  // namespace quill
