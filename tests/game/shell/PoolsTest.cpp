/*
 * Exercises the shared helpers that screens are built from: sprite and template pools, the loader
 * that creates a child on demand, the safe area fit and the table of scenes. The pools are
 * singletons, reached through Instance, while nodes, templates and scenes come from the fixture's
 * app. Templates are registered by name first and instantiated under a parent node afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/app/SceneTable.h"
#include "game/round/RoundLayout.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SpritePool.h"
#include "game/shell/TarnAutoLoader.h"
#include "game/shell/TarnSafeAreaUI.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

using PoolsTest = servicetest::ServiceApp;

// A sprite names its resource without an extension, so a file of either kind counts.
bool Exists(const Sprite& s) {
    const std::string base = servicetest::AssetsRoot() + "/" + s.Resource();
    return std::filesystem::exists(base + ".svg") || std::filesystem::exists(base + ".png");
}

TEST_F(PoolsTest, SpritePoolListsTheArtFoldersWithoutLoadingAPicture) {
    // Counted before this test first asks for the pool, so pictures loaded while its lists are
    // filled would show up as a difference.
    const std::size_t loadedBefore = App().GetResources().LoadedPictures();
    SpritePool& pool = SpritePool::Instance();
    EXPECT_EQ(App().GetResources().LoadedPictures(), loadedBefore);

    EXPECT_EQ(pool.spAvatars.size(), 16u);
    EXPECT_EQ(pool.spThemeThumbnails.size(), 16u);
    EXPECT_EQ(pool.spBackgrounds.size(), 16u);
    EXPECT_EQ(pool.spCollectionItems.size(), 256u);
    EXPECT_EQ(pool.spCollectionShadows.size(), 256u);
    EXPECT_EQ(pool.spAvatars[3].Resource(), "art/avatars/avatar_3");
    EXPECT_EQ(pool.spBackgrounds[15].Resource(), "art/rooms/background_15");
    EXPECT_EQ(pool.spCollectionShadows[255].Resource(), "art/collections/shadow_255");
    for (const Sprite* s : {&pool.appIcon, &pool.ballO, &pool.gameItemStore, &pool.cellItemExp,
                            &pool.spTournamentBackground, &pool.dailyBonusPower, &pool.key,
                            &pool.itemInstantBingo, &pool.buttonGray})
        EXPECT_TRUE(Exists(*s)) << s->Resource();

    ASSERT_NE(pool.ballB.Get(), nullptr);
    EXPECT_EQ(pool.ballB.Get()->NativeSize().x, 96);
}

TEST_F(PoolsTest, BallsFollowTheColumnOfTheNumber) {
    SpritePool& pool = SpritePool::Instance();
    // Columns are 15 numbers wide: 1 to 15 is B, 16 to 30 I, 31 to 45 N, 46 to 60 G and 61 to 75
    // O. The rows sit on the edges, where a division off by one would pick the neighbour, and 0
    // and 76 just outside give an empty sprite.
    const struct {
        int number;
        const Sprite* ball;
    } table[] = {{1, &pool.ballB},  {15, &pool.ballB}, {16, &pool.ballI}, {31, &pool.ballN},
                 {46, &pool.ballG}, {60, &pool.ballG}, {61, &pool.ballO}, {75, &pool.ballO}};
    for (const auto& row : table) EXPECT_EQ(pool.Ball(row.number), *row.ball) << row.number;
    EXPECT_TRUE(pool.Ball(0).Empty());
    EXPECT_TRUE(pool.Ball(76).Empty());
}

TEST_F(PoolsTest, PrefabPoolRegistersTheKnownTemplatesAndLaterSets) {
    // The app hands the screens' sets in before the pool exists.
    PrefabPool::AddRegistrar(RegisterRoundTemplates);
    PrefabPool::AddRegistrar(RegisterUserDisplayTemplate);
    PrefabPool& pool = PrefabPool::Instance();
    for (const char* name : {PrefabPool::GAME_CARD, PrefabPool::GAME_CELL,
                             PrefabPool::POPUP_SUMMARY, PrefabPool::USER_DISPLAY})
        EXPECT_TRUE(pool.Has(name)) << name;
    engine::Node& scene = Scene();
    // An unknown name gives null, which callers have to expect.
    EXPECT_EQ(pool.Instantiate("POPUP_NOWHERE", scene), nullptr);

    // Added when the pool already exists: the set must reach it right away, as the next lines
    // instantiate from it.
    PrefabPool::AddRegistrar([](engine::Templates& t) {
        t.Register(PrefabPool::POPUP_QUIT, [](engine::Node& root) { root.CreateChild("quit"); });
    });
    engine::Node* made = pool.Instantiate(PrefabPool::POPUP_QUIT, scene);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->Find("quit"), nullptr);
    EXPECT_NE(pool.Instantiate(PrefabPool::USER_DISPLAY, scene)->GetComponent<UserDisplay>(),
              nullptr);
}

TEST_F(PoolsTest, AutoLoaderMakesItsChildWhenEnabledAndDropsItWhenDisabled) {
    // The template sets its own scale, position and rotation, so the neutral values checked below
    // prove that the loader resets them.
    World().GetTemplates().Register("HEAVY", [](engine::Node& root) {
        root.SetScale(3);
        root.SetPosition({5, 5});
        root.SetRotation(30);
    });
    engine::Node& scene = Scene();
    engine::Node* holder = scene.CreateChild("holder");
    auto* loader = holder->AddComponent<TarnAutoLoader>("HEAVY");
    // The child is there as soon as the component is added to an active node; no frame has to
    // pass.
    ASSERT_NE(loader->child, nullptr);
    EXPECT_EQ(loader->child->Parent(), holder);
    EXPECT_EQ(loader->child->Scale().x, 1);
    EXPECT_EQ(loader->child->Position().x, 0);
    EXPECT_EQ(loader->child->Rotation(), 0);

    holder->SetActive(false);
    // The pointer is cleared at once, but the holder's child count is read after a frame, when the
    // removal has gone through.
    EXPECT_EQ(loader->child, nullptr);
    Frames(1);
    EXPECT_EQ(holder->ChildCount(), 0u);
    holder->SetActive(true);
    EXPECT_NE(loader->child, nullptr);
    // One child and not two: the old one was dropped, and enabling made a new one.
    EXPECT_EQ(holder->ChildCount(), 1u);
}

TEST_F(PoolsTest, SafeAreaLeavesADeviceWithoutInsetsAloneAndFitsANotchedOne) {
    engine::Node& scene = Scene();
    scene.SetSize({1136, 640});
    engine::Node* area = scene.CreateChild("safe");
    area->SetSize({1136, 640});
    auto* safe = area->AddComponent<TarnSafeAreaUI>();

    engine::DeviceFacts flat;
    flat.screenWidth = 2272;
    flat.screenHeight = 1280;
    flat.safeArea = {88, 0, 2096, 1280};  // a side notch only: y stays 0
    // With y at 0 the area keeps its full size and place, even though the left inset is 88 pixels.
    safe->Apply(flat);
    EXPECT_EQ(area->Size().x, 1136);
    EXPECT_EQ(area->Position().x, 0);

    engine::DeviceFacts notched = flat;
    notched.safeArea = {88, 64, 2096, 1216};
    safe->Apply(notched);
    // The area takes the safe share of the screen: 1136 * 2096 / 2272 = 1048 wide and 640 * 1216 /
    // 1280 = 608 high.
    EXPECT_FLOAT_EQ(area->Size().x, 1136.0f * 2096 / 2272);
    EXPECT_FLOAT_EQ(area->Size().y, 640.0f * 1216 / 1280);
    // Lower left corner at (44, 32) units from the parent's lower left.
    const engine::Rect r = area->LocalRect();
    // Two screen pixels make one unit, so the insets of 88 and 64 become 44 and 32. Positions
    // count from the parent's centre, which puts its lower left at (-568, -320). Adding the rect's
    // own corner makes the check independent of the pivot.
    EXPECT_FLOAT_EQ(area->Position().x + r.x, -568 + 44);
    EXPECT_FLOAT_EQ(area->Position().y + r.y, -320 + 32);
}

TEST_F(PoolsTest, SceneTableHasTheNineScenesAndRegistersTheBuiltOnes) {
    EXPECT_EQ(SceneTable::NAMES.size(), 9u);
    // Answered from the table of names, before a scene has been registered.
    EXPECT_TRUE(SceneTable::IsGameScene("Scene_TutoGame"));
    EXPECT_FALSE(SceneTable::IsGameScene("Scene_Nowhere"));
    SceneTable::RegisterAll(App().Scenes());
    for (const char* name :
         {"Scene_Splash", "Scene_Login", "Scene_Lobby", "Scene_CardSelect", "Scene_Game"})
        EXPECT_TRUE(App().Scenes().Has(name)) << name;
}

}  // namespace
}  // namespace quill
