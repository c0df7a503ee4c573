// The shop's screens drawn offscreen over a room with its top bar, written
// beside the build for a look by eye; a few pixels are read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "common/util/DateTime.h"

#include "engine/render/PixelImage.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SpritePool.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/shop/PurchaseSheet.h"
#include "game/shop/ShopPopup.h"
#include "game/ui/PopupParts.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

// Shared set-up for the screen tests. Room fills the user's figures and lays out background, top
// bar and popup layer; a test then opens a popup, runs enough frames for it to settle, and checks
// its texts or pixels.
class ShopScreensTest : public servicetest::ServiceApp {
  protected:
    // Overrides the base because these tests save screenshots and read pixels back.
    bool Pixels() const override { return true; }
    // Fills in the user's figures before the top bar is built, and adds the popup layer last,
    // after the background and the bar. It must run again after Resize, since the nodes it made
    // belong to the app that Resize destroys.
    void Room() {
        UserModel& user = GameData::Instance().user;
        user.level = 8;
        user.coin = 12450;
        user.ticket = 86;
        user.key = 3;
        engine::Node& scene = Scene();
        engine::Node* background = scene.CreateChild("background");
        // Background and popup layer keep this landscape size even when the app is 720 by 1560.
        background->SetSize({1136, 640});
        background->AddComponent<engine::Image>();
        SpritePool::Instance().spBackgrounds[3].ApplyTo(background);
        BuildUserDisplay(*scene.CreateChild("topBar"));
        popups = scene.CreateChild("uiPopup");
        popups->SetSize({1136, 640});
    }
    // A fresh app at that screen size.
    void Resize(int width, int height) {
        // The old app goes first, so that two apps are not alive at once while the new one is
        // being built. Node pointers taken from it, popups among them, are dangling from here on.
        app.reset();
        engine::AppOptions o;
        o.headless = true;
        o.width = width;
        o.height = height;
        o.dataDir = dataDir.string();
        // Options and backend must be given the same size. The data folder stays that of the
        // fixture.
        auto backend = std::make_unique<engine::HeadlessBackend>(width, height, true);
        app = std::make_unique<engine::App>(o, std::move(backend), servicetest::AssetsRoot());
    }
    // The products the game's server sells (assets/content/game.json).
    static std::vector<ShopProductModel> ContentProducts() {
        return {
            {"com.lumenfold.bingo.iap.coin1", ShopProductType::Coin, PaymentMethod::Cash, 0.99f, 0,
             5000},
            {"com.lumenfold.bingo.iap.coin2", ShopProductType::Coin, PaymentMethod::Cash, 4.99f, 10,
             27500},
            {"com.lumenfold.bingo.iap.coin3", ShopProductType::Coin, PaymentMethod::Cash, 9.99f, 20,
             60000},
            {"com.lumenfold.bingo.iap.coin4", ShopProductType::Coin, PaymentMethod::Cash, 19.99f,
             30, 130000},
            {"com.lumenfold.bingo.iap.ticket1", ShopProductType::Ticket, PaymentMethod::Cash, 1.99f,
             0, 100},
            {"com.lumenfold.bingo.iap.ticket2", ShopProductType::Ticket, PaymentMethod::Cash, 9.99f,
             20, 600},
            {"quill.ticket.10", ShopProductType::Ticket, PaymentMethod::Coin, 1000, 0, 10},
            {"quill.ticket.50", ShopProductType::Ticket, PaymentMethod::Coin, 4500, 10, 50},
            {"quill.key.5", ShopProductType::Key, PaymentMethod::Coin, 500, 0, 5},
            {"quill.key.20", ShopProductType::Key, PaymentMethod::Coin, 1800, 10, 20},
            {"quill.power.coin", ShopProductType::Power, PaymentMethod::Coin, 300, 0, 1},
            {"quill.power.chest", ShopProductType::Power, PaymentMethod::Coin, 400, 0, 1},
            {"quill.power.singledaub", ShopProductType::Power, PaymentMethod::Coin, 300, 0, 1},
            {"quill.power.doubledaub", ShopProductType::Power, PaymentMethod::Coin, 500, 0, 1},
            {"quill.power.bomb", ShopProductType::Power, PaymentMethod::Coin, 600, 0, 1},
            {"quill.power.instant", ShopProductType::Power, PaymentMethod::Coin, 1000, 0, 1},
        };
    }
    // Not owned: the scene holds the node. Null until Room has run.
    engine::Node* popups = nullptr;
};

// Compares two readings of the same screen, one taken before the sheet is asked for and one after,
// so the dimming is measured against the room itself and not against a fixed colour.
TEST_F(ShopScreensTest, ThePurchaseSheetDrawsOverTheBusyVeil) {
    Room();
    GameData::Instance().shopProducts = {{"com.lumenfold.bingo.iap.coin2", ShopProductType::Coin,
                                          PaymentMethod::Cash, 4.99f, 10, 27500}};
    platform::StoreProduct product;
    product.id = "com.lumenfold.bingo.iap.coin2";
    product.localizedPriceString = "$4.99";
    // Gives the room time to be drawn, because the next line keeps it as the bare picture. That
    // reading has to come before Ask, or the veil would be in both pictures.
    Frames(2);
    const engine::PixelImage room = App().GetBackend().GetRenderer().ReadPixels();
    // The answer is ignored: only the look of the open sheet matters here.
    ASSERT_TRUE(PurchaseSheet::Ask(product, [](bool) {}));
    Frames(40);
    const std::string path = QUILL_BUILD_DIR "/shop-purchase-sheet.png";
    ASSERT_TRUE(App().SaveScreenshot(path));
    // A rough floor that catches an empty or almost blank picture.
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    engine::PixelImage pixels = App().GetBackend().GetRenderer().ReadPixels();
    // Guards the fixed coordinates below, which are meant for a picture of this width.
    ASSERT_EQ(pixels.width, 1136);
    // The frame's light panel in the middle, the dimmed room at the edge.
    const std::uint8_t* panel = pixels.At(568, 400);
    // Three channels of at most 255 sum to 765 at most, so more than 400 means an average above
    // 133 per channel.
    EXPECT_GT(panel[0] + panel[1] + panel[2], 400);
    const std::uint8_t* edge = pixels.At(60, 600);
    const std::uint8_t* bare = room.At(60, 600);
    // The edge must have lost over a quarter of its brightness: a bare sum of 300 allows at most
    // 224. A black spot in the room would fail, as 0 is not below 0, so the sampled point has to
    // be a lit one.
    EXPECT_LT(edge[0] + edge[1] + edge[2], (bare[0] + bare[1] + bare[2]) * 3 / 4)
        << "the room is not dimmed under the sheet";
}

// Runs the whole check twice, in landscape and in portrait, each time with a new app and room. The
// tabs are walked in order and the texts are read after the last one, Power, while that tab is
// still showing.
TEST_F(ShopScreensTest, EveryTabShowsItsProductsWithTheirPricesAndTheBundleBanner) {
    for (auto [width, height, suffix] : {std::tuple{1136, 640, ""}, {720, 1560, "-portrait"}}) {
        SCOPED_TRACE(suffix);
        Resize(width, height);
        Room();
        GameData& data = GameData::Instance();
        data.shopProducts = ContentProducts();
        // The banner picture comes from the source tree through a file address, so the test needs
        // no network.
        PromotionModel bundle;
        bundle.type = PromotionType::Bundle;
        bundle.bannerUrl =
            "file://" + std::string(QUILL_SOURCE_DIR) + "/assets/art/promo/winter-banner.svg";
        // The odd seven minutes keep the clock text predictable: moments later about 50:06:59 is
        // left, which starts with "50:06". This holds as long as less than a minute passes before
        // the check. It also shows that hours are not wrapped into days at 24.
        bundle.endTime = UtcNow() + std::chrono::hours(50) + std::chrono::minutes(7);
        data.promotions = std::vector{bundle};
        data.user.itemBomb = 4;
        // Above a thousand on purpose, so that the separator shows up in the counter read below.
        data.user.itemInstantBingo = 1200;
        ShopPopup* shop = ShopPopup::Open(*popups, ShopPopup::Tab::Coin);
        ASSERT_NE(shop, nullptr);
        Frames(30);
        const std::pair<ShopPopup::Tab, const char*> tabs[] = {{ShopPopup::Tab::Coin, "coin"},
                                                               {ShopPopup::Tab::Ticket, "ticket"},
                                                               {ShopPopup::Tab::Key, "key"},
                                                               {ShopPopup::Tab::Power, "power"}};
        for (auto [tab, name] : tabs) {
            shop->ShowTab(tab);
            // Index 5 is the instant bingo item, the same index as the counter checked below.
            // Power is the last tab, so the selection is still in place when the description is
            // read.
            if (tab == ShopPopup::Tab::Power) shop->OnClickMyItem(5);
            Frames(3);
            // The suffix keeps the portrait pass from overwriting the landscape pictures:
            // shop-tab-coin.png and shop-tab-coin-portrait.png.
            ASSERT_TRUE(App().SaveScreenshot(std::string(QUILL_BUILD_DIR "/shop-tab-") + name +
                                             suffix + ".png"));
            // The banner is hidden through its alpha and not removed, which is why its time can
            // still be read after the Power tab.
            EXPECT_EQ(shop->cgEventBanner->alpha, tab == ShopPopup::Tab::Power ? 0 : 1) << name;
        }
        EXPECT_EQ(parts::GetText(shop->txtEventBannerTime).substr(0, 5), "50:06");
        // Prices: the store's dollar price without a store, coins with separators.
        auto price = [&](const std::string& id) {
            engine::Node* e = shop->GetNode().FindDeep("element_" + id);
            return e ? parts::GetText(e->GetComponent<ShopElement>()->txtPrice) : "missing";
        };
        EXPECT_EQ(price("com.lumenfold.bingo.iap.coin4"), "$19.99");
        EXPECT_EQ(price("quill.key.20"), "1,800");
        EXPECT_EQ(parts::GetText(shop->txtItems[5]), "1,200");
        EXPECT_EQ(parts::GetText(shop->txtItemDesc),
                  "Daub 4 additional cells if you daub this cell.");
    }
}

// Follows the bubbles by frame count: still floating after 60 frames, landed after 180, gone after
// 360.
TEST_F(ShopScreensTest, BoughtItemsFloatInAsBubblesAndFlyToTheirCounters) {
    Room();
    GameData::Instance().shopProducts = ContentProducts();
    ShopPopup* shop = ShopPopup::Open(*popups, ShopPopup::Tab::Power);
    ASSERT_NE(shop, nullptr);
    Frames(30);
    ShopResultModel result;
    // Six items of three kinds. The bubbles are counted per kind, not per item, so three are
    // expected.
    result.itemCoin = 2;
    result.itemBomb = 1;
    result.itemInstantBingo = 3;
    shop->ShowItemBubble(result);
    Frames(60);
    // Looks at the direct children of the popup and collects them anew on each call, because
    // bubbles are destroyed as frames run and an older list could hold dead pointers.
    auto bubbles = [&] {
        std::vector<ShopBubble*> list;
        for (std::size_t i = 0; i < shop->rtPopup->ChildCount(); ++i)
            if (auto* b = shop->rtPopup->Child(i)->GetComponent<ShopBubble>()) list.push_back(b);
        return list;
    };
    ASSERT_EQ(bubbles().size(), 3u);
    ASSERT_TRUE(App().SaveScreenshot(QUILL_BUILD_DIR "/shop-bubbles.png"));
    for (ShopBubble* b : bubbles()) EXPECT_TRUE(b->isFloating);
    // Landed on the counters after the float and the flight; gone a little later.
    Frames(60 * 2);
    for (ShopBubble* b : bubbles()) {
        EXPECT_FALSE(b->isFloating);
        // A tolerance of one unit on each axis leaves room for rounding in the movement.
        EXPECT_NEAR(b->GetNode().Position().x, b->targetPos.x, 1);
        EXPECT_NEAR(b->GetNode().Position().y, b->targetPos.y, 1);
    }
    Frames(60 * 3);
    EXPECT_TRUE(bubbles().empty());
}

TEST_F(ShopScreensTest, TheNoCoinPopupDrawsOverTheRoom) {
    Room();
    // Create is called directly here and not through ShopPopup::Open, so the template it names has
    // to be registered first.
    RegisterShopTemplates(World().GetTemplates());
    ASSERT_NE(TarnPopup::Create<NoCoinPopup>(PrefabPool::POPUP_NO_COIN, *popups), nullptr);
    Frames(30);
    ASSERT_TRUE(App().SaveScreenshot(QUILL_BUILD_DIR "/shop-no-coin.png"));
    engine::PixelImage pixels = App().GetBackend().GetRenderer().ReadPixels();
    // 568 is half of the 1136 width, so the sample lies on the middle line of the screen, where
    // the panel is expected.
    const std::uint8_t* panel = pixels.At(568, 360);
    EXPECT_GT(panel[0] + panel[1] + panel[2], 400);
}

}  // namespace
}  // namespace quill
