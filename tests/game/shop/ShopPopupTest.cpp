/*
 * Exercises the shop popup, the popups for missing coins, tickets and keys, the mini shop, the
 * promotion banner and the choice of pack pictures. The fixture gives the app a popup parent, a
 * small product list and a fake HTTP client, so a purchase runs from a tap to a recorded request,
 * and its canned answer reaches GameData when the client is pumped. Tests prepare GameData first,
 * then open a popup, run frames and read the result from the popup or the shared data. Much of
 * that state is global, so TearDown has to put it back for the next test.
 */
#include "game/shop/ShopPopup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/records/Define.h"
#include "common/util/DateTime.h"
#include "engine/ui/CanvasGroup.h"
#include "game/net/TarnWWW.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/shop/PurchaseSheet.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Taps.h"
#include "tests/game/net/FakeHttpClient.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

constexpr const char* BASE = "https://quill.test";

class ShopPopupTest : public servicetest::ServiceApp {
  protected:
    void SetUp() override {
        ServiceApp::SetUp();
        // The old address is kept before it is replaced, because TearDown restores it from here.
        _serverUrl = Define::ServerUrl();
        Define::SetServerUrl(BASE);
        TarnWWW::Instance().SetHttpClient(&http);
        TarnWWW::Instance().SetSessionTokenSource([] { return std::string(); });
        engine::Node& scene = Scene();
        popups = scene.CreateChild("uiPopup");
        popups->SetSize({1136, 640});
        RegisterShopTemplates(World().GetTemplates());
        GameData& data = GameData::Instance();
        data.user.userId = "42";
        // The balance sits on the boundary: 500 coins exactly cover the 5-key pack, while the
        // 20-key pack at 501 is one coin too dear.
        data.user.coin = 500;
        data.shopProducts = {
            {"quill.key.5", ShopProductType::Key, PaymentMethod::Coin, 500, 0, 5},
            {"quill.key.20", ShopProductType::Key, PaymentMethod::Coin, 501, 0, 20}};
    }
    void TearDown() override {
        // The hook is static and tests give it lambdas that refer to their own locals, so it must
        // not outlast the test.
        ShopPopup::openPackagePopup = nullptr;
        SetDeviceClockOffset(TimeSpan(0));
        GameData::Instance().promotions.reset();
        // The client is a member of this fixture, so the singleton has to drop its pointer before
        // the fixture is destroyed.
        TarnWWW::Instance().SetHttpClient(nullptr);
        TarnWWW::Instance().SetSessionTokenSource(nullptr);
        Define::SetServerUrl(_serverUrl);
        ServiceApp::TearDown();
    }
    template <class T>
    std::vector<T*> Open() {
        std::vector<T*> out;
        for (TarnPopup* p : TarnPopup::listPopup)
            if (auto* t = dynamic_cast<T*>(p); t && !t->IsClosed()) out.push_back(t);
        return out;
    }
    void Press(engine::Node& root, const std::string& name) {
        engine::Node* button = taps::FindActive(root, name);
        // A failed ASSERT here returns from this helper only, and the calling test goes on with
        // its next line.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(taps::Tap(App(), *button)) << name << " is covered";
        Frames(30);
    }
    int Sent(const std::string& path) {
        int n = 0;
        // Each comparison adds 1 or 0. Nothing resets the record within a test, so a count that
        // stays at 1 after a second press means that press sent nothing.
        for (const auto& s : http.sent) n += s.url == std::string(BASE) + path;
        return n;
    }

    testing::FakeHttpClient http;
    engine::Node* popups = nullptr;
    std::string _serverUrl;
};

TEST_F(ShopPopupTest, EachNotEnoughPopupOpensTheShopOnItsOwnTab) {
    const std::pair<const char*, ShopPopup::Tab> cases[] = {
        {PrefabPool::POPUP_NO_COIN, ShopPopup::Tab::Coin},
        {PrefabPool::POPUP_NO_TICKET, ShopPopup::Tab::Ticket},
        {PrefabPool::POPUP_NO_KEY, ShopPopup::Tab::Key}};
    for (auto [name, tab] : cases) {
        // All three popups share one class, so the template name is what has to lead to the right
        // tab.
        auto* popup = TarnPopup::Create<NoCoinPopup>(name, *popups);
        ASSERT_NE(popup, nullptr) << name;
        Frames(30);
        Press(popup->GetNode(), "btnYes");
        auto shops = Open<ShopPopup>();
        ASSERT_EQ(shops.size(), 1u) << name;
        EXPECT_EQ(shops[0]->currentTab, tab) << name;
        EXPECT_TRUE(Open<NoCoinPopup>().empty()) << name << " stayed open";
        // The shop is closed and given frames to go, so the next case again finds exactly one.
        shops[0]->Close();
        Frames(30);
    }
}

TEST_F(ShopPopupTest, EveryTopBarPlusAsksForItsShopTab) {
    BuildUserDisplay(*Scene().CreateChild("topBar"));
    Frames(2);
    std::vector<int> asked;
    UserDisplay::onClickPlus = [&](int tab) { asked.push_back(tab); };
    for (const char* kind : {"coin", "ticket", "power", "key"}) {
        engine::Node* pill = App().Scenes().CurrentRoot()->FindDeep(kind);
        ASSERT_NE(pill, nullptr) << kind;
        // The search for "plus" starts at the pill, since each pill has a button of that name.
        Press(*pill, "plus");
    }
    // The static hook refers to the local vector, so it is cleared before the vector goes out of
    // scope.
    UserDisplay::onClickPlus = nullptr;
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ShopPopupTest, ACoinPriceTheCoinsCoverBuysAndOneCoinMoreAsksForCoins) {
    ShopPopup* shop = ShopPopup::Open(*popups, ShopPopup::Tab::Key);
    ASSERT_NE(shop, nullptr);
    Frames(30);
    // The answer is registered before the press but takes effect only at Pump(), which lets the
    // test check the request first and the new key count afterwards.
    http.answers[std::string(BASE) + "/Shop/processPurchase"] = testing::FakeHttpClient::Answer(
        200, R"({"result":{"status":0},"user":{"userId":"42","coin":0,"key":5}})");
    Press(*shop->GetNode().FindDeep("element_quill.key.5"), "btnBuy");
    EXPECT_EQ(Sent("/Shop/processPurchase"), 1) << "a price equal to the coins did not buy";
    http.Pump();
    Frames(3);
    EXPECT_EQ(GameData::Instance().user.key, 5);

    // The purchase answer set the coins to 0, so they are put back to 500 to test a price of 501,
    // short by a single coin.
    GameData::Instance().user.coin = 500;
    Press(*shop->GetNode().FindDeep("element_quill.key.20"), "btnBuy");
    EXPECT_EQ(Sent("/Shop/processPurchase"), 1) << "bought without the coins";
    auto asks = Open<NoCoinPopup>();
    ASSERT_EQ(asks.size(), 1u);
    Press(asks[0]->GetNode(), "btnYes");
    // The shop that was already open has to switch its tab, from Key to Coin, instead of a new
    // shop being created.
    EXPECT_EQ(shop->currentTab, ShopPopup::Tab::Coin);
    EXPECT_EQ(Open<ShopPopup>().size(), 1u) << "a second shop opened over the first";
}

TEST_F(ShopPopupTest, TheMiniShopBuysWhatTheCoinsCoverAndSendsTheRestToTheShop) {
    // With 500 coins the bomb is just affordable and the instant at 1000 is not. The cash coin
    // pack is there to be filtered out, leaving two entries.
    GameData::Instance().shopProducts = {
        {"quill.power.bomb", ShopProductType::Power, PaymentMethod::Coin, 500, 0, 1},
        {"quill.power.instant", ShopProductType::Power, PaymentMethod::Coin, 1000, 0, 1},
        {"com.lumenfold.bingo.iap.coin1", ShopProductType::Coin, PaymentMethod::Cash, 1, 0, 5}};
    engine::Node* panel = Scene().CreateChild("miniShop");
    panel->SetSize({320, 256});
    int purchased = 0;
    ShopElementMini::Fill(*panel, *popups, [&] { ++purchased; });
    Frames(2);
    ASSERT_EQ(panel->ChildCount(), 2u) << "only the power items sold for coins";
    engine::Node* dear = panel->FindDeep("mini_quill.power.instant");
    ASSERT_NE(dear, nullptr);
    // A price beyond the balance is drawn in red, which the test recognises by the missing green
    // part.
    EXPECT_EQ(dear->GetComponent<ShopElementMini>()->txtPrice->GetColor().g, 0) << "not red";

    http.answers[std::string(BASE) + "/Shop/processPurchase"] = testing::FakeHttpClient::Answer(
        200, R"({"result":{"status":0},"user":{"userId":"42","coin":0,"itemBomb":1}})");
    ASSERT_TRUE(taps::Tap(App(), *panel->FindDeep("mini_quill.power.bomb")));
    Frames(2);
    http.Pump();
    Frames(2);
    EXPECT_EQ(purchased, 1);
    EXPECT_EQ(GameData::Instance().user.itemBomb, 1);

    // The balance is now 0 from the purchase answer, so this tap must open the shop's coin tab
    // without a request or another call of the purchased callback.
    ASSERT_TRUE(taps::Tap(App(), *dear));
    Frames(30);
    EXPECT_EQ(Sent("/Shop/processPurchase"), 1) << "bought without the coins";
    auto shops = Open<ShopPopup>();
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0]->currentTab, ShopPopup::Tab::Coin);
    EXPECT_EQ(purchased, 1);
}

// Builds a promotion that ends a given number of seconds from now, so a negative value gives one
// that is already over: -5 becomes an end time 5000 ms in the past. The picture is read from the
// source tree through a file URL.
PromotionModel Promotion(PromotionType type, double secondsLeft, const std::string& picture) {
    PromotionModel p;
    p.promotionId = 7;
    p.type = type;
    p.bannerUrl = "file://" + std::string(QUILL_SOURCE_DIR) + "/assets/art/promo/" + picture;
    p.endTime = UtcNow() + std::chrono::milliseconds(static_cast<long long>(secondsLeft * 1000));
    return p;
}

TEST_F(ShopPopupTest, TheBundleBannerShowsTheRunningPromotionAndOpensItsPopup) {
    std::vector<engine::Node*> asked;
    bool registered = true;
    ShopPopup::openPackagePopup = [&](engine::Node& parent) {
        asked.push_back(&parent);
        return registered;
    };
    // The combo comes first in the list, so the bundle must be picked by type. The end times tell
    // them apart: 5400 seconds read 01:30:00, while the combo's 9000 would read 02:30:00.
    GameData::Instance().promotions =
        std::vector{Promotion(PromotionType::Combo, 9000, "combo-banner.svg"),
                    Promotion(PromotionType::Bundle, 5400, "winter-banner.svg")};
    // Opened on the power tab: hidden by the tab, shown once its picture is in.
    ShopPopup* shop = ShopPopup::Open(*popups, ShopPopup::Tab::Power);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->cgEventBanner->alpha, 0);
    Frames(30);
    ASSERT_TRUE(shop->isEventBannerLoaded);
    EXPECT_EQ(shop->cgEventBanner->alpha, 1);
    const std::string left = parts::GetText(shop->txtEventBannerTime);
    // The countdown may have lost some seconds while the frames ran, so any time within 01:29
    // passes too.
    EXPECT_TRUE(left == "01:30:00" || left.rfind("01:29:", 0) == 0) << left;

    engine::Node* banner = shop->GetNode().FindDeep("btnEventBanner");
    ASSERT_NE(banner, nullptr);
    shop->ShowTabPower();
    EXPECT_EQ(shop->cgEventBanner->alpha, 0);
    // Zero alpha alone is not enough, because an invisible banner could still catch taps meant for
    // what lies under it.
    EXPECT_FALSE(taps::Reachable(App(), *banner)) << "a hidden banner takes presses";
    shop->ShowTabKey();
    EXPECT_EQ(shop->cgEventBanner->alpha, 1);
    Press(shop->GetNode(), "btnEventBanner");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], popups) << "the promotion opens beside the shop";

    // A build without the promotion popup: the press does nothing more.
    registered = false;
    Press(shop->GetNode(), "btnEventBanner");
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Open<ShopPopup>().size(), 1u);

    // The promotion ends while the shop is open: the banner goes.
    SetDeviceClockOffset(std::chrono::hours(2));
    Frames(90);
    EXPECT_EQ(shop->cgEventBanner->alpha, 0);
    EXPECT_FALSE(taps::Reachable(App(), *banner));
    shop->ShowTabCoin();
    EXPECT_EQ(shop->cgEventBanner->alpha, 0) << "an ended promotion came back with the tab";
}

TEST_F(ShopPopupTest, WithoutARunningBundleTheBannerStaysHiddenOnEveryTab) {
    int asked = 0;
    // The comma expression counts the call and then returns true, as if a promotion popup had
    // opened.
    ShopPopup::openPackagePopup = [&](engine::Node&) { return ++asked, true; };
    // The first three cases have no running bundle. The last one has, but its picture file does
    // not exist, and a banner without a picture must stay hidden as well.
    const std::pair<const char*, std::optional<std::vector<PromotionModel>>> cases[] = {
        {"no promotions", std::nullopt},
        {"a combo only", std::vector{Promotion(PromotionType::Combo, 900, "combo-banner.svg")}},
        {"an ended bundle", std::vector{Promotion(PromotionType::Bundle, -5, "winter-banner.svg")}},
        {"an unreadable picture",
         std::vector{Promotion(PromotionType::Bundle, 900, "no-such-banner.svg")}}};
    for (const auto& [name, promotions] : cases) {
        GameData::Instance().promotions = promotions;
        ShopPopup* shop = ShopPopup::Open(*popups, ShopPopup::Tab::Coin);
        ASSERT_NE(shop, nullptr) << name;
        Frames(30);
        // The numbers 1 to 4 are cast to the coin, ticket, power and key tabs, so a tab change
        // cannot bring the banner back.
        for (int tab = 1; tab <= 4; ++tab) {
            shop->ShowTab(static_cast<ShopPopup::Tab>(tab));
            EXPECT_EQ(shop->cgEventBanner->alpha, 0) << name << ", tab " << tab;
            EXPECT_FALSE(taps::Reachable(App(), *shop->GetNode().FindDeep("btnEventBanner")))
                << name;
        }
        shop->Close();
        Frames(30);
    }
    EXPECT_EQ(asked, 0);
}

// Each pack size has its own picture: the pile grows with the rank among the
// products of its kind (by value, not by place on the tab).
TEST(ShopPackArt, EachProductGetsThePictureOfItsPackSize) {
    // Every product gets the same price of 100, so the rank can only come from the value or the
    // place in the list.
    auto product = [](const char* id, ShopProductType type, int value) {
        return ShopProductModel{id, type, PaymentMethod::Coin, 100, 0, value};
    };
    // Values are listed out of order on purpose. Tickets of 100, 600, 10 and 50 sort to 10, 50,
    // 100, 600, so the first one listed is third in size and gets picture 3.
    const std::vector<ShopProductModel> products = {
        product("ticket.100", ShopProductType::Ticket, 100),
        product("ticket.600", ShopProductType::Ticket, 600),
        product("ticket.10", ShopProductType::Ticket, 10),
        product("ticket.50", ShopProductType::Ticket, 50),
        product("coin.1", ShopProductType::Coin, 1000),
        product("coin.2", ShopProductType::Coin, 2000),
        product("coin.3", ShopProductType::Coin, 3000),
        product("coin.4", ShopProductType::Coin, 4000),
        product("coin.5", ShopProductType::Coin, 5000),
        product("key.5", ShopProductType::Key, 5),
        product("key.5b", ShopProductType::Key, 5),
        product("quill.power.bomb.5", ShopProductType::Power, 5),
        product("quill.power.bomb", ShopProductType::Power, 1),
        product("quill.power.instant", ShopProductType::Power, 3),
        product("quill.power.doubledaub", ShopProductType::Power, 1),
        product("quill.power.doubledaub.3", ShopProductType::Power, 3),
        product("quill.power.doubledaub.9", ShopProductType::Power, 9),
        product("quill.power.doubledaub.20", ShopProductType::Power, 20),
    };
    // Entries pair with products by index. The number of pictures depends on the kind: coins stop
    // at 4, while double daubs stop at 3, so the packs of 9 and 20 share the last one.
    const char* expected[] = {
        "art/shop/pack_ticket_3",
        "art/shop/pack_ticket_4",
        "art/shop/pack_ticket_1",
        "art/shop/pack_ticket_2",
        "art/shop/pack_coin_1",
        "art/shop/pack_coin_2",
        "art/shop/pack_coin_3",
        "art/shop/pack_coin_4",
        "art/shop/pack_coin_4",  // past the biggest pile
        "art/shop/pack_key_1",
        "art/shop/pack_key_2",  // an equal pack listed later is the bigger
        "art/shop/pack_gameItemBomb_2",
        "art/shop/pack_gameItemBomb_1",
        "art/shop/pack_gameItemInstant_1",  // ranked among instants only
        "art/shop/pack_gameItemDaubDouble_1",
        "art/shop/pack_gameItemDaubDouble_2",
        "art/shop/pack_gameItemDaubDouble_3",
        "art/shop/pack_gameItemDaubDouble_3",
    };
    // This has to stop the test on a mismatch, since the loop below indexes expected by the size
    // of products.
    ASSERT_EQ(std::size(expected), products.size());
    for (std::size_t i = 0; i < products.size(); ++i) {
        const std::string art = ShopPopup::PackArt(products[i], ShopPopup::PackRank(products, i));
        EXPECT_EQ(art, expected[i]) << products[i].productId;
        // A correct name is not enough: the picture must also exist in the source tree, where
        // files carry the .svg ending that PackArt leaves off.
        EXPECT_TRUE(
            std::filesystem::exists(std::string(QUILL_SOURCE_DIR) + "/assets/" + art + ".svg"))
            << art;
    }
}

}  // namespace
}  // namespace quill
