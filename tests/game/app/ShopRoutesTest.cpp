// The round's routes into the shop, through the game's own round host: each
// opens the shop on its tab, and closing it does to the power meter what the
// route says.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/util/Random.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/Node.h"
#include "game/app/AppLobbyHost.h"
#include "game/net/GameData.h"
#include "game/round/GameScene.h"
#include "game/round/RoundLayout.h"
#include "game/shop/ShopPopup.h"
#include "game/ui/TarnPopup.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

// Runs one round of the game scene on a headless backend. GameData and the current round host are
// process-wide, so SetUp prepares both before the scene loads and TearDown clears them once the
// app is gone.
class ShopRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameData::Destroy();
        GameData::SetPreferenceStore(nullptr);
        Random::Seed(3);
        ThemeModel room;
        room.id = 10010;
        room.playerMin = room.playerMax = 20;
        room.winPatterns = {{0, 1, 2, 3, 4}};
        GameData::Instance().currentTheme = room;
        GameData::Instance().cardCount = 1;
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = quilltest::TestFolder("quill-shop-routes").string();
        app = std::make_unique<engine::App>(
            o, std::make_unique<engine::HeadlessBackend>(o.width, o.height, false),
            QUILL_BUILD_DIR "/assets");
        ASSERT_TRUE(app->Ok()) << app->Error();
        RoundHost::SetCurrent(&host);
        // The host, the templates and the scene factory must all be in place before LoadScene,
        // which finds the scene by its name.
        RegisterRoundTemplates(app->GetWorld().GetTemplates());
        RegisterGameScene(app->Scenes());
        ASSERT_TRUE(app->Scenes().LoadScene("Scene_Game"));
        app->RunFrame();
        app->RunFrame();
        scene = app->Scenes().CurrentRoot()->GetComponent<GameScene>();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        // The app goes first, while the host and the game data its scene works with still exist.
        // From here on the scene pointer dangles.
        app.reset();
        RoundHost::SetCurrent(nullptr);
        GameData::Destroy();
    }
    // Closed shops that are still in the static popup list are skipped, so null means that no shop
    // is open. The test relies on both answers.
    ShopPopup* OpenShop() {
        for (TarnPopup* p : TarnPopup::listPopup)
            if (auto* shop = dynamic_cast<ShopPopup*>(p); shop && !shop->IsClosed()) return shop;
        return nullptr;
    }

    // Declared before the app, so it is destroyed after it even if TearDown has not reset the app.
    AppRoundHost host;
    std::unique_ptr<engine::App> app;
    GameScene* scene = nullptr;
};

TEST_F(ShopRoutesTest, TheItemAndKeyShopsOpenOnTheirTabsAndOnlyTheItemShopRefillsTheMeter) {
    struct Route {
        const char* name;
        std::function<void(GameScene&)> open;
        ShopPopup::Tab tab;
        // Tells a refilled meter from an untouched one: Bomb means the meter looked at the items
        // again on closing, Shop means it kept its old offer.
        ItemType offeredAfterClose;
    };
    const Route routes[] = {
        {"item shop", [](GameScene& s) { s.ShowItemShop(); }, ShopPopup::Tab::Power,
         ItemType::Bomb},
        {"key shop", [](GameScene& s) { s.ShowKeyShop(); }, ShopPopup::Tab::Key, ItemType::Shop},
    };
    app->RunFor(7.0);
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // The pass before left bombs behind. With any in stock the full meter need not offer the
        // shop, and the assertion below would stop the test.
        GameData::Instance().user.itemBomb = 0;
        // A full meter without items offers the mini shop.
        for (int i = 0; i < 3; ++i) scene->ChargePower();
        ASSERT_EQ(scene->Meter().Item(), ItemType::Shop);
        route.open(*scene);
        app->RunFor(0.5);
        ShopPopup* shop = OpenShop();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->currentTab, route.tab);
        // Bombs bought while the shop was open.
        GameData::Instance().user.itemBomb = 2;
        shop->Close();
        app->RunFor(0.5);
        EXPECT_EQ(OpenShop(), nullptr);
        // Both routes see the stock go from 0 to 2 bombs while the shop is open. The item shop
        // turns that into a Bomb offer, the key shop leaves Shop standing.
        EXPECT_EQ(scene->Meter().Item(), route.offeredAfterClose);
        // Spent, if one is offered, so the next route starts from an empty meter.
        if (scene->Meter().Item() == ItemType::Bomb) {
            // The key route ends with Shop still on offer, which is harmless only because it is
            // the last row. A row added after it would not start from an empty meter.
            scene->OnClickPower();
            app->RunFor(21.0);
        }
    }
}

}  // namespace
}  // namespace quill
