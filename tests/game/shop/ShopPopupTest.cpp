#include "game/shop/ShopPopup.h"

#include <gtest/gtest.h>

#include "common/records/Define.h"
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
        data.user.coin = 500;
        data.shopProducts = {
            {"quill.key.5", ShopProductType::Key, PaymentMethod::Coin, 500, 0, 5},
            {"quill.key.20", ShopProductType::Key, PaymentMethod::Coin, 501, 0, 20}};
    }
    void TearDown() override {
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
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(taps::Tap(App(), *button)) << name << " is covered";
        Frames(30);
    }
    int Sent(const std::string& path) {
        int n = 0;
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
        auto* popup = TarnPopup::Create<NoCoinPopup>(name, *popups);
        ASSERT_NE(popup, nullptr) << name;
        Frames(30);
        Press(popup->GetNode(), "btnYes");
        auto shops = Open<ShopPopup>();
        ASSERT_EQ(shops.size(), 1u) << name;
        EXPECT_EQ(shops[0]->currentTab, tab) << name;
        EXPECT_TRUE(Open<NoCoinPopup>().empty()) << name << " stayed open";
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
        Press(*pill, "plus");
    }
    UserDisplay::onClickPlus = nullptr;
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ShopPopupTest, ACoinPriceTheCoinsCoverBuysAndOneCoinMoreAsksForCoins) {
    ShopPopup* shop = ShopPopup::Open(*popups, ShopPopup::Tab::Key);
    ASSERT_NE(shop, nullptr);
    Frames(30);
    http.answers[std::string(BASE) + "/Shop/processPurchase"] = testing::FakeHttpClient::Answer(
        200, R"({"result":{"status":0},"user":{"userId":"42","coin":0,"key":5}})");
    Press(*shop->GetNode().FindDeep("element_quill.key.5"), "btnBuy");
    EXPECT_EQ(Sent("/Shop/processPurchase"), 1) << "a price equal to the coins did not buy";
    http.Pump();
    Frames(3);
    EXPECT_EQ(GameData::Instance().user.key, 5);

    GameData::Instance().user.coin = 500;
    Press(*shop->GetNode().FindDeep("element_quill.key.20"), "btnBuy");
    EXPECT_EQ(Sent("/Shop/processPurchase"), 1) << "bought without the coins";
    auto asks = Open<NoCoinPopup>();
    ASSERT_EQ(asks.size(), 1u);
    Press(asks[0]->GetNode(), "btnYes");
    EXPECT_EQ(shop->currentTab, ShopPopup::Tab::Coin);
    EXPECT_EQ(Open<ShopPopup>().size(), 1u) << "a second shop opened over the first";
}

TEST_F(ShopPopupTest, TheMiniShopBuysWhatTheCoinsCoverAndSendsTheRestToTheShop) {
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
    EXPECT_EQ(dear->GetComponent<ShopElementMini>()->txtPrice->GetColor().g, 0) << "not red";

    http.answers[std::string(BASE) + "/Shop/processPurchase"] = testing::FakeHttpClient::Answer(
        200, R"({"result":{"status":0},"user":{"userId":"42","coin":0,"itemBomb":1}})");
    ASSERT_TRUE(taps::Tap(App(), *panel->FindDeep("mini_quill.power.bomb")));
    Frames(2);
    http.Pump();
    Frames(2);
    EXPECT_EQ(purchased, 1);
    EXPECT_EQ(GameData::Instance().user.itemBomb, 1);

    ASSERT_TRUE(taps::Tap(App(), *dear));
    Frames(30);
    EXPECT_EQ(Sent("/Shop/processPurchase"), 1) << "bought without the coins";
    auto shops = Open<ShopPopup>();
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0]->currentTab, ShopPopup::Tab::Coin);
    EXPECT_EQ(purchased, 1);
}

}  // namespace
}  // namespace quill
