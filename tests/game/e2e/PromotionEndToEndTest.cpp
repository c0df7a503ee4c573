// The promotion popups against the real server: the headless game's road bot
// presses the offers where a player presses them (the combo's steps, the
// bundle's buttons, the store's sheet), one game run per purchase, and the
// server's own login answer must hold the balances and counts each purchase
// left. Buys the popups would never send (out of order, sold out) go to the
// server directly and must be refused with nothing credited.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/devformats/DevReceipt.h"
#include "common/devformats/DevSecrets.h"
#include "common/wire/PurchaseReceipt.h"
#include "common/wire/Requests.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The server's refusal of a purchase the offer does not allow now.
constexpr int CONFLICT = 7;

struct Balance {
    long coin = 0, ticket = 0, key = 0;
};

class PromotionEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = quilltest::TestFolder("quill-promo-e2e").string();
        // A fresh account rich enough for the combo's coin step.
        json content = json::parse(e2e::ReadText(QUILL_SOURCE_DIR "/assets/content/game.json"));
        content["newAccount"]["coin"] = 20000;
        // The server hands out the pictures from art/promo beside the content's folder.
        fs::create_directories(dir + "/content");
        fs::create_directories(dir + "/art");
        fs::copy(QUILL_SOURCE_DIR "/assets/art/promo", dir + "/art/promo",
                 fs::copy_options::recursive);
        const std::string path = dir + "/content/game.json";
        std::ofstream(path) << content.dump();
        ASSERT_TRUE(server.Start(dir, {"--content", path})) << server.Log();
        data = dir + "/game-data";
    }
    void TearDown() override {
        server.Stop();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    struct Run {
        int code;
        std::string out, err;
    };
    // One headless game run whose bot buys these offers (none: it only
    // waits in the lobby for pending purchases), then stops in the lobby.
    Run Buy(const std::string& offers, const std::vector<std::string>& extra = {}) {
        ++runs;
        const std::string out = dir + "/game" + std::to_string(runs) + ".out";
        const std::string err = dir + "/game" + std::to_string(runs) + ".err";
        std::vector<std::string> args = {e2e::Bin("quillmoor"),
                                         "--headless",
                                         "--data-dir",
                                         data,
                                         "--server",
                                         server.url,
                                         "--dev-secrets",
                                         server.secrets,
                                         "--autoplay",
                                         "--seed",
                                         std::to_string(runs),
                                         "--run-for",
                                         "600"};
        args.push_back("--verbose");  // the cases read INFO lines on the terminal too
        if (offers.empty()) {
            args.push_back("--autoplay-stop-in-lobby");
        } else {
            args.insert(args.end(), {"--autoplay-buy-offers", offers});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        pid_t game = e2e::Spawn(args, out, err,
                                {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
        const int code = e2e::WaitExit(game, 240);
        return {code, e2e::ReadText(out), e2e::ReadText(err)};
    }

    // "autoplay: offer ID OUTCOME, C coins, T tickets, K keys", in order.
    struct OfferLine {
        std::string offerId, outcome;
        Balance balance;
    };
    static std::vector<OfferLine> Offers(const std::string& out) {
        static const std::regex re(
            R"(autoplay: offer (\S+) ([a-z ]+), (-?\d+) coins, (-?\d+) tickets, (-?\d+) keys)");
        std::vector<OfferLine> list;
        for (auto it = std::sregex_iterator(out.begin(), out.end(), re);
             it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            list.push_back({m[1], m[2], {std::stol(m[3]), std::stol(m[4]), std::stol(m[5])}});
        }
        return list;
    }

    api::RequestContext Context() {
        api::RequestContext ctx;
        std::string id = e2e::ReadText(data + "/device_id");
        while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
        ctx.deviceId = api::NormalizeDeviceId(id);
        ctx.appVersion = "1.0.0";
        return ctx;
    }
    // The server's login answer for the game's device.
    json Login() {
        const json answer = e2e::Post(server.url + "/User/login",
                                      api::Login(Context(), LoginProvider::Guest, "").Params());
        EXPECT_TRUE(answer.is_object() && answer["result"]["status"] == 0) << answer.dump();
        return answer.is_object() ? answer : json::object();
    }
    Balance ServerBalance() {
        const json user = Login().value("user", json::object());
        return {user.value("coin", 0L), user.value("ticket", 0L), user.value("key", 0L)};
    }
    long ServerItems() {
        const json user = Login().value("user", json::object());
        long n = 0;
        for (const char* k : {"itemCoin", "itemChest", "itemSingleDaub", "itemDoubleDaub",
                              "itemBomb", "itemInstantBingo"})
            n += user.value(k, 0L);
        return n;
    }
    // How many of an offer the server says the player owns.
    int ServerOwn(const std::string& offerId) {
        for (const json& p : Login().value("promotions", json::array()))
            for (const json& o : p["offers"])
                if (o["offerId"] == offerId) return o["own"].get<int>();
        ADD_FAILURE() << "the server lists no offer " << offerId;
        return -1;
    }
    // A cash purchase of an offer with a receipt the development store would
    // sign, posted straight to the server in the player's session; its result
    // status (0 credited, 7 refused as the offer stands).
    int PostCashOffer(const std::string& offerId, const std::string& productId) {
        auto secrets = DevSecretsFile::Load(server.secrets);
        EXPECT_TRUE(secrets.IsOk());
        if (!secrets.IsOk()) return -1;
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        auto text = DevReceipt::Make(DevReceipt::NewPurchase("com.lumenfold.bingo", productId, now),
                                     secrets.Value().rsaPrivateKeyPem);
        EXPECT_TRUE(text.IsOk());
        auto receipt = api::ReceiptFromStoreText(text.Value());
        EXPECT_TRUE(receipt.IsOk());
        const json login = Login();
        api::RequestContext ctx = Context();
        ctx.userId = login["user"]["userId"].get<std::string>();
        const json answer =
            e2e::Post(server.url + "/Shop/processPurchase",
                      api::OfferCashPurchase(ctx, productId, offerId, receipt.Value()).Params(),
                      login.value("sessionToken", std::string()));
        return answer.is_object() ? answer["result"].value("status", -1) : -1;
    }

    static void ExpectSame(const Balance& a, const Balance& b, const std::string& when) {
        EXPECT_EQ(a.coin, b.coin) << when;
        EXPECT_EQ(a.ticket, b.ticket) << when;
        EXPECT_EQ(a.key, b.key) << when;
    }

    std::string dir, data;
    e2e::LocalServer server;
    int runs = 0;
};

TEST_F(PromotionEndToEndTest, TheComboChainIsBoughtInOrderAndRefusedOutOfIt) {
    // Step 2 first: its lock only tells why; then the free step.
    Run run = Buy("combo-coins,combo-free");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    std::vector<OfferLine> lines = Offers(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0].offerId, "combo-coins");
    EXPECT_EQ(lines[0].outcome, "not bought") << "a locked step was bought";
    EXPECT_NE(run.err.find("lock 0 Lock Info"), std::string::npos) << e2e::Tail(run.err);
    EXPECT_EQ(lines[1].outcome, "credited") << run.out;
    Balance expected = lines[0].balance;
    expected.ticket += 20;
    ExpectSame(lines[1].balance, expected, "the free step as the game shows it");
    ExpectSame(ServerBalance(), expected, "after the free step");
    EXPECT_EQ(ServerOwn("combo-free"), 1);

    // The cash step straight to the server while step 2 is open: refused.
    EXPECT_EQ(PostCashOffer("combo-cash", "com.lumenfold.bingo.iap.combo3"), CONFLICT);
    ExpectSame(ServerBalance(), expected, "after an out-of-order buy");
    EXPECT_EQ(ServerOwn("combo-cash"), 0);

    // Step 2 twice (its two), each paid in coins, each checked at the server.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const long items = ServerItems();
        run = Buy("combo-coins");
        ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
        lines = Offers(run.out);
        ASSERT_EQ(lines.size(), 1u) << run.out;
        EXPECT_EQ(lines[0].outcome, "credited") << run.out << e2e::Tail(run.err);
        expected.coin -= 3000;
        expected.ticket += 60;
        ExpectSame(ServerBalance(), expected, "after a coin step");
        ExpectSame(lines[0].balance, expected, "a coin step as the game shows it");
        EXPECT_EQ(ServerItems(), items + 3) << "three random power items";
        EXPECT_EQ(ServerOwn("combo-coins"), i + 1);
    }

    // Step 3 through the store's sheet.
    run = Buy("combo-cash");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    EXPECT_NE(run.err.find("purchase sheet btnBuy"), std::string::npos) << e2e::Tail(run.err);
    lines = Offers(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].outcome, "credited") << run.out << e2e::Tail(run.err);
    expected.coin += 50000;
    expected.ticket += 300;
    expected.key += 10;
    ExpectSame(ServerBalance(), expected, "after the cash step");
    ExpectSame(lines[0].balance, expected, "the cash step as the game shows it");
    EXPECT_EQ(ServerOwn("combo-cash"), 1);

    // All sold out: the lobby offers the combo no more.
    run = Buy("combo-cash");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    lines = Offers(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].outcome, "not offered");
    ExpectSame(ServerBalance(), expected, "with the combo sold out");
}

TEST_F(PromotionEndToEndTest, ABundleOfferBoughtUntilSoldOutShowsSoldOutAndIsRefused) {
    Run run = Buy("winter-big");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    EXPECT_NE(run.err.find("purchase sheet btnBuy"), std::string::npos) << e2e::Tail(run.err);
    std::vector<OfferLine> lines = Offers(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].outcome, "credited") << run.out << e2e::Tail(run.err);
    const Balance bought = ServerBalance();
    ExpectSame(lines[0].balance, bought, "the game and the server after the bundle");
    EXPECT_EQ(ServerOwn("winter-big"), 1);

    // The next start shows it sold out; pressing it starts nothing.
    run = Buy("winter-big");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    EXPECT_NE(run.out.find("autoplay: offer winter-big shows sold out"), std::string::npos)
        << run.out;
    lines = Offers(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].outcome, "not bought");
    EXPECT_EQ(run.err.find("purchase sheet"), std::string::npos) << "the store was asked";

    // Straight to the server, an offer still open is credited (the post itself holds) ...
    Balance before = ServerBalance();
    EXPECT_EQ(PostCashOffer("winter-small", "com.lumenfold.bingo.iap.bundle1"), 0);
    before.coin += 20000;
    before.ticket += 100;
    before.key += 5;
    ExpectSame(ServerBalance(), before, "after a direct buy of an open offer");
    // ... and the sold-out one, bought behind the popup's back, is refused with nothing credited.
    EXPECT_EQ(PostCashOffer("winter-big", "com.lumenfold.bingo.iap.bundle2"), CONFLICT);
    ExpectSame(ServerBalance(), before, "after a sold-out buy");
    EXPECT_EQ(ServerOwn("winter-big"), 1);
}

TEST_F(PromotionEndToEndTest, TheLobbysPromotionButtonOpensTheBundleAfterTheChainHasPassedIt) {
    // The chain's bundle is closed (the combo comes first), its combo bought;
    // the bundle is then opened from its lobby button.
    const Run run = Buy("combo-free,winter-small");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    EXPECT_NE(run.err.find("lobby opens the promotion of winter-small"), std::string::npos)
        << e2e::Tail(run.err);
    const std::vector<OfferLine> lines = Offers(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0].outcome, "credited");
    EXPECT_EQ(lines[1].outcome, "credited");
    Balance expected = lines[0].balance;
    expected.coin += 20000;
    expected.ticket += 100;
    expected.key += 5;
    ExpectSame(lines[1].balance, expected, "the bundle as the game shows it");
    ExpectSame(ServerBalance(), expected, "after the bundle from the lobby");
    EXPECT_EQ(ServerOwn("winter-small"), 1);
}

TEST_F(PromotionEndToEndTest,
       ABundleOfferPaidWhoseReportWasLostIsCreditedAsTheOfferAtTheNextStart) {
    Run run = Buy("winter-big", {"--purchase-report-fail", "1"});
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    std::vector<OfferLine> lines = Offers(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].outcome, "not credited");
    const Balance before = ServerBalance();
    ExpectSame(lines[0].balance, before, "with the report lost");
    EXPECT_EQ(ServerOwn("winter-big"), 0);

    // The store hands the paid purchase out again in the next lobby: the
    // server credits it as the bundle's offer, once.
    run = Buy("");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    EXPECT_EQ(e2e::Occurrences(run.out, "autoplay: credited com.lumenfold.bingo.iap.bundle2"), 1)
        << run.out << e2e::Tail(run.err);
    EXPECT_EQ(ServerOwn("winter-big"), 1);
    Balance expected = before;
    expected.coin += 100000;
    expected.ticket += 500;
    expected.key += 20;
    ExpectSame(ServerBalance(), expected, "after the pending bundle offer");

    run = Buy("");
    ASSERT_EQ(run.code, 0) << e2e::Tail(run.out) << e2e::Tail(run.err);
    EXPECT_EQ(e2e::Occurrences(run.out, "autoplay: credited"), 0) << run.out;
}

}  // namespace
}  // namespace quill
