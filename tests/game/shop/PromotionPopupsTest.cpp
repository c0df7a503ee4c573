// The bundle and combo promotion popups over a room with its top bar: the
// countdown up to and past the end, the combo's unlocking order, the price
// and badge rules, and the screens drawn offscreen at a landscape and a
// portrait size for a look by eye.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/records/Define.h"
#include "common/records/JsonRecord.h"
#include "common/util/DateTime.h"
#include "common/util/TarnMisc.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/resource/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/net/TarnWWW.h"
#include "game/shell/SpritePool.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/shop/ComboShopPopup.h"
#include "game/shop/PackagePopup.h"
#include "game/shop/ShopPackageButton.h"
#include "game/shop/StoreManager.h"
#include "game/ui/PopupParts.h"
#include "tests/game/net/FakeHttpClient.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

// The pictures come straight from the source tree through file URLs. QUILL_SOURCE_DIR has to be a
// string literal, as it is joined to its neighbours at compile time.
const std::string ART = "file://" QUILL_SOURCE_DIR "/assets/art/promo/";

// Available is how many times the offer can be bought in all and own how many of those are used
// up, so it is sold out once own reaches available.
PromotionOfferModel Offer(const std::string& id, PaymentMethod pay, float price, int available,
                          int own = 0) {
    PromotionOfferModel o;
    o.offerId = id;
    o.productId = "product." + id;
    o.paymentMethod = pay;
    o.price = price;
    o.available = available;
    o.own = own;
    return o;
}

// An offer pair that ends the given time from now. The bonus rates 69 and 70 lie on either side of
// the limit for the red badge, and the small offer starts with 1 of its 3 purchases used.
PromotionModel Bundle(double secondsLeft) {
    PromotionModel p;
    p.promotionId = 1;
    p.type = PromotionType::Bundle;
    p.imageUrl = ART + "winter-bundle.svg";
    // Goes through milliseconds to keep fractions of a second: 60.5 becomes 60500.
    p.endTime = UtcNow() + std::chrono::milliseconds(static_cast<long long>(secondsLeft * 1000));
    PromotionOfferModel small = Offer("winter-small", PaymentMethod::Cash, 2.99f, 3, 1);
    small.bonusRate = 69;
    small.coin = 20000;
    small.ticket = 100;
    small.key = 5;
    small.buttonX = -180;
    small.buttonY = -220;
    small.buttonW = 200;
    small.buttonH = 80;
    PromotionOfferModel big = Offer("winter-big", PaymentMethod::Cash, 9.99f, 1);
    big.bonusRate = 70;
    big.coin = 100000;
    big.ticket = 500;
    big.key = 20;
    big.itemBomb = 5;
    big.itemInstantBingo = 2;
    big.buttonX = 180;
    big.buttonY = -220;
    big.buttonW = 200;
    big.buttonH = 80;
    big.buttonHue = 120;
    p.offers = {small, big};
    return p;
}

// Three steps that can be bought 1, 2 and 1 times, the first one free; the arguments say how often
// each has been bought. Combo(1, 2, 1) is therefore a chain that is fully sold out.
PromotionModel Combo(int ownFree, int ownCoins, int ownCash) {
    PromotionModel p;
    p.promotionId = 2;
    p.type = PromotionType::Combo;
    p.imageUrl = ART + "combo-offer.svg";
    p.bannerUrl = ART + "combo-banner.svg";
    // 27 hours and 4 minutes reads as "1 Day 03:04:00", or "1 Day 03:03:59" a moment later.
    p.endTime = UtcNow() + std::chrono::hours(27) + std::chrono::minutes(4);
    PromotionOfferModel free = Offer("combo-free", PaymentMethod::Coin, 0, 1, ownFree);
    free.ticket = 20;
    PromotionOfferModel coins = Offer("combo-coins", PaymentMethod::Coin, 3000, 2, ownCoins);
    coins.bonusRate = 30;
    coins.ticket = 60;
    coins.itemRandom = 3;
    PromotionOfferModel cash = Offer("combo-cash", PaymentMethod::Cash, 4.99f, 1, ownCash);
    cash.bonusRate = 100;
    cash.coin = 50000;
    cash.ticket = 300;
    cash.key = 10;
    p.offers = {free, coins, cash};
    return p;
}

class PromotionPopupsTest : public servicetest::ServiceApp {
  protected:
    bool Pixels() const override { return true; }
    void TearDown() override {
        // The clock offset is not part of the app and would otherwise carry over into the tests
        // that follow.
        SetDeviceClockOffset(TimeSpan(0));
        servicetest::ServiceApp::TearDown();
    }
    // The app again at another screen shape.
    void Resize(int width, int height) {
        // The old app is destroyed before its successor is made, so the two do not exist side by
        // side. Node pointers from before, popups among them, are invalid until Room builds the
        // scene again.
        app.reset();
        engine::AppOptions o;
        o.headless = true;
        o.width = width;
        o.height = height;
        o.dataDir = dataDir.string();
        auto backend = std::make_unique<engine::HeadlessBackend>(width, height, true);
        app = std::make_unique<engine::App>(o, std::move(backend), servicetest::AssetsRoot());
    }
    // Fills the account and the promotions first and builds the scene afterwards, since the bar
    // takes its figures from GameData. The popup layer is created last and so lies above the
    // background and the bar.
    void Room(std::vector<PromotionModel> promotions) {
        GameData& data = GameData::Instance();
        data.user.level = 8;
        data.user.coin = 12450;
        data.user.ticket = 86;
        data.user.key = 3;
        data.promotions = std::move(promotions);
        engine::Node& scene = Scene();
        engine::Node* background = scene.CreateChild("background");
        background->SetSize({1136, 640});
        background->AddComponent<engine::Image>();
        SpritePool::Instance().spBackgrounds[1].ApplyTo(background);
        BuildUserDisplay(*scene.CreateChild("topBar"));
        popups = scene.CreateChild("uiPopup");
        popups->SetSize({1136, 640});
    }
    // Finds a button by its node name, which ends in the offer's id; null when the popup has no
    // such offer.
    ShopPackageButton* ButtonOf(PackagePopup& popup, const std::string& offerId) {
        engine::Node* n = popup.GetNode().FindDeep("btnPackage_" + offerId);
        return n ? n->GetComponent<ShopPackageButton>() : nullptr;
    }
    engine::Node* popups = nullptr;
};

TEST(PromotionTimeText, ShortUnderADayAndWithDaysFromADayOn) {
    // Seconds are cut, not rounded: 59.9 gives 59 and 0.4 gives 0. The day part starts at exactly
    // 86400, where 86399 is still "23:59:59", and the word stays "Day" for 3 days too.
    const std::pair<double, const char*> cases[] = {
        {86400 + 3 * 3600 + 4 * 60 + 5, "1 Day 03:04:05"},
        {86399, "23:59:59"},
        {86400, "1 Day 00:00:00"},
        {3 * 86400 + 59.9, "3 Day 00:00:59"},
        {59.9, "00:00:59"},
        {0.4, "00:00:00"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(PromotionTimeText(seconds), text) << seconds;
}

TEST_F(PromotionPopupsTest, TheBundleCountsDownAndSaysPlainlyWhenItHasEnded) {
    // The end is read from the wall clock: a loaded machine may lose a
    // second or two between the set-up and the first tick.
    Room({Bundle(60.5)});
    PackagePopup* popup = PackagePopup::Open(*popups);
    ASSERT_NE(popup, nullptr);
    Frames(20);
    ASSERT_TRUE(popup->PictureShown());
    const std::string left = parts::GetText(popup->txtTime);
    EXPECT_TRUE(left == "00:01:00" || left == "00:00:59" || left == "00:00:58") << left;
    ASSERT_EQ(popup->buttons.size(), 2u);
    ShopPackageButton* big = ButtonOf(*popup, "winter-big");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->button->Interactable());
    // The device's clock moves past the end; the next tick of the timer tells.
    SetDeviceClockOffset(std::chrono::seconds(62));
    Frames(70);
    EXPECT_EQ(parts::GetText(popup->txtTime), "OFFER ENDED");
    EXPECT_FALSE(popup->IsClosed()) << "the popup stays open past the end";
    for (ShopPackageButton* b : popup->buttons) EXPECT_FALSE(b->button->Interactable());
    // A click forced on a disabled button must not start a purchase. No StoreManager may exist at
    // this point, hence the test for null before IsBuying.
    big->button->InvokeClick();
    EXPECT_FALSE(StoreManager::Existing() && StoreManager::Existing()->IsBuying());
}

TEST_F(PromotionPopupsTest, BundleButtonsSitWhereTheServerSaysWithTheirBadgesAndPrices) {
    PromotionModel bundle = Bundle(3600);
    // Set before Room, which takes the promotions over into GameData. 3 bought of 3 available
    // makes the small offer sold out from the start.
    bundle.offers[0].own = 3;  // sold out
    Room({bundle});
    PackagePopup* popup = PackagePopup::Open(*popups);
    ASSERT_NE(popup, nullptr);
    Frames(20);
    ShopPackageButton* small = ButtonOf(*popup, "winter-small");
    ShopPackageButton* big = ButtonOf(*popup, "winter-big");
    ASSERT_TRUE(small && big);
    EXPECT_EQ(big->GetNode().Position().x, 180);
    EXPECT_EQ(big->GetNode().Position().y, -220);
    // No store running: the server's price after a dollar sign.
    EXPECT_EQ(parts::GetText(big->txtPrice), "$9.99");
    EXPECT_EQ(parts::GetText(big->txtBonusRate), "+70%");
    // Compares the picture really set on the badge, not the field that names it.
    auto badge = [](ShopPackageButton* b) {
        return b->imgSaleOff->GetComponent<engine::Image>()->GetPicture();
    };
    engine::Resources& art = App().GetResources();
    EXPECT_EQ(badge(big), art.GetPicture(big->spSaleRed)) << "70% shows the red badge";
    EXPECT_EQ(badge(small), art.GetPicture(ShopPackageButton::SALE_BADGE))
        << "69% keeps the template's badge";
    EXPECT_TRUE(small->SoldOut());
    EXPECT_FALSE(small->button->Interactable());
    EXPECT_TRUE(small->GetNode().Find("objSoldOut")->ActiveSelf());
    EXPECT_FALSE(big->GetNode().Find("objSoldOut")->ActiveSelf());
    // Bought once more: the popup counts it and the last one is sold out.
    popup->OnOfferCredited("winter-big", false);
    EXPECT_TRUE(big->SoldOut());
    EXPECT_FALSE(big->button->Interactable());
    // The purchase is counted in GameData itself, so a popup opened later would find the offer
    // sold out as well.
    EXPECT_EQ((*GameData::Instance().promotions)[0].offers[1].own, 1);
}

TEST_F(PromotionPopupsTest, APictureThatDoesNotLoadClosesTheBundleAtOnce) {
    PromotionModel bundle = Bundle(3600);
    bundle.imageUrl = ART + "no-such-picture.svg";
    Room({bundle});
    bool closed = false;
    PackagePopup* popup = PackagePopup::Open(*popups);
    ASSERT_NE(popup, nullptr);
    // Attached only after Open has returned, so the check also needs the popup to close in a later
    // frame and not inside Open.
    popup->onClose = [&] { closed = true; };
    Frames(3);
    EXPECT_TRUE(closed);
}

TEST(ComboRules, TheChainCountsOnlyStepsSoldOutInOrder) {
    // The second step needs two purchases, so {1, 1, 0} still counts 1 and {1, 2, 0} counts 2. A
    // step sold out behind an open one adds nothing: {0, 2, 0} and {0, 0, 1} both count 0.
    struct Case {
        int ownFree, ownCoins, ownCash, complete;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 2, 0, 2},
                 {1, 2, 1, 3}, {0, 2, 0, 0}, {0, 0, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ComboShopPopup::CompleteOf(Combo(c.ownFree, c.ownCoins, c.ownCash)), c.complete)
            << c.ownFree << c.ownCoins << c.ownCash;
    // Only the step right after the finished ones is for sale. With 3 complete that would be a
    // fourth step, so none of the three can be bought.
    for (int complete = 0; complete <= 3; ++complete)
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(ComboShopPopup::CanBuy(complete, n), n == complete + 1) << complete << n;
}

TEST_F(PromotionPopupsTest, AComboWithItsFirstStepSoldOutBuysOnlyTheSecond) {
    Room({Combo(1, 0, 0)});
    ComboShopPopup* popup = ComboShopPopup::Open(*popups);
    ASSERT_NE(popup, nullptr);
    Frames(20);
    // The number in the animation's name is one more than the completed steps.
    EXPECT_EQ(popup->anim, "Combo Shop - Open 2");
    EXPECT_EQ(popup->complete, 1);
    // Lock 0 lies over the second step and lock 1 over the third, so one completed step removes
    // only the first of them.
    EXPECT_FALSE(popup->animLockers[0]->ActiveSelf());
    EXPECT_TRUE(popup->animLockers[1]->ActiveSelf());
    EXPECT_FALSE(popup->buyButtons[0]->ActiveSelf()) << "a sold-out step shows no button";
    EXPECT_TRUE(popup->soldOuts[0]->ActiveSelf());
    // Written as what is left over what there was: none of 1 here, and 2 of 2 for the untouched
    // second step.
    EXPECT_EQ(parts::GetText(popup->txtAvailables[0]), "0/1");
    EXPECT_EQ(parts::GetText(popup->txtAvailables[1]), "2/2");
    EXPECT_EQ(parts::GetText(popup->txtPrices[0]), "FREE");
    EXPECT_EQ(parts::GetText(popup->txtBonusRates[0]), "FREE");
    EXPECT_EQ(parts::GetText(popup->txtPrices[1]), "3,000");
    EXPECT_TRUE(popup->coinIcons[1]->ActiveSelf());
    EXPECT_EQ(parts::GetText(popup->txtPrices[2]), "$4.99");
    // Only the start is compared, since the minutes may already have gone from 04 to 03.
    EXPECT_EQ(parts::GetText(popup->txtTimeLeft).rfind("1 Day 03:0", 0), 0u)
        << parts::GetText(popup->txtTimeLeft);

    // offerId is filled when a purchase begins, so an empty one shows that the click was turned
    // down. Step 1 is sold out, and step 3 is under its lock, which plays its hint instead.
    popup->OnClickBuy1();
    EXPECT_EQ(popup->offerId, "");
    popup->OnClickBuy3();
    EXPECT_EQ(popup->offerId, "");
    EXPECT_EQ(popup->lockAnims[1], "Lock Info");
    popup->OnClickBuy2();
    EXPECT_EQ(popup->offerId, "combo-coins");
}

// The combo's purchase answers from a table: the server's counts move the
// chain on; a refusal or a list without the combo is handled as it stands.
class ComboAnswerTest : public PromotionPopupsTest {
  protected:
    static constexpr const char* BASE = "https://quill.test";
    // The base class comes first, then the process-wide server address and web client are pointed
    // at the fake. The old address is kept so it can be put back.
    void SetUp() override {
        PromotionPopupsTest::SetUp();
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl(BASE);
        TarnWWW::Instance().SetHttpClient(&http);
        TarnWWW::Instance().SetSessionTokenSource([] { return std::string(); });
    }
    void TearDown() override {
        // TarnWWW outlives the fixture and holds a pointer to its http member, so the pointer is
        // taken away before that member is destroyed.
        TarnWWW::Instance().SetHttpClient(nullptr);
        TarnWWW::Instance().SetSessionTokenSource(nullptr);
        Define::SetServerUrl(serverUrl);
        PromotionPopupsTest::TearDown();
    }
    // Replaces the answer for the purchase address, so each case in a loop can set its own.
    void Answer(const std::string& body) {
        http.answers[std::string(BASE) + "/Shop/processPurchase"] =
            testing::FakeHttpClient::Answer(200, body);
    }
    // Pumps the fake client before each frame, so the frame that follows can work with an answer
    // that has come in.
    void Pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            http.Pump();
            Frames(1);
        }
    }
    std::string serverUrl;
    testing::FakeHttpClient http;
};

TEST_F(ComboAnswerTest, ThePurchaseAnswerMovesTheChainOnByTheServersCounts) {
    UserModel richer;
    richer.userId = "42";
    // The 86 tickets from Room plus the free offer's 20.
    richer.ticket = 106;
    OrderedJson ok = OrderedJson::object();
    ok["result"] = {{"status", 0}};
    ok["user"] = ToJson(richer);
    struct Case {
        const char* what;
        std::string body;
        int complete;
        const char* anim;
        const char* lock0;
        int ticket;
    };
    // Copies of the plain answer, so three forms can be told apart: a list with the combo, an
    // empty list, and no list at all.
    OrderedJson counted = ok;
    counted["promotions"] = OrderedJson::array({ToJson(Combo(1, 0, 0))});
    OrderedJson noCombo = ok;
    noCombo["promotions"] = OrderedJson::array();
    // Where the answer does not bring the combo, the popup must count the purchase itself and
    // reach the same state. The refusal leaves everything as it was: chain at 0, lock untouched,
    // 86 tickets.
    const Case cases[] = {
        {"the server's counts", DumpJson(counted), 1, "Combo Shop - Buy 1", "Lock Destroy", 106},
        {"a list without the combo", DumpJson(noCombo), 1, "Combo Shop - Buy 1", "Lock Destroy",
         106},
        {"no promotions", DumpJson(ok), 1, "Combo Shop - Buy 1", "Lock Destroy", 106},
        {"refused", R"({"result":{"status":5}})", 0, "Combo Shop - Open 1", "", 86},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Room({Combo(0, 0, 0)});
        ComboShopPopup* popup = ComboShopPopup::Open(*popups);
        ASSERT_NE(popup, nullptr);
        Frames(20);
        Answer(c.body);
        popup->OnClickBuy1();
        Pump(3);
        // The request carries its parameters as Base64 text in one form field. A missing field
        // gives an empty string, so the checks below fail instead of reading something undefined.
        const std::string params = [&] {
            for (const auto& [name, value] : http.sent.back().fields)
                if (name == "params") return TarnMisc::DecodeBase64(value).Value();
            return std::string();
        }();
        EXPECT_NE(params.find(R"("offerId":"combo-free")"), std::string::npos) << params;
        EXPECT_NE(params.find(R"("productId":"product.combo-free")"), std::string::npos);
        EXPECT_EQ(popup->complete, c.complete);
        EXPECT_EQ(popup->anim, c.anim);
        EXPECT_EQ(popup->lockAnims[0], c.lock0);
        EXPECT_EQ(GameData::Instance().user.ticket, c.ticket);
        EXPECT_EQ(parts::GetText(popup->txtAvailables[0]), c.complete ? "0/1" : "1/1");
        // Gives the lock's breaking animation time to end; only then is the lock switched off.
        Frames(60);
        EXPECT_EQ(popup->animLockers[0]->ActiveSelf(), c.complete == 0) << "lock 0";
        // The next step buys now, or still lies under its lock.
        http.sent.clear();
        popup->OnClickBuy2();
        EXPECT_EQ(http.sent.size(), c.complete == 1 ? 1u : 0u);
        Pump(3);  // its answer lands before the next case's
        popup->OnClickClose();
        // Lets the closing run out before the next case builds its room.
        Frames(30);
    }
}

TEST_F(PromotionPopupsTest, AComboAllSoldOutOpensAtTheFourthStateAndBuysNothing) {
    Room({Combo(1, 2, 1)});
    ComboShopPopup* popup = ComboShopPopup::Open(*popups);
    ASSERT_NE(popup, nullptr);
    Frames(20);
    // Three completed steps give state 4, one past the last step.
    EXPECT_EQ(popup->anim, "Combo Shop - Open 4");
    for (int n = 1; n <= 3; ++n) popup->OnClickBuy(n);
    EXPECT_EQ(popup->offerId, "");
    // The locks are gone, so not even the hint for a locked step may play.
    EXPECT_EQ(popup->lockAnims[0], "");
    EXPECT_EQ(popup->lockAnims[1], "");
    popup->OnClickClose();
    EXPECT_EQ(popup->anim, "Combo Shop - Close 4");
}

TEST_F(PromotionPopupsTest, TheBundleAndTheComboDrawOverTheRoom) {
    struct Screen {
        int width, height;
        const char* suffix;
    };
    // The suffix keeps the portrait pictures from overwriting the landscape ones.
    for (const Screen& screen : {Screen{1136, 640, ""}, Screen{720, 1560, "_portrait"}}) {
        SCOPED_TRACE(screen.suffix);
        Resize(screen.width, screen.height);
        PromotionModel bundle = Bundle(2 * 86400 + 5 * 3600 + 17 * 60 + 9);
        // One sold-out offer beside one still for sale puts both looks of the button into the
        // picture.
        bundle.offers[0].own = 3;
        Room({bundle, Combo(1, 0, 0)});
        PackagePopup* package = PackagePopup::Open(*popups);
        ASSERT_NE(package, nullptr);
        Frames(40);
        ASSERT_TRUE(package->PictureShown());
        const std::string bundlePath =
            std::string(QUILL_BUILD_DIR "/shop_bundle") + screen.suffix + ".png";
        ASSERT_TRUE(App().SaveScreenshot(bundlePath));
        // An empty picture compresses to very little, so a minimum size catches a screen on which
        // nothing was drawn. What it looks like is left to the eye.
        EXPECT_GT(std::filesystem::file_size(bundlePath), 10000u);
        package->Close();
        // The bundle finishes closing first, so it does not show up in the combo's picture.
        Frames(30);
        ComboShopPopup* combo = ComboShopPopup::Open(*popups);
        ASSERT_NE(combo, nullptr);
        Frames(40);
        const std::string comboPath =
            std::string(QUILL_BUILD_DIR "/shop_combo") + screen.suffix + ".png";
        ASSERT_TRUE(App().SaveScreenshot(comboPath));
        EXPECT_GT(std::filesystem::file_size(comboPath), 10000u);
        combo->OnClickClose();
        Frames(30);
    }
}

}  // namespace
}  // namespace quill
