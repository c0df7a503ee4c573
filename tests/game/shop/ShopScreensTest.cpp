// The shop's screens drawn offscreen over a room with its top bar, written
// beside the build for a look by eye; a few pixels are read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/PixelImage.h"
#include "engine/ui/Image.h"
#include "game/shell/SpritePool.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/shop/PurchaseSheet.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

class ShopScreensTest : public servicetest::ServiceApp {
  protected:
    bool Pixels() const override { return true; }
    void Room() {
        UserModel& user = GameData::Instance().user;
        user.level = 8;
        user.coin = 12450;
        user.ticket = 86;
        user.key = 3;
        engine::Node& scene = Scene();
        engine::Node* background = scene.CreateChild("background");
        background->SetSize({1136, 640});
        background->AddComponent<engine::Image>();
        SpritePool::Instance().spBackgrounds[3].ApplyTo(background);
        BuildUserDisplay(*scene.CreateChild("topBar"));
    }
};

TEST_F(ShopScreensTest, ThePurchaseSheetDrawsOverTheBusyVeil) {
    Room();
    GameData::Instance().shopProducts = {{"com.lumenfold.bingo.iap.coin2", ShopProductType::Coin,
                                          PaymentMethod::Cash, 4.99f, 10, 27500}};
    platform::StoreProduct product;
    product.id = "com.lumenfold.bingo.iap.coin2";
    product.localizedPriceString = "$4.99";
    Frames(2);
    const engine::PixelImage room = App().GetBackend().GetRenderer().ReadPixels();
    ASSERT_TRUE(PurchaseSheet::Ask(product, [](bool) {}));
    Frames(40);
    const std::string path = QUILL_BUILD_DIR "/shop-purchase-sheet.png";
    ASSERT_TRUE(App().SaveScreenshot(path));
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    engine::PixelImage pixels = App().GetBackend().GetRenderer().ReadPixels();
    ASSERT_EQ(pixels.width, 1136);
    // The frame's light panel in the middle, the dimmed room at the edge.
    const std::uint8_t* panel = pixels.At(568, 400);
    EXPECT_GT(panel[0] + panel[1] + panel[2], 400);
    const std::uint8_t* edge = pixels.At(60, 600);
    const std::uint8_t* bare = room.At(60, 600);
    EXPECT_LT(edge[0] + edge[1] + edge[2], (bare[0] + bare[1] + bare[2]) * 3 / 4)
        << "the room is not dimmed under the sheet";
}

}  // namespace
}  // namespace quill
