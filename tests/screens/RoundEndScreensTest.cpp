// The card selection, reward and level-up screens drawn offscreen, as the
// player sees them; the pictures land in the build folder (and, with
// QUILL_SCREENSHOTS set, in docs/screenshots).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log/Log.h"
#include "engine/ui/Image.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/lobby/level/LevelUpPopup.h"
#include "game/lobby/level/UnlockThemePopup.h"
#include "game/round/GameScene.h"
#include "game/round/RoundLayout.h"
#include "game/round/RoundOver.h"
#include "game/round/reward/RewardPopup.h"
#include "game/round/select/CardSelectScene.h"
#include "game/shell/SpritePool.h"
#include "tests/ScreenCheck.h"
#include "tests/game/round/reward/RoundEndTestKit.h"

namespace quill {
namespace {

using roundendtest::RoundEndApp;

// Drives the round-end screens, the card selection and the lobby popups in an offscreen app and
// writes pictures of them. A test fills the shared GameData, loads a scene or a backdrop, sets the
// server's answer where one is needed, opens the screen and runs time forward to the moment to
// picture. The fixture compares the log's error and warning counts before and after each test, so
// anything logged at those levels fails it. Pictures that go through Save are also checked as
// drawn screens and follow QUILL_SCREENSHOTS; the others go straight to the build folder.
std::string Shot(const std::string& name) {
    if (const char* dir = std::getenv("QUILL_SCREENSHOTS")) return std::string(dir) + "/" + name;
    return QUILL_BUILD_DIR "/" + name;
}

class RoundEndScreensTest : public ::testing::Test {
  protected:
    // Every picture of the screens is found: nothing logged while drawing.
    static unsigned long Troubles() {
        return engine::Log::Count(engine::LogLevel::Error) +
               engine::Log::Count(engine::LogLevel::Warning);
    }
    // The shell member is built before SetUp runs, so whatever the app logs while starting is
    // already in this baseline; only the growth during the test body counts.
    void SetUp() override { _troubles = Troubles(); }
    void TearDown() override { EXPECT_EQ(Troubles(), _troubles); }
    unsigned long _troubles = 0;

    // The ASSERT leaves only this helper when the screenshot fails; the calling test carries on
    // with its next line.
    void Save(const std::string& name, std::initializer_list<quilltest::Expect> regions = {}) {
        const std::string path = Shot(name);
        ASSERT_TRUE(shell.app->SaveScreenshot(path));
        quilltest::ExpectDrawnScreen(path, regions);
    }
    // A scene behind the popups: the room's background.
    void RoomBehind(int index) {
        // The index is captured by value because the builder is stored under the scene's name and
        // outlives this call. It must be a valid position in spBackgrounds.
        shell.app->Scenes().Register("Backdrop", [index](engine::Node& root) {
            root.SetSize({1136, 640});
            engine::Node* bg = root.CreateChild("background");
            bg->AddComponent<engine::Image>();
            bg->SetSize({1136, 640});
            SpritePool::Instance().spBackgrounds[index].ApplyTo(bg);
        });
        ASSERT_TRUE(shell.app->Scenes().LoadScene("Backdrop"));
        shell.Frames();
        // Loading put the backdrop in after the popup layer was made, so the layer is moved last
        // again; otherwise the background could cover the popups.
        shell.layer->SetAsLastSibling();
    }

    RoundEndApp shell{true};
};

TEST_F(RoundEndScreensTest, CardSelection) {
    shell.Current().cardCountMax = 4;
    ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_CARD_SELECT));
    shell.Frames(2);
    auto* scene = shell.app->Scenes().CurrentRoot()->GetComponent<CardSelectScene>();
    ASSERT_NE(scene, nullptr);
    // The answer is in place before a card count is chosen, so the startGame request finds it
    // whenever it goes out.
    shell.Answer("/Game/startGame", R"({"result":{"status":0},"user":)" +
                                        RoundEndApp::UserJson(5, 96, 5000, 10) + "}");
    // A fixed seed keeps random draws the same from run to run, and so the picture too.
    Random::Seed(3);
    scene->OnCardSelect(2);
    shell.RunFor(3.5);
    Save("cardselect.png");
}

TEST_F(RoundEndScreensTest, AutoDaubPanelAndTheCollectionPiece) {
    GameData& data = GameData::Instance();
    data.currentTheme = data.normalThemes[1];
    ASSERT_TRUE(shell.app->Scenes().LoadScene(Define::SCENE_CARD_SELECT));
    shell.Frames(2);
    auto* scene = shell.app->Scenes().CurrentRoot()->GetComponent<CardSelectScene>();
    ASSERT_NE(scene, nullptr);
    scene->OnCardSelect(4);
    shell.Frames(2);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/cardselect_autodaub.png"));

    data.currentTheme = data.normalThemes[3];
    // Set after the assignment above, which would replace the theme and this value with it.
    data.currentTheme->chestCollection = 100;
    std::vector<int> pieces(16, 1);
    // Five of the sixteen pieces are zeroed, which leaves eleven at one, so the picture shows a
    // partly filled collection.
    pieces[1] = pieces[4] = pieces[7] = pieces[10] = pieces[13] = 0;
    // The key is the theme's id and has to go with the theme chosen above: 10040 with
    // normalThemes[3], as 10030 with normalThemes[2] in the last test.
    data.userCollection.themes[10040] = pieces;
    data.earnProperty.SetChest(1);
    RoomBehind(3);
    auto* popup = shell.Open<RewardPopup>(RewardPopup::POPUP_REWARD);
    ASSERT_NE(popup, nullptr);
    popup->OpenChest();
    shell.RunFor(2.3);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/reward_collection.png"));
    // Time adds up: this picture is taken 2.3 + 1.5 = 3.8 seconds after the chest was opened.
    shell.RunFor(1.5);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/reward_collection_landed.png"));
}

TEST_F(RoundEndScreensTest, RewardAfterTheChestOpened) {
    GameData& data = GameData::Instance();
    data.currentTheme = data.normalThemes[2];
    data.earnProperty.SetExp(240);
    data.earnProperty.SetTicket(12);
    data.earnProperty.SetCoin(3500);
    data.earnProperty.SetKey(2);
    data.earnProperty.SetChest(2);
    data.user.key = 16;
    RoomBehind(2);
    shell.Answer("/Game/finishGame", R"({"result":{"status":0},"user":)" +
                                         RoundEndApp::UserJson(5, 100, 5000, 14) + "}");
    auto* popup = shell.Open<RewardPopup>(RewardPopup::POPUP_REWARD);
    ASSERT_NE(popup, nullptr);
    shell.RunFor(0.5);
    popup->OpenChest();
    shell.RunFor(3.2);
    // Regions are x, y, width and height in the 1136 by 640 picture: the pill's covers x 655 to
    // 745 and y 450 to 475. A layout change has to move them too.
    Save("reward.png", {{"the keys-spent pill", {655, 450, 90, 25}, quilltest::Hue::Red},
                        {"the panel", {215, 230, 150, 200}, quilltest::Hue::Blue}});
}

// The round-over banner mid-slide and at rest: its words ride on the ribbon.
TEST_F(RoundEndScreensTest, TheRoundOverBannerCarriesItsWords) {
    // RoundOver is opened from a round template, so the templates must be registered before Open
    // is called.
    RegisterRoundTemplates(shell.app->GetWorld().GetTemplates());
    RoomBehind(2);
    auto* banner = shell.Open<RoundOver>(GameScene::POPUP_ROUND_OVER);
    ASSERT_NE(banner, nullptr);
    shell.RunFor(0.45);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/round_over_sliding.png"));
    // 0.45 + 0.9 = 1.35 seconds after opening, when the slide is over and positions can be
    // compared.
    shell.RunFor(0.9);
    Save("round_over.png");
    EXPECT_NEAR(banner->rtText->WorldPosition().x, banner->rtPopup->WorldPosition().x, 0.5);
}

TEST_F(RoundEndScreensTest, RewardRefusedByTheServer) {
    GameData& data = GameData::Instance();
    data.currentTheme = data.normalThemes[1];
    data.earnProperty.SetExp(180);
    data.earnProperty.SetCoin(900);
    data.earnProperty.SetChest(3);
    data.user.key = 1;
    RoomBehind(1);
    shell.Answer("/Game/finishGame",
                 R"({"result":{"status":7,"message":"round already reported"}})");
    auto* popup = shell.Open<RewardPopup>(RewardPopup::POPUP_REWARD);
    ASSERT_NE(popup, nullptr);
    shell.RunFor(0.5);
    popup->OnClickSkip();
    shell.RunFor(1);
    // Checked before the baseline is taken again, since that forgives everything logged so far;
    // the test must first know that the refusal really happened.
    ASSERT_TRUE(popup->IsRefused());
    // The refusal is logged on purpose; the drawing after it must log nothing.
    _troubles = Troubles();
    shell.Frames(2);
    Save("reward_refused.png");
}

TEST_F(RoundEndScreensTest, LevelUp) {
    GameData::Instance().user.level = 12;
    RoomBehind(5);
    ASSERT_NE(shell.Open<LevelUpPopup>("POPUP_LEVEL_UP"), nullptr);
    shell.RunFor(0.5);
    Save("levelup.png", {{"the continue button", {440, 495, 250, 50}, quilltest::Hue::Green},
                         {"the ribbon", {350, 90, 90, 50}, quilltest::Hue::Red}});
}

TEST_F(RoundEndScreensTest, RoomUnlockAndCollection) {
    GameData& data = GameData::Instance();
    data.user.level = 11;
    RoomBehind(5);
    auto* unlock = shell.Open<UnlockThemePopup>("POPUP_UNLOCK_THEME");
    ASSERT_NE(unlock, nullptr);
    unlock->SetTheme(data.normalThemes[2]);
    shell.RunFor(0.3);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/unlock.png"));
    unlock->GetNode().Destroy();
    // The list is static and holds plain pointers, so the destroyed popup's entry is dropped
    // before the next popup opens.
    TarnPopup::listPopup.clear();
    std::vector<int> pieces(16, 1);
    pieces[2] = pieces[5] = pieces[9] = pieces[12] = pieces[15] = 0;
    data.userCollection.themes[10030] = pieces;
    auto* collection = shell.Open<CollectionPopup>("POPUP_COLLECTION");
    ASSERT_NE(collection, nullptr);
    collection->SetTheme(data.normalThemes[2]);
    shell.RunFor(0.6);
    ASSERT_TRUE(shell.app->SaveScreenshot(QUILL_BUILD_DIR "/collection.png"));
}

}  // namespace
}  // namespace quill
