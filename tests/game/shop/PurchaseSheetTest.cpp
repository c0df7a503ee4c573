/*
 * Drives the purchase confirmation sheet and the busy notice through taps and frames, on the
 * service layer of the base fixture. SetUp puts one cash coin pack in the shared shop list, and
 * Open() asks for that pack and returns the sheet it finds on the layer. The callback appends each
 * reply to answers, so a test sees both what was answered and how often. Popups need frames to
 * open and close, which is why lookups and closing checks follow a run of frames.
 */
#include "game/shop/PurchaseSheet.h"

#include <gtest/gtest.h>

#include "game/net/GameData.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Taps.h"
#include "tests/game/shell/ServiceTestKit.h"

namespace quill {
namespace {

class PurchaseSheetTest : public servicetest::ServiceApp {
  protected:
    void SetUp() override {
        ServiceApp::SetUp();
        Scene();
        product.id = "com.lumenfold.bingo.iap.coin1";
        product.localizedPriceString = "$0.99";
        GameData::Instance().shopProducts = {
            {product.id, ShopProductType::Coin, PaymentMethod::Cash, 0.99f, 0, 5000}};
    }
    PurchaseSheet* Open() {
        // EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that returns a
        // value. The callback captures the fixture and writes to its answers.
        EXPECT_TRUE(PurchaseSheet::Ask(product, [this](bool pay) { answers.push_back(pay); }));
        Frames(30);
        return World().ServiceLayer().GetComponentInChildren<PurchaseSheet>();
    }
    platform::StoreProduct product;
    std::vector<bool> answers;
};

TEST_F(PurchaseSheetTest, ShowsTheProductAndItsStorePriceAndAnswersOnceByEachWayOut) {
    struct Case {
        const char* way;
        bool pay;
    };
    for (Case c : {Case{"btnBuy", true}, Case{"btnCancel", false}, Case{"back", false}}) {
        answers.clear();
        PurchaseSheet* sheet = Open();
        ASSERT_NE(sheet, nullptr) << c.way;
        EXPECT_EQ(parts::GetText(sheet->txtProduct), "5000 COINS");
        EXPECT_EQ(parts::GetText(sheet->txtPrice), "$0.99");
        if (std::string(c.way) == "back") {
            TarnPopup::BackButtonPressed();
            // The second press comes with no frame in between, so it must not add a second false
            // to answers.
            TarnPopup::BackButtonPressed();
        } else {
            engine::Node* button = taps::FindActive(sheet->GetNode(), c.way);
            ASSERT_NE(button, nullptr) << c.way;
            ASSERT_TRUE(taps::Tap(App(), *button)) << c.way << " is covered";
            App().RunFrame();
            // The result is ignored, since the button may no longer be reachable; only an extra
            // answer would matter.
            taps::Tap(App(), *button);  // a second press while it closes
        }
        Frames(30);
        EXPECT_EQ(answers, std::vector<bool>{c.pay}) << c.way;
        EXPECT_EQ(World().ServiceLayer().GetComponentInChildren<PurchaseSheet>(), nullptr)
            << c.way << " left the sheet open";
    }
}

TEST_F(PurchaseSheetTest, NamesWhatIsBoughtInThePlayersWords) {
    // Coin and ticket titles carry the value of their row in the list, while the last three ids
    // have no row here and must get a title from the id alone.
    GameData::Instance().shopProducts.push_back(
        {"t1", ShopProductType::Ticket, PaymentMethod::Cash, 1.99f, 0, 100});
    const std::pair<std::string, std::string> cases[] = {
        {"com.lumenfold.bingo.iap.coin1", "5000 COINS"},
        {"t1", "100 TICKETS"},
        {"com.lumenfold.bingo.iap.superwheel", "SUPER SPIN"},
        {"com.lumenfold.bingo.iap.tournament", "EXTRA ROUND"},
        {"com.lumenfold.bingo.iap.bundle7", "SPECIAL OFFER"},
    };
    for (const auto& [id, title] : cases) EXPECT_EQ(PurchaseSheet::ProductTitle(id), title) << id;
}

TEST_F(PurchaseSheetTest, ARefusedSecondPurchaseIsToldOnceAndClosesOnOk) {
    PurchaseBusyNotice* notice = PurchaseBusyNotice::Show();
    ASSERT_NE(notice, nullptr);
    // Getting the same pointer back proves that the second call reused the open notice.
    EXPECT_EQ(PurchaseBusyNotice::Show(), notice) << "a second notice over the first";
    Frames(30);
    engine::Node* ok = taps::FindActive(notice->GetNode(), "btnOk");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(taps::Tap(App(), *ok));
    Frames(30);
    EXPECT_EQ(World().ServiceLayer().GetComponentInChildren<PurchaseBusyNotice>(), nullptr);
}

}  // namespace
}  // namespace quill
