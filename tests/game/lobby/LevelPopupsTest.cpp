// The level-up and room-unlock popups: digits, where they lead, and what the
// platform games service hears.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "game/lobby/level/LevelGames.h"
#include "game/lobby/level/LevelUpPopup.h"
#include "game/lobby/level/UnlockThemePopup.h"
#include "game/shell/SpritePool.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/Widgets.h"
#include "platform/games/GamesService.h"
#include "tests/game/round/reward/RoundEndTestKit.h"

namespace quill {
namespace {

using roundendtest::RoundEndApp;

// Stands in for the platform games service and keeps the reported values in order of arrival.
// Sign-in is answered at once with `signedIn`; the callbacks of the two report methods are
// dropped, so code that waits for them would not go on under this fake.
class RecordingGames : public platform::GamesService {
  public:
    bool signedIn = true;
    std::vector<std::pair<std::string, std::int64_t>> scores;
    std::vector<std::pair<std::string, double>> progress;

    void Activate() override {}
    bool IsAuthenticated() const override { return signedIn; }
    void Authenticate(bool, std::function<void(bool)> done) override {
        // Calling an empty std::function throws, so a caller that passes no callback has to be
        // caught here.
        if (done) done(signedIn);
    }
    void ReportScore(const std::string& id, std::int64_t score,
                     std::function<void(bool)>) override {
        scores.emplace_back(id, score);
    }
    void ReportProgress(const std::string& id, double p, std::function<void(bool)>) override {
        progress.emplace_back(id, p);
    }
    void ShowLeaderboardUI() override {}
    void ShowAchievementsUI() override {}
};

class LevelPopupsTest : public ::testing::Test {
  protected:
    // The service is a static raw pointer into this fixture. TearDown clears it while `games` is
    // still alive, so the next test cannot reach a destroyed object.
    void SetUp() override { LevelGames::service = &games; }
    void TearDown() override { LevelGames::service = nullptr; }
    // The level goes into the user data before the popup opens, because the popup takes the number
    // it spells from there.
    LevelUpPopup* OpenLevelUp(int level) {
        GameData::Instance().user.level = level;
        return shell.Open<LevelUpPopup>("POPUP_LEVEL_UP");
    }
    // Returned by reference, so a test can append rooms that the popups then find.
    std::vector<ThemeModel>& Rooms() { return GameData::Instance().normalThemes; }

    RoundEndApp shell;
    RecordingGames games;
};

TEST_F(LevelPopupsTest, TheLevelIsSpelledInDigitPictures) {
    // 7 is a single digit, 12 has two different ones, and 100 repeats its zero, which must still
    // give two separate pictures.
    const std::pair<int, std::vector<int>> cases[] = {{7, {7}}, {12, {1, 2}}, {100, {1, 0, 0}}};
    for (const auto& [level, digits] : cases) {
        SCOPED_TRACE(level);
        EXPECT_EQ(LevelUpPopup::Digits(level), digits);
        LevelUpPopup* popup = OpenLevelUp(level);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->levelParent->ChildCount(), digits.size());
        for (std::size_t i = 0; i < digits.size(); ++i) {
            engine::Node* num = popup->levelParent->Child(i);
            EXPECT_EQ(num->Name(), "num");
            auto* img = num->GetComponent<engine::Image>();
            ASSERT_NE(img->GetPicture(), nullptr);
            // Compares the picture itself with the one loaded for that digit, so a right count of
            // wrong digits would fail.
            EXPECT_EQ(img->GetPicture(),
                      shell.app->GetResources().GetPicture(popup->spLevelNums[digits[i]]));
        }
        // Positions are read only after frames have run, so that the layout has had a chance to
        // place the digits.
        shell.Frames();
        // Laid side by side, left to right.
        if (digits.size() > 1) {
            EXPECT_LT(popup->levelParent->Child(0)->Position().x,
                      popup->levelParent->Child(1)->Position().x);
        }
        // The popup list is static and would carry over into the next level, so the node and the
        // list are both cleared.
        popup->GetNode().Destroy();
        TarnPopup::listPopup.clear();
    }
}

TEST_F(LevelPopupsTest, ContinueLeadsToTheRoomThatOpensOrBackToCardSelection) {
    struct Case {
        const char* what;
        int level;
        int roomId;      // the round's room
        int unlockRoom;  // 0: no unlock popup
        const char* scene;
    };
    // Rooms open at 1, 6, 11, 16 (the kit), plus a second room at 6.
    const Case cases[] = {
        {"opens a room", 11, 10010, 10030, nullptr},
        {"two rooms at one level: the first in the list", 6, 10010, 10020, nullptr},
        {"no room at this level", 7, 10010, 0, Define::SCENE_CARD_SELECT},
        {"tournament round", 11, 20010, 0, Define::SCENE_TOURNAMENT},
    };
    // Appended behind the kit's rooms, so at level 6 the list holds 10020 first and this one
    // later. The popup is expected to take 10020.
    ThemeModel twin = roundendtest::Room(4, 6);
    Rooms().push_back(twin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the lobby again; otherwise the scene reached by the case before
        // could satisfy the check at the end.
        ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_LOBBY));
        shell.Frames();
        // Only the id matters for the way out. With 20010 the round counts as a tournament, and
        // the player goes back there although level 11 opens room 10030.
        ThemeModel played = roundendtest::Room(0);
        played.id = c.roomId;
        GameData::Instance().currentTheme = played;
        LevelUpPopup* popup = OpenLevelUp(c.level);
        ASSERT_NE(popup, nullptr);
        // Taken before the press, because the popup pointer may not be used once its node is
        // destroyed. The handle then gives null and so proves that the popup is gone.
        const engine::NodeHandle levelUp = popup->GetNode().Handle();
        shell.Press(popup->GetNode().FindDeep("btnContinue"));
        shell.RunFor(0.6);
        auto* unlock = shell.TopPopup<UnlockThemePopup>();
        if (c.unlockRoom) {
            ASSERT_NE(unlock, nullptr);
            ASSERT_TRUE(unlock->theme);
            EXPECT_EQ(unlock->theme->id, c.unlockRoom);
            EXPECT_EQ(levelUp.Get(), nullptr) << "closed and gone";
            EXPECT_EQ(shell.SceneName(), Define::SCENE_LOBBY);
        } else {
            EXPECT_EQ(unlock, nullptr);
            EXPECT_EQ(shell.SceneName(), c.scene);
        }
        TarnPopup::listPopup.clear();
    }
}

// A round that raised the level from 5 to 8 shows 6, 7 and 8 in turn; the
// rooms those levels opened (6 and, in this case, 8) each get their popup
// with their name, one after the other.
TEST_F(LevelPopupsTest, SeveralLevelsAtOnceShowEachLevelAndEveryRoomTheyOpened) {
    // The start level is excluded and the end level included. A start of 0, or one equal to the
    // end, yields just the level reached.
    EXPECT_EQ(LevelUpPopup::LevelsReached(5, 8), (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(LevelUpPopup::LevelsReached(0, 8), (std::vector<int>{8}));
    EXPECT_EQ(LevelUpPopup::LevelsReached(8, 8), (std::vector<int>{8}));
    ThemeModel eight = roundendtest::Room(4, 8);
    Rooms().push_back(eight);
    ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_LOBBY));
    shell.Frames();
    GameData::Instance().currentTheme = roundendtest::Room(0);
    GameData::Instance().user.level = 8;
    // Created directly and not through OpenLevelUp(), so that fromLevel is set before the first
    // frame runs and the count begins at 6.
    auto* popup = TarnPopup::Create<LevelUpPopup>("POPUP_LEVEL_UP", *shell.layer);
    ASSERT_NE(popup, nullptr);
    popup->fromLevel = 5;
    // Reads the number off the screen by matching each active child against the ten digit
    // pictures. Children that are switched off are left out, so digits of an earlier level cannot
    // count.
    auto shown = [&] {
        std::vector<int> digits;
        for (std::size_t i = 0; i < popup->levelParent->ChildCount(); ++i) {
            if (!popup->levelParent->Child(i)->ActiveSelf()) continue;
            auto* img = popup->levelParent->Child(i)->GetComponent<engine::Image>();
            for (int d = 0; d < 10; ++d)
                if (img->GetPicture() ==
                    shell.app->GetResources().GetPicture(popup->spLevelNums[d]))
                    digits.push_back(d);
        }
        return digits;
    };
    shell.Frames(2);
    EXPECT_EQ(shown(), std::vector<int>{6});
    shell.RunFor(LevelUpPopup::LEVEL_STEP_SECONDS);
    EXPECT_EQ(shown(), std::vector<int>{7});
    shell.RunFor(LevelUpPopup::LEVEL_STEP_SECONDS);
    EXPECT_EQ(shown(), std::vector<int>{8});

    shell.Press(popup->GetNode().FindDeep("btnContinue"));
    shell.RunFor(0.6);
    auto* first = shell.TopPopup<UnlockThemePopup>();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->theme);
    // The rooms come in the order of their levels: the kit's room of level 6 first, then the one
    // appended for level 8. Each close brings up the next, and only the last one leads on to card
    // selection.
    EXPECT_EQ(first->theme->openLevel, 6);
    EXPECT_EQ(GetLabel(first->txtThemeName),
              Localization::Get("Theme_" + std::to_string(first->theme->id)));
    first->Close();
    shell.RunFor(0.6);
    auto* second = shell.TopPopup<UnlockThemePopup>();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->theme);
    EXPECT_EQ(second->theme->id, eight.id);
    EXPECT_FALSE(GetLabel(second->txtThemeName).empty());
    EXPECT_EQ(shell.SceneName(), Define::SCENE_LOBBY) << "card selection waits for the last";
    second->Close();
    shell.RunFor(1.0);
    EXPECT_EQ(shell.SceneName(), Define::SCENE_CARD_SELECT);
}

TEST_F(LevelPopupsTest, TheBackKeyContinuesLikeTheButton) {
    LevelUpPopup* popup = OpenLevelUp(11);
    ASSERT_NE(popup, nullptr);
    TarnPopup::BackButtonPressed();
    // Level 11 opens a room, so the unlock popup on top shows that the back key took the same way
    // as the button.
    shell.Frames();
    ASSERT_NE(shell.TopPopup<UnlockThemePopup>(), nullptr);
}

TEST_F(LevelPopupsTest, PlaySwitchesRoomsAndCloseKeepsTheOneJustPlayed) {
    for (bool play : {true, false}) {
        SCOPED_TRACE(play ? "play" : "close");
        ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_LOBBY));
        shell.Frames();
        GameData::Instance().currentTheme = Rooms()[0];
        GameData::Instance().user.level = 11;
        auto* unlock = shell.Open<UnlockThemePopup>("POPUP_UNLOCK_THEME");
        ASSERT_NE(unlock, nullptr);
        // The room at index 2 is 10030, while the round was played in 10010. The thumbnail is
        // looked up by that same index.
        unlock->SetTheme(Rooms()[2]);
        EXPECT_EQ(GetLabel(unlock->txtThemeName), "Mountain");
        EXPECT_EQ(unlock->imgThumbnail->GetComponent<engine::Image>()->GetPicture(),
                  SpritePool::Instance().spThemeThumbnails[2].Get());
        if (play) {
            unlock->OnClickPlay();
        } else {
            TarnPopup::BackButtonPressed();
        }
        // The popup counts as closed right away, while the change of scene comes later, within the
        // 0.6 seconds below. Both ways end at card selection and differ only in the room that is
        // current.
        EXPECT_TRUE(unlock->IsClosed());
        shell.RunFor(0.6);
        EXPECT_EQ(shell.SceneName(), Define::SCENE_CARD_SELECT);
        EXPECT_EQ(GameData::Instance().currentTheme->id, play ? 10030 : 10010);
    }
}

TEST_F(LevelPopupsTest, TheGamesServiceHearsTheLevelAndEveryOpenRoomOnlyWhenSignedIn) {
    GameData::Instance().user.level = 11;
    ASSERT_NE(OpenLevelUp(11), nullptr);
    ASSERT_EQ(games.scores.size(), 1u);
    EXPECT_EQ(games.scores[0].first, Define::LEADER_BOARD_LEVEL());
    EXPECT_EQ(games.scores[0].second, 11);
    ASSERT_NE(shell.Open<UnlockThemePopup>("POPUP_UNLOCK_THEME"), nullptr);
    // Rooms open at 1, 6 and 11: the first has no unlock achievement.
    const std::vector<std::pair<std::string, double>> expected = {
        {Define::ACHIEVEMENT_UNLOCK_THEME(10020), 100},
        {Define::ACHIEVEMENT_UNLOCK_THEME(10030), 100}};
    // If both sides were empty strings, the comparison below would pass without proving anything.
    EXPECT_FALSE(expected[0].first.empty());
    EXPECT_EQ(games.progress, expected);

    // Assigning into the same object keeps LevelGames::service valid and empties both lists. It
    // also sets signedIn back to true, so the flag has to be cleared afterwards.
    games = RecordingGames{};
    games.signedIn = false;
    TarnPopup::listPopup.clear();
    ASSERT_NE(OpenLevelUp(11), nullptr);
    ASSERT_NE(shell.Open<UnlockThemePopup>("POPUP_UNLOCK_THEME"), nullptr);
    EXPECT_TRUE(games.scores.empty());
    EXPECT_TRUE(games.progress.empty());
}

}  // namespace
}  // namespace quill
