// Offscreen pictures of the round's moments for the docs, taken from rounds
// the bot plays: a card locked by a bad claim, the power meter offering an
// item, the summary of places. Written to <build>/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/Node.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "game/net/GameData.h"
#include "game/round/Ball.h"
#include "game/round/Card.h"
#include "game/round/GameScene.h"
#include "game/round/Player.h"
#include "game/round/SummaryPopup.h"
#include "game/round/Winner.h"
#include "game/round/autoplay/BotRound.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shop/ShopPopup.h"
#include "game/ui/Taps.h"
#include "game/ui/TarnPopup.h"
#include "game/ui/Widgets.h"
#include "platform/social/ProfilePicture.h"
#include "tests/ScreenCheck.h"
#include "tests/TestFolder.h"

namespace quill::autoplay {
namespace {

// Runs bingo rounds offscreen, frame by frame on the round's own clock, and pictures chosen
// moments of them. A test adjusts the settings from ShotSetup before it builds a BotRound, since
// the round is made from them, then steps frames until a time or a condition is reached, checks
// the scene's state and saves the picture. Three tests repeat this for a landscape and a portrait
// screen, with a new round for each. GameData, the popup list and the hooks for pictures and shop
// items are static, so what a test puts there outlives its round.
BotRoundSetup ShotSetup(int cards, std::uint64_t seed) {
    BotRoundSetup s;
    s.assetsRoot = QUILL_BUILD_DIR "/assets";
    s.dataDir = quilltest::TestFolder("quill-bot-round").string();
    s.roomId = 10020;
    s.cards = cards;
    s.seed = seed;
    s.pixels = true;
    return s;
}

// The width and height are what the picture is expected to measure, so a round set up with another
// screen size must pass the same size here.
std::string Save(BotRound& round, const std::string& name,
                 std::initializer_list<quilltest::Expect> regions = {}, int width = 1136,
                 int height = 640) {
    const std::filesystem::path dir = QUILL_BUILD_DIR "/screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    // EXPECT and not ASSERT: the function returns a string, and gtest's ASSERT macros only compile
    // in functions that return void.
    EXPECT_TRUE(round.GetApp().SaveScreenshot(path));
    quilltest::ExpectDrawnScreen(path, regions, width, height);
    return path;
}

// The time is absolute on the round's clock, so a wait is written as Now() plus seconds. A time
// already past runs no frame, and the last frame may carry the clock slightly beyond t.
void RunUntil(BotRound& round, double t) {
    while (round.Now() < t) round.Frame();
}

TEST(RoundShots, ACardLockedByABadClaimCountsDown) {
    BotRound round(ShotSetup(2, 5));
    ASSERT_TRUE(round.Ok()) << round.Error();
    RunUntil(round, 12.0);  // two calls in: no card can be complete
    Card& card = *round.Scene().Cards()[0];
    ASSERT_FALSE(card.Board().CheckBingo());
    // The claim a person makes too early, pressed where the button is.
    engine::App& app = round.GetApp();
    // The middle of the button goes from its local space to the world and then to the screen,
    // because injected pointer events are given in screen coordinates.
    const engine::Vec2 at = app.WorldToScreen().Apply(
        card.btnBingo->LocalToWorld().Apply(card.btnBingo->LocalRect().Center()));
    app.Headless()->Inject(engine::InputEvent::PointerDown(at));
    app.Headless()->Inject(engine::InputEvent::PointerUp(at));
    // 1.2 seconds after the press at 12.0. The countdown text expected below depends on this wait,
    // so the two change together.
    RunUntil(round, 13.2);
    ASSERT_TRUE(card.IsBlocked());
    EXPECT_EQ(GetLabel(card.badBingo->Find("txtBadBingoTime")), "00:04");
    // The round has two cards and only the first made the claim, so the second one's button must
    // still be green while the ribbon lies over the first.
    Save(round, "round_badbingo.png",
         {{"the other card's claim button", {680, 555, 210, 35}, quilltest::Hue::Green},
          {"the bad-bingo ribbon", {230, 290, 60, 30}, quilltest::Hue::Red}});
}

TEST(RoundShots, ThePowerMeterOffersAnItem) {
    BotRoundSetup s = ShotSetup(2, 6);
    // The bot would otherwise spend the item as it is offered, and there would be nothing left to
    // picture.
    s.bot.usePower = false;
    BotRound round(s);
    ASSERT_TRUE(round.Ok()) << round.Error();
    GameScene& scene = round.Scene();
    auto offered = [&] {
        // Shop is what a full meter holds when there is no item to give, so it does not count as
        // an offer; the mini shop test waits for exactly that value.
        return scene.Meter().Item() != ItemType::None && scene.Meter().Item() != ItemType::Shop;
    };
    while (!offered() && round.Now() < 200) round.Frame();
    // The loop also ends at 200 seconds, so this tells an offer from a timeout.
    ASSERT_TRUE(offered());
    RunUntil(round, round.Now() + 0.5);  // the fill and the item's pulse under way
    Save(round, "round_power.png");
}

TEST(RoundShots, TheSummaryShowsThePlaces) {
    BotRoundSetup s = ShotSetup(4, 10);
    s.opponents = 5;                     // two places: a short round, two bingos for the player
    s.bot.readMin = s.bot.readMax = 30;  // keep it open for the picture
    BotRound round(s);
    ASSERT_TRUE(round.Ok()) << round.Error();
    engine::Node& root = round.Scene().GetNode();
    while (!root.GetComponentInChildren<SummaryPopup>() && round.Now() < 600) round.Frame();
    // Looked up again because the loop may have ended on the 600-second limit without a summary.
    SummaryPopup* summary = root.GetComponentInChildren<SummaryPopup>();
    ASSERT_NE(summary, nullptr);
    RunUntil(round, round.Now() + 3.0);  // the place cards dealt out
    EXPECT_EQ(summary->ShownPlaces().size(),
              static_cast<std::size_t>(GameData::Instance().bingoCount));
    Save(round, "round_summary.png",
         {{"the continue button", {480, 485, 180, 40}, quilltest::Hue::Green}});
}

TEST(RoundShots, TheCalledBallShinesAndTheSettingsOpenOverTheRound) {
    struct Screen {
        int width, height;
        const char* suffix;
    };
    for (const Screen& screen : {Screen{1136, 640, ""}, Screen{720, 1560, "_portrait"}}) {
        SCOPED_TRACE(screen.suffix);
        BotRoundSetup s = ShotSetup(4, 8);
        // Nobody plays in this round; the only taps are those the test makes itself.
        s.withBot = false;
        s.width = screen.width;
        s.height = screen.height;
        BotRound round(s);
        ASSERT_TRUE(round.Ok()) << round.Error();
        GameScene& scene = round.Scene();
        RunUntil(round, 6.35);  // the first ball has just dropped in
        Ball* ball = scene.ballBox->GetComponentInChildren<Ball>();
        ASSERT_NE(ball, nullptr);
        ASSERT_NE(ball->shine, nullptr);
        EXPECT_TRUE(ball->shine->ActiveInHierarchy());
        EXPECT_GT(ball->shine->Alpha(), 0.5f);
        Save(round, std::string("round_shine") + screen.suffix + ".png", {}, screen.width,
             screen.height);
        RunUntil(round, 7.1);
        // 0.75 seconds after the bright picture the shine must have been switched off itself.
        // ActiveSelf reads the node's own flag, so a hidden parent would not satisfy this.
        EXPECT_FALSE(ball->shine->ActiveSelf());

        engine::App& app = round.GetApp();
        engine::Node* button = taps::FindActive(scene.GetNode(), "btnSettings");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(taps::Tap(app, *button));
        RunUntil(round, round.Now() + 0.6);
        // back() on an empty list is undefined, so that case is made null first. The cast is null
        // for another kind of popup too, and the one assertion below covers both.
        auto* settings = TarnPopup::listPopup.empty()
                             ? nullptr
                             : dynamic_cast<SettingPopup*>(TarnPopup::listPopup.back());
        ASSERT_NE(settings, nullptr);
        Save(round, std::string("round_settings") + screen.suffix + ".png", {}, screen.width,
             screen.height);
        // The card layout applies at once, mid-round.
        EXPECT_EQ(scene.cardPerPage, 2);
        ASSERT_TRUE(taps::Tap(app, *settings->btn4Cards));
        RunUntil(round, round.Now() + 0.3);
        EXPECT_EQ(scene.cardPerPage, 4);
        settings->OnClickClose();
        // Closing takes time: the popup count is read only after the frames that let it finish.
        RunUntil(round, round.Now() + 0.6);
        EXPECT_EQ(TarnPopup::GetPopupCount(), 0);
    }
}

TEST(RoundShots, TheWinnersListWearsTheFriendsPictures) {
    struct Screen {
        int width, height;
        const char* suffix;
    };
    // A hook stored in a static must not refer to locals, so the lambda below takes its own copy
    // of this path.
    const std::filesystem::path pictures = quilltest::TestFolder("quill-winner-faces");
    // Each friend's own picture, as the desktop's identities draw them.
    TarnPicture::urlSource = [pictures](const std::string& id,
                                        std::function<void(const std::string&)> done) {
        const std::string path = (pictures / (id + ".png")).string();
        // The callback is called at once with a file address, such as the folder's 102000.png for
        // id 102000, or with an empty string when the picture could not be written.
        done(engine::SavePng(platform::DrawProfilePicture(id), path) ? "file://" + path : "");
    };
    for (const Screen& screen : {Screen{1136, 640, ""}, Screen{720, 1560, "_portrait"}}) {
        SCOPED_TRACE(screen.suffix);
        BotRoundSetup s = ShotSetup(2, 11);
        s.width = screen.width;
        s.height = screen.height;
        s.withBot = false;
        s.opponents = 20;  // eight places: six claims leave the round running
        BotRound round(s);
        ASSERT_TRUE(round.Ok()) << round.Error();
        // GameData is shared by both passes; without the clear the second would hold eight
        // friends, each of the four ids twice.
        GameData::Instance().friends.clear();
        for (const char* id : {"102000", "102137", "102274", "102411"}) {
            FriendModel f;
            f.facebookId = id;
            GameData::Instance().friends.push_back(f);
        }
        GameScene& scene = round.Scene();
        RunUntil(round, 7.0);  // the first number is out
        // Six of the crowd claim, as their instant-bingo power makes them.
        ASSERT_GE(scene.Players().size(), 6u);
        for (int i = 0; i < 6; ++i) {
            scene.Players()[static_cast<std::size_t>(i)]->Bingo();
            // The claims are spread out, 6 × 0.2 = 1.2 seconds in all, so that frames run between
            // one and the next.
            RunUntil(round, round.Now() + 0.2);
        }
        auto rows = [&] { return scene.winnerContainer->GetComponentsInChildren<Winner>(); };
        ASSERT_EQ(rows().size(), 6u);
        if (scene.isAllNumbersVisible) scene.OnClickAllNumbers();  // the winners' side
        RunUntil(round, round.Now() + 0.5);  // the pictures read and the list scrolled
        int friends = 0;
        for (Winner* w : rows()) {
            // An empty id marks a winner who is no friend. With six rows and four friends, two
            // rows are skipped here.
            if (w->FriendId().empty()) continue;
            ++friends;
            auto* face = w->picture->GetComponent<TarnPicture>();
            ASSERT_NE(face, nullptr);
            // Two separate checks: the load must have ended within the half second, and it must
            // have ended well.
            EXPECT_FALSE(face->IsLoading());
            EXPECT_FALSE(face->LastLoadFailed()) << w->FriendId();
        }
        EXPECT_EQ(friends, 4) << "every friend once; the rest of the crowd wears avatars";
        Save(round, std::string("round_winners_friends") + screen.suffix + ".png", {}, screen.width,
             screen.height);
    }
    TarnPicture::urlSource = nullptr;
}

TEST(RoundShots, TheMiniShopOpensWhenTheFullMeterHasNoItem) {
    struct Screen {
        int width, height;
        const char* suffix;
    };
    // A static hook, which must be in place before the panel opens; it is set back to null after
    // the last pass.
    GameScene::fillMiniShop = ShopElementMini::Fill;
    for (const Screen& screen : {Screen{1136, 640, ""}, Screen{720, 1560, "_portrait"}}) {
        SCOPED_TRACE(screen.suffix);
        BotRoundSetup s = ShotSetup(2, 6);
        s.bot.usePower = false;
        s.width = screen.width;
        s.height = screen.height;
        s.prepare = [](GameData& data) {
            // The power items the game's server sells for coins.
            data.shopProducts.clear();
            const std::pair<const char*, float> items[] = {
                {"quill.power.coin", 300},       {"quill.power.chest", 400},
                {"quill.power.singledaub", 300}, {"quill.power.doubledaub", 500},
                {"quill.power.bomb", 600},       {"quill.power.instant", 1000}};
            for (auto [id, price] : items)
                data.shopProducts.push_back(
                    {id, ShopProductType::Power, PaymentMethod::Coin, price, 0, 1});
            // With an item in stock the meter could offer it instead; all six counts are zeroed so
            // that it ends on Shop.
            data.user.itemCoin = data.user.itemChest = data.user.itemSingleDaub = 0;
            data.user.itemDoubleDaub = data.user.itemBomb = data.user.itemInstantBingo = 0;
            // Of the six prices only 1000 is above 700, so the picture has items the player can
            // pay for as well as one out of reach.
            data.user.coin = 700;  // the dearer items show their prices in red
        };
        BotRound round(s);
        ASSERT_TRUE(round.Ok()) << round.Error();
        GameScene& scene = round.Scene();
        while (scene.Meter().Item() != ItemType::Shop && round.Now() < 200) round.Frame();
        // Reaching 200 seconds ends the loop as well, so the state is confirmed before the button
        // is tapped.
        ASSERT_EQ(scene.Meter().Item(), ItemType::Shop);
        // Any press closes the panel: the bot keeps its hands off meanwhile.
        ASSERT_NE(round.Bot(), nullptr);
        round.Bot()->SetEnabled(false);
        engine::Node* power = taps::FindActive(scene.GetNode(), "btnPower");
        ASSERT_NE(power, nullptr);
        ASSERT_TRUE(taps::Tap(round.GetApp(), *power));
        RunUntil(round, round.Now() + 0.5);
        ASSERT_TRUE(scene.IsMiniShopShown());
        // Entries are found by node name, which is "mini_" followed by the product id from the
        // list above.
        EXPECT_NE(scene.miniShop->FindDeep("mini_quill.power.bomb"), nullptr);
        Save(round, std::string("round_minishop") + screen.suffix + ".png", {}, screen.width,
             screen.height);
    }
    GameScene::fillMiniShop = nullptr;
}

}  // namespace
}  // namespace quill::autoplay
