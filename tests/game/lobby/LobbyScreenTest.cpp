/*
 * Runs the real lobby scene on a headless backend and checks it through text, node state, popup
 * stack and saved pictures. The base fixture fills the game data, installs a fake HTTP client and
 * a recording host, then loads the scene. Tests click at world positions, pump the HTTP client and
 * step the app by frames or seconds before they look at the result. Game data, host, HTTP client
 * and server address are global, so setup order matters and teardown detaches what points into the
 * fixture. A derived, parameterised fixture repeats some checks on a landscape and a portrait
 * screen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "LobbyTestKit.h"
#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "game/lobby/DailyBonusPopup.h"
#include "game/lobby/DailyCalendarItemPopup.h"
#include "game/lobby/DailyCalendarPopup.h"
#include "game/lobby/DailyWheelPopup.h"
#include "game/lobby/ThemeThumbnail.h"
#include "game/lobby/collection/CollectionPopup.h"
#include "game/net/Answers.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SpritePool.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/FlyToTopBar.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/Effects.h"
#include "game/ui/PopupParts.h"
#include "tests/NodeRect.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

// The lobby as the game builds it, drawn offscreen and fed with input. With
// QUILL_SCREENSHOT_DIR set, its pictures are written there as well.
class LobbyScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        // The data is thrown away first, so what is filled in below does not mix with the rooms or
        // promotions an earlier test pushed.
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        prefs.SetInt("tutorial", 1);
        Static::lobbyCount = 0;
        GameData& data = GameData::Instance();
        data.user.userId = "42";
        data.user.name = "Maple";
        data.user.level = 12;
        data.user.tutorial = 1;
        data.user.coin = 1500;
        data.user.ticket = 3;
        data.user.exp = 40;
        data.user.expMax = 100;
        // Rooms get ids 10010, 10020 and so on to 10160, and open at levels 1, 5, 9, 13 up to 61.
        // With the user at level 12, rooms 0 to 2 are open and room 3 is the first locked one.
        // Several tests rely on these numbers.
        for (int i = 0; i < 16; ++i) {
            ThemeModel room;
            room.id = 10010 + 10 * i;
            room.openLevel = i * 4 + 1;
            room.daubExp = 12;
            room.bingoCoin = 1500;
            room.bingoTicket = 3;
            data.normalThemes.push_back(room);
        }
        // Sixteen entries for the first room's collection, of which the first five are set. No
        // other room gets an entry.
        data.userCollection.themes[10010] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        data.bonusTime.levelBonusTime = data.bonusTime.calendarBonusTime = lobbytest::In(3600);
        // The spare 40.5 seconds let the clock run on while assets load before the minutes in
        // "5:12:" change.
        data.bonusTime.wheelBonusTime = lobbytest::In(5 * 3600 + 12 * 60 + 40.5);
        data.bonusTime.calendarBonusDay = 10;
        const int p[] = {125, 250, 375, 500, 625, 750, 875, 1000};
        const int values[] = {500, 5, 1, 2, 1000, 10, 3, 250};
        const ShopProductType kinds[] = {ShopProductType::Coin, ShopProductType::Ticket,
                                         ShopProductType::Key,  ShopProductType::Power,
                                         ShopProductType::Coin, ShopProductType::Ticket,
                                         ShopProductType::Key,  ShopProductType::Coin};
        for (int i = 0; i < 8; ++i) data.dailyWheelData.push_back({i, p[i], values[i], kinds[i]});
        DailyCalendarModel calendar;
        calendar.weekly = {{0, 0, 1, ShopProductType::Power}};
        data.dailyCalendarData = calendar;
        PromotionModel bundle, combo;
        bundle.promotionId = 1;
        // This is 86399.5 seconds, so the bundle ends just short of a full day from now.
        bundle.endTime = lobbytest::In(24 * 3600 - 1 + 0.5);
        combo.promotionId = 2;
        combo.type = PromotionType::Combo;
        combo.endTime = lobbytest::In(11 * 3600 + 2 * 60 + 3.5);
        combo.offers.resize(1);
        combo.offers[0].available = 1;
        data.promotions = std::vector<PromotionModel>{bundle, combo};

        engine::AppOptions o;
        o.headless = true;
        o.dataDir = quilltest::TestFolder("quill-lobby-test").string();
        // The screen size has to be settled before the next line, which builds the backend from
        // o.width and o.height.
        Shape(o);
        auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, true);
        // The app takes over the backend here; from now on tests reach it through app->Headless().
        // The asset path is joined by the preprocessor, so QUILL_BUILD_DIR must be a string
        // literal.
        app = std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
        ASSERT_TRUE(app->Ok()) << app->Error();
        // The host is built on the app's world, so it can only be made once the app exists, and it
        // is made current before the scene loads.
        host = std::make_unique<lobbytest::RecordingHost>(app->GetWorld());
        host->videoLoaded = true;
        LobbyHost::SetCurrent(host.get());
        TarnWWW::Instance().SetHttpClient(&http);
        // The old address is kept before it is replaced, because it is a global that TearDown has
        // to put back.
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl(lobbytest::LobbyFixture::BASE);
        // Answers are keyed by full URL. This one is registered before the scene loads, and its
        // count of 3 is what the lobby test later reads from the inbox badge after pumping.
        http.answers[std::string(lobbytest::LobbyFixture::BASE) + "/Social/getInboxCount"] =
            testing::FakeHttpClient::Answer(200, R"({"result":{"status":0},"inboxCount":3})");
        RegisterLobbyScene(app->Scenes());
        ASSERT_TRUE(app->Scenes().LoadScene("Scene_Lobby"));
        app->RunFor(0.2);
        lobby = LobbyScene::Live();
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use lobby without
        // checking it again.
        ASSERT_NE(lobby, nullptr);
    }
    // The screen the lobby is drawn on (the app's default unless a test asks).
    virtual void Shape(engine::AppOptions&) {}
    // Clears the globals that point at members of this fixture before those members go away. The
    // preference store is detached last, after app.reset(), so it is still there while the app and
    // its scene are torn down.
    void TearDown() override {
        LobbyHost::SetCurrent(nullptr);
        TarnWWW::Instance().SetHttpClient(nullptr);
        Define::SetServerUrl(serverUrl);
        Static::lobbyCount = 0;
        app.reset();
        GameData::SetPreferenceStore(nullptr);
    }

    // Sends a real press and release at the point's screen position instead of calling a handler,
    // so the tap lands on whatever the lobby has there. Both events are queued before the first of
    // the two frames runs.
    void Click(engine::Vec2 world) {
        const engine::Vec2 px = app->WorldToScreen().Apply(world);
        app->Headless()->Inject(engine::InputEvent::PointerDown(px));
        app->Headless()->Inject(engine::InputEvent::PointerUp(px));
        app->RunFrame();
        app->RunFrame();
    }
    // Saves the screen and checks it is a picture, not a blank.
    void Shoot(const std::string& name) {
        const std::string path = (quilltest::TestFolder("quill-lobby") / name).string();
        // A fatal assertion here leaves only Shoot; the test that called it goes on.
        ASSERT_TRUE(app->SaveScreenshot(path));
        const engine::PixelImage image = app->GetBackend().GetRenderer().ReadPixels();
        std::set<std::uint32_t> colours;
        // Looks at every 16th pixel both ways, which is 71 by 40 samples on a 1136x640 screen.
        // Each sample's first three bytes are packed into one integer, and a blank screen would
        // give a single colour where more than 50 are asked for.
        for (int y = 0; y < image.height; y += 16) {
            for (int x = 0; x < image.width; x += 16) {
                const std::uint8_t* px = image.At(x, y);
                colours.insert(px[0] << 16 | px[1] << 8 | px[2]);
            }
        }
        EXPECT_GT(colours.size(), 50u) << name;
        // The folder must already exist, since copy_file throws when it cannot write. Some tests
        // use the same name, such as wheel.png, and overwriting keeps the last one instead of
        // failing.
        if (const char* dir = std::getenv("QUILL_SCREENSHOT_DIR")) {
            std::filesystem::copy_file(path, std::filesystem::path(dir) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::remove(path);
    }

    // The store and the HTTP client are declared before the app, so they are destroyed after it.
    engine::MemoryPreferenceStore prefs;
    testing::FakeHttpClient http;
    std::unique_ptr<engine::App> app;
    std::unique_ptr<lobbytest::RecordingHost> host;
    // Not owned: it points at the live scene inside the app and is no longer valid once the app is
    // reset.
    LobbyScene* lobby = nullptr;
    std::string serverUrl;
};

TEST_F(LobbyScreenTest, TheLobbyDrawsItsCarouselAndAnswersTheArrowsAndTheWheelButton) {
    // The request channel here is the test's client, pumped by hand.
    http.Pump();
    app->RunFor(0.5);
    // The lobby opens on the last room the user can enter: level 12 reaches room 2, which opens at
    // 9, but not room 3, which opens at 13.
    EXPECT_EQ(lobby->ThemeIndex(), 2);
    // Read against the device's clock, which runs on while the art loads.
    EXPECT_EQ(parts::GetText(lobby->txtWheelTime).substr(0, 5), "5:12:");
    EXPECT_TRUE(lobby->objInboxCountBg->ActiveSelf());
    EXPECT_EQ(parts::GetText(lobby->txtInboxCount), "3");
    EXPECT_TRUE(lobby->btnBundleShop->ActiveSelf());
    EXPECT_TRUE(lobby->btnComboShop->ActiveSelf());
    EXPECT_TRUE(lobby->btnVideoAds->ActiveSelf());
    lobby->SetThemeIndex(0, false);
    app->RunFrame();
    Shoot("lobby.png");

    Click(lobby->rtButtonRight->WorldPosition());
    EXPECT_EQ(lobby->ThemeIndex(), 1);
    Click(lobby->rtButtonLeft->WorldPosition());
    EXPECT_EQ(lobby->ThemeIndex(), 0);

    // Room 5 opens at level 5 * 4 + 1 = 21, above the user's 12, so the tap below must not start
    // the card selection.
    lobby->SetThemeIndex(5, false);
    app->RunFrame();
    EXPECT_TRUE(lobby->themes[5]->isLocked);
    Shoot("lobby_locked.png");
    Click(lobby->themes[5]->GetNode().WorldPosition());
    EXPECT_EQ(host->Count("fade Scene_CardSelect"), 0);
    lobby->SetThemeIndex(0, false);

    // This button sits inside the room's own tappable node. The tap must reach the button alone:
    // one request for collection 10010, and still no fade to the card selection.
    Click(lobby->themes[0]->GetNode().Find("btnCollection")->WorldPosition());
    EXPECT_EQ(host->Count("ask CollectionPopup 10010"), 1);
    EXPECT_EQ(host->Count("fade Scene_CardSelect"), 0);

    Click(lobby->txtWheelTime->Parent()->WorldPosition());
    // The newest popup is at the back of the list. An empty list and a popup of another type both
    // end as null, so the assertion below catches either.
    auto* wheel = dynamic_cast<DailyWheelPopup*>(
        TarnPopup::listPopup.empty() ? nullptr : TarnPopup::listPopup.back());
    ASSERT_NE(wheel, nullptr);
    // The wheel's bonus time is still about five hours ahead, and in that state the popup opens as
    // the super wheel.
    EXPECT_TRUE(wheel->isSuper);
    wheel->Close();
    app->RunFrame();
}

TEST_F(LobbyScreenTest, TheTournamentButtonDrawsShutWithItsLevelAndOpenWithItsCountdown) {
    http.Pump();
    app->RunFor(0.5);
    GameData& data = GameData::Instance();
    ThemeModel room;
    room.id = 20010;
    // Three levels above the user's 12, so the button draws locked and the tap must not lead to
    // the tournament.
    room.openLevel = 15;
    data.tournamentThemes = {room};
    lobby->DrawTournamentButton();
    app->RunFrame();
    Shoot("lobby_tournament_locked.png");
    Click(lobby->btnTournament->WorldPosition());
    EXPECT_EQ(host->Count("fade Scene_Tournament"), 0);

    // Equal to the user's level, which is already enough to open it. The button is redrawn by hand
    // after each change of data.
    data.tournamentThemes[0].openLevel = 12;
    TournamentModel t;
    t.endTime = lobbytest::In(26 * 3600 + 3 * 60 + 30);
    data.tournamentData = t;
    lobby->DrawTournamentButton();
    app->RunFrame();
    // Hours are not turned into days: 26 hours stay "26". The extra 30 seconds keep the minutes at
    // 03 while frames run.
    EXPECT_EQ(parts::GetText(lobby->txtTournamentTime).substr(0, 5), "26:03");
    Shoot("lobby_tournament.png");
    Click(lobby->btnTournament->WorldPosition());
    EXPECT_EQ(host->Count("fade Scene_Tournament"), 1);
}

TEST_F(LobbyScreenTest, TheWheelAndTheCalendarDraw) {
    // One second in the past means the free spin is due, so this is the normal wheel; the later
    // time of 3600 seconds ahead gives the super one.
    GameData::Instance().bonusTime.wheelBonusTime = lobbytest::In(-1);
    auto* wheel =
        TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *lobby->uiPopup);
    ASSERT_NE(wheel, nullptr);
    app->RunFor(0.3);
    Shoot("wheel.png");
    // The stand's gold foot shows whole under the wheel.
    const engine::Rect screen{-568, -320, 1136, 640};
    // Rectangles are measured in the popup's own space, with the origin in the middle of the
    // screen: x runs from -568 to 568 and y from -320 to 320.
    EXPECT_TRUE(quilltest::Inside(
        quilltest::RectIn(*wheel->GetNode().Find("popup/stand"), wheel->GetNode()), screen));
    wheel->Close();
    app->RunFrame();

    GameData::Instance().bonusTime.wheelBonusTime = lobbytest::In(3600);
    wheel = TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *lobby->uiPopup);
    app->RunFor(1.2);
    EXPECT_TRUE(wheel->isSuper);
    Shoot("wheel_super.png");
    wheel->Close();
    app->RunFrame();

    auto* bonus =
        TarnPopup::Create<DailyBonusPopup>(PrefabPool::POPUP_DAILY_BONUS, *lobby->uiPopup);
    ASSERT_NE(bonus, nullptr);
    app->RunFor(0.6);
    Shoot("daily_bonus.png");
    bonus->Close();
    app->RunFrame();

    auto* calendar =
        TarnPopup::Create<DailyCalendarPopup>(PrefabPool::POPUP_DAILY_CALENDAR, *lobby->uiPopup);
    ASSERT_NE(calendar, nullptr);
    app->RunFor(0.6);
    // Ten days are already collected, so today is day 11 of the month. One full week and four days
    // make 11, so the weekly day is 4, and its text sits at index 3.
    EXPECT_EQ(calendar->weeklyDay, 4);
    EXPECT_EQ(calendar->monthlyDay, 11);
    EXPECT_EQ(parts::GetText(calendar->txtWeeklyValues[3]), "1");
    Shoot("calendar.png");
    // COLLECT stays on screen and clear of the 8/15/22/30 labels of the bar.
    engine::Node& sheet = calendar->GetNode();
    const engine::Rect collect = quilltest::RectIn(*sheet.Find("panel/btnCollect"), sheet);
    EXPECT_TRUE(quilltest::Inside(collect, screen));
    for (int day : DailyCalendarPopup::CHEST_DAYS) {
        engine::Node* plate = sheet.Find("panel/month/plate" + std::to_string(day));
        ASSERT_NE(plate, nullptr) << day;
        EXPECT_FALSE(quilltest::Overlap(quilltest::RectIn(*plate, sheet), collect)) << day;
    }

    // The chest popup is handed its prizes directly through SetData, and it opens on top of the
    // calendar, which is still there.
    DailyCalendarModel prizes;
    prizes.monthly = {{0, 0, 5000, ShopProductType::Coin}, {1, 0, 20, ShopProductType::Ticket}};
    auto* chest = TarnPopup::Create<DailyCalendarItemPopup>(PrefabPool::POPUP_DAILY_CALENDAR_ITEM,
                                                            *lobby->uiPopup);
    ASSERT_NE(chest, nullptr);
    chest->SetData(prizes);
    app->RunFor(0.3);
    Shoot("calendar_chest.png");
}

TEST_F(LobbyScreenTest, TheWheelSaysWhatItWonOnItsStand) {
    GameData::Instance().bonusTime.wheelBonusTime = lobbytest::In(-1);
    auto* wheel =
        TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *lobby->uiPopup);
    ASSERT_NE(wheel, nullptr);
    app->RunFor(0.3);
    // A free spin the server credits: once the board stops the popup says
    // what it won, on the stand's foot.
    http.answers[std::string(lobbytest::LobbyFixture::BASE) + "/User/collectWheelBonus"] =
        testing::FakeHttpClient::Answer(
            200, R"({"result":{"status":0},"user":{"userId":"42","level":12,"coin":2000},)"
                 R"("bonusTime":{"wheelBonusTime":"2999-01-01T00:00:00Z"}})");
    // The seed has to be set before the click so that the spin draws the same random numbers on
    // each run.
    Random::Seed(4);
    wheel->OnClickSpinNormal();
    // The request goes through the fake client, so it is pumped between frames to let the reply
    // arrive while the wheel is already turning.
    for (int i = 0; i < 10; ++i) {
        http.Pump();
        app->RunFrame();
    }
    app->RunFor(3.4);
    ASSERT_TRUE(wheel->txtWon->ActiveInHierarchy());
    // rfind with position 0 can only match at the start, so this is a prefix test that leaves the
    // prize itself open.
    EXPECT_EQ(parts::GetText(wheel->txtWon).rfind("You won ", 0), 0u);
    EXPECT_TRUE(quilltest::Inside(
        quilltest::RectIn(*wheel->txtWon, wheel->GetNode()),
        quilltest::RectIn(*wheel->GetNode().Find("popup/stand"), wheel->GetNode())));
    Shoot("wheel_won.png");
}

// A room the server sent no pieces of reads as an empty collection: its
// popup shows the room, the reward count and 16 silhouettes.
TEST_F(LobbyScreenTest, TheCollectionOfARoomWithoutPiecesDraws) {
    GameData& data = GameData::Instance();
    ASSERT_TRUE(api::ApplyRoundReport(api::ServerAnswer::Check(R"({"result":{"status":0},
        "collection":{"10010":[1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0]}})"),
                                      data)
                    .ok);
    // Room 10030 is at index 2, and the report applied above names only 10010.
    CollectionPopup* popup = CollectionPopup::Open(*lobby->uiPopup, 10030);
    ASSERT_NE(popup, nullptr);
    app->RunFor(0.7);
    EXPECT_EQ(popup->themeId, 10030);
    EXPECT_EQ(parts::GetText(popup->txtItemCount), "0/16");
    EXPECT_EQ(parts::GetText(popup->txtThemeName), Localization::Get("Theme_10030"));
    const SpritePool& sprites = SpritePool::Instance();
    for (int i = 0; i < 16; ++i) {
        // The silhouettes lie in one flat list, 16 for each room, so room 2 uses entries 32 to 47.
        EXPECT_EQ(popup->imgItems[i]->GetComponent<engine::Image>()->GetPicture(),
                  sprites.spCollectionShadows[2 * 16 + i].Get())
            << i;
    }
    Shoot("collection_empty.png");
    popup->ShowNextTheme();
    EXPECT_EQ(popup->themeId, 10040) << "the arrows walk on through rooms without pieces";
    // Two steps back from 10040 pass 10030 again and end at 10020, so paging backwards does not
    // stop at a room without pieces either.
    popup->ShowPastTheme();
    popup->ShowPastTheme();
    EXPECT_EQ(popup->themeId, 10020);
}

// The game's own buttons and flights, on the lobby as the game draws it.
class LobbyEffectsScreenTest : public LobbyScreenTest,
                               public ::testing::WithParamInterface<engine::Vec2> {
  protected:
    void SetUp() override {
        UseButtonPressEverywhere();  // as the game does before any screen is built
        LobbyScreenTest::SetUp();
    }
    // The hook is a static of Button and outlives the fixture, so it is cleared for the tests that
    // follow, after the lobby's own buttons are gone.
    void TearDown() override {
        LobbyScreenTest::TearDown();
        engine::Button::onCreated = nullptr;
    }
    // Runs inside the base SetUp, before the backend is created, so the test parameter becomes the
    // real screen size.
    void Shape(engine::AppOptions& o) override {
        o.width = static_cast<int>(GetParam().x);
        o.height = static_cast<int>(GetParam().y);
    }
    bool Landscape() const { return GetParam().x > GetParam().y; }
    // The mean brightness of a node's rectangle on the screen just drawn.
    double Brightness(const engine::Node& node) {
        // Reads the last drawn frame, so a caller must run frames after changing anything. The
        // result is the mean of the three channels added together, from 0 to 765, not an average
        // per channel.
        const engine::PixelImage image = app->GetBackend().GetRenderer().ReadPixels();
        const engine::Vec2 centre = app->WorldToScreen().Apply(node.WorldPosition());
        // Three tenths of the size to each side of the centre covers the middle 60 percent of the
        // node and keeps its edges and the background out of the mean.
        const engine::Vec2 corner =
            app->WorldToScreen().Apply(node.WorldPosition() + node.Size() * 0.3f);
        // The screen axis may run the other way, hence the absolute value; the minimum of 2 pixels
        // keeps a tiny node measurable.
        const int rx = std::max(2, static_cast<int>(std::abs(corner.x - centre.x)));
        const int ry = std::max(2, static_cast<int>(std::abs(corner.y - centre.y)));
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(centre.y) - ry; y <= static_cast<int>(centre.y) + ry; ++y)
            for (int x = static_cast<int>(centre.x) - rx; x <= static_cast<int>(centre.x) + rx;
                 ++x) {
                // Pixels off the screen are neither added nor counted. If none are left, the
                // result is 0 instead of a division by zero.
                if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
                const std::uint8_t* px = image.At(x, y);
                sum += px[0] + px[1] + px[2];
                ++n;
            }
        return n ? sum / n : 0;
    }
};

TEST_P(LobbyEffectsScreenTest, AHeldButtonDrawsDarkerThanItsRestingLook) {
    http.Pump();
    app->RunFor(0.5);
    engine::Node* button = lobby->btnVideoAds;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->ActiveInHierarchy());
    app->RunFrame();
    const double resting = Brightness(*button);
    const engine::Vec2 px = app->WorldToScreen().Apply(button->WorldPosition());
    app->Headless()->Inject(engine::InputEvent::PointerDown(px));
    app->RunFrame();
    app->RunFrame();
    const double held = Brightness(*button);
    if (Landscape()) Shoot("button_pressed.png");
    // With a resting value of 400, the held button must stay under 340, and after release it must
    // come back to between 392 and 408.
    EXPECT_LT(held, resting * 0.85) << "the pressed picture does not show";
    app->Headless()->Inject(engine::InputEvent::PointerUp(px));
    app->RunFrame();
    app->RunFrame();
    EXPECT_NEAR(Brightness(*button), resting, resting * 0.02) << "released, it looks as before";
}

TEST_P(LobbyEffectsScreenTest, CoinsWonOnTheWheelFlyIntoTheTopBarsCounter) {
    http.Pump();
    app->RunFor(0.5);
    auto* wheel =
        TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *lobby->uiPopup);
    ASSERT_NE(wheel, nullptr);
    app->RunFor(0.3);
    UserDisplay& bar = UserDisplay::Instance(app->GetWorld());
    // The text is taken before the coins are credited, so the check in mid-flight can show that
    // the bar still has the old figure although the data already holds 2500.
    const std::string before = parts::GetText(bar.txtCoin);
    GameData::Instance().user.coin += 1000;  // the wheel's prize, credited
    engine::Node* flight =
        FlyToTopBar(app->GetWorld(), wheel->rtBoard, ShopProductType::Coin, 1000);
    ASSERT_NE(flight, nullptr);
    app->RunFor(0.45);  // bursting out and on their way up
    auto* coins = flight->GetComponent<engine::ParticleEffect>();
    EXPECT_EQ(static_cast<int>(coins->Particles().size()), FlyingPictures(1000));
    EXPECT_EQ(parts::GetText(bar.txtCoin), before) << "the counter waits for the coins";
    Shoot(Landscape() ? "coins_flying.png" : "coins_flying_portrait.png");
    // The flight's node goes away once the coins land, so the later check asks a handle, which
    // then yields null, instead of touching the raw pointer.
    engine::NodeHandle alive = flight->Handle();
    app->RunFor(2.5);
    EXPECT_FALSE(alive.Get()) << "the coins never all arrived";
    // Landed, the figure reads as a refreshed one would.
    EXPECT_EQ(parts::GetText(bar.txtCoin),
              TarnMisc::ToNumberString(GameData::Instance().user.coin));
}

// The bonus popups on both screen shapes: the wheel's stand, the bonus
// pills and the calendar's COLLECT stay whole on the screen.
TEST_P(LobbyEffectsScreenTest, TheBonusPopupsDrawWholeOnEveryScreenShape) {
    http.Pump();
    app->RunFor(0.5);
    const std::string shape = Landscape() ? "" : "_portrait";
    const engine::Vec2 size = GetParam();
    // Maps two opposite corners of the node to screen pixels and sorts them, since the vertical
    // axis may flip on the way. Half a pixel of tolerance absorbs rounding.
    auto onScreen = [&](const engine::Node& n) {
        const engine::Vec2 a =
            app->WorldToScreen().Apply(n.LocalToWorld().Apply({n.LocalRect().x, n.LocalRect().y}));
        const engine::Vec2 b = app->WorldToScreen().Apply(
            n.LocalToWorld().Apply({n.LocalRect().MaxX(), n.LocalRect().MaxY()}));
        return std::min(a.x, b.x) >= -0.5f && std::min(a.y, b.y) >= -0.5f &&
               std::max(a.x, b.x) <= size.x + 0.5f && std::max(a.y, b.y) <= size.y + 0.5f;
    };
    GameData::Instance().bonusTime.wheelBonusTime = lobbytest::In(-1);
    auto* wheel =
        TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *lobby->uiPopup);
    ASSERT_NE(wheel, nullptr);
    app->RunFor(0.4);
    EXPECT_TRUE(onScreen(*wheel->GetNode().Find("popup/stand")));
    Shoot("wheel" + shape + ".png");
    wheel->Close();
    app->RunFrame();

    auto* bonus =
        TarnPopup::Create<DailyBonusPopup>(PrefabPool::POPUP_DAILY_BONUS, *lobby->uiPopup);
    ASSERT_NE(bonus, nullptr);
    app->RunFor(0.6);
    EXPECT_TRUE(onScreen(*bonus->btnCollect));
    Shoot("daily_bonus" + shape + ".png");
    bonus->Close();
    app->RunFrame();

    auto* calendar =
        TarnPopup::Create<DailyCalendarPopup>(PrefabPool::POPUP_DAILY_CALENDAR, *lobby->uiPopup);
    ASSERT_NE(calendar, nullptr);
    app->RunFor(0.6);
    EXPECT_TRUE(onScreen(*calendar->GetNode().Find("panel/btnCollect")));
    Shoot("calendar" + shape + ".png");
}

// A finger on the carousel: pressed on the room in view, moved `dx` screen
// pixels a frame for `frames` frames, held still for `held` frames, lifted.
void Fling(engine::App& app, LobbyScene& lobby, float dx, int frames, int held) {
    engine::Vec2 px = app.WorldToScreen().Apply(lobby.themesContainer->WorldPosition());
    app.Headless()->Inject(engine::InputEvent::PointerDown(px));
    app.RunFrame();
    // One move is sent before each frame, so the finger's speed is dx per frame. At 10 units for
    // 30 frames it travels 300 units.
    for (int i = 0; i < frames; ++i) {
        px.x += dx;
        app.Headless()->Inject(engine::InputEvent::PointerMove(px));
        app.RunFrame();
    }
    // Frames without a move let the speed die down before the finger lifts, which is how the held
    // case loses its fling.
    for (int i = 0; i < held; ++i) app.RunFrame();
    app.Headless()->Inject(engine::InputEvent::PointerUp(px));
    app.RunFrame();
}

// A slow swipe pages one room; a fling carries as far as its speed does,
// never past the ends, and settles with the room it reached centred.
TEST_P(LobbyEffectsScreenTest, AFlingCarriesAsFarAsItsSpeedAndStopsAtTheEnds) {
    http.Pump();
    app->RunFor(0.5);
    // Layout units per screen pixel here; the cases are in layout units.
    const float k = 640.0f / GetParam().y;
    // Each case is independent: the loop puts the carousel back on `from` before the finger goes
    // down.
    struct Case {
        int from;
        float unitsPerFrame;  // negative: towards the next room
        int frames, held;     // frames moving, then frames held still
        int to;
    };
    const Case cases[] = {
        {2, -10, 30, 0, 3},    // slow, 500 units/s at the end: one room
        {2, 10, 30, 0, 1},     // slow, back
        {5, -60, 2, 0, 6},     // a quick flick shorter than a swipe: one room
        {2, -70, 8, 0, 4},     // about 3400 units/s: two rooms
        {2, -120, 3, 0, 5},    // 4800 units/s: three rooms
        {2, -120, 3, 12, 3},   // the same, but stopped before lifting: the swipe alone
        {14, -120, 3, 0, 15},  // never past the last room
        {1, 120, 3, 0, 0},     // nor the first
    };
    for (const Case& c : cases) {
        lobby->SetThemeIndex(c.from, false);
        app->RunFrame();
        // The host's count only grows, so each case compares with the count before it. A fling
        // plays one flip however many rooms it passes, even from 2 to 5.
        const int flips = host->Count("effect PaperFlip");
        // Dividing by k turns layout units into pixels. On the 720x1560 screen 120 units become
        // 292.5 pixels, and on 1136x640 they stay 120.
        Fling(*app, *lobby, c.unitsPerFrame / k, c.frames, c.held);
        EXPECT_EQ(lobby->ThemeIndex(), c.to) << c.from << " " << c.unitsPerFrame << "x" << c.frames;
        EXPECT_EQ(host->Count("effect PaperFlip"), flips + 1);
        // Waits out the longest possible fling and a little more, since the positions below are
        // only exact once the carousel has settled.
        app->RunFor(LobbyScene::FLING_MAX_SECONDS + 0.1);
        const auto x = [&](int i) { return lobby->themes[i]->GetNode().Position().x; };
        EXPECT_NEAR(x(c.to), 0, 0.01) << c.from << " -> " << c.to;
        // Rooms stand 1000 units apart. A neighbour is only looked at if it exists: room 0 has
        // none on the left, and the last room none on the right.
        if (c.to > 0) EXPECT_NEAR(x(c.to - 1), -1000, 0.01);
        if (c.to < lobby->ThemeCount() - 1) EXPECT_NEAR(x(c.to + 1), 1000, 0.01);
    }
    EXPECT_EQ(host->Count("fade Scene_CardSelect"), 0);
}

// Left / A and Right / D page one room, not past the ends, and not while a
// popup is open; the arrow buttons are gone at the end they cannot pass.
TEST_P(LobbyEffectsScreenTest, TheKeysPageOneRoomAndTheArrowsHideAtTheEnds) {
    http.Pump();
    app->RunFor(0.5);
    // Press and release each get a frame of their own, so one call is one complete key stroke.
    auto key = [&](engine::Key k) {
        app->Headless()->Inject(engine::InputEvent::KeyDown(k));
        app->RunFrame();
        app->Headless()->Inject(engine::InputEvent::KeyUp(k));
        app->RunFrame();
    };
    struct Step {
        engine::Key key;
        int to;
        bool left, right;  // arrow buttons shown
    };
    const int last = lobby->ThemeCount() - 1;
    lobby->SetThemeIndex(1, false);
    // The steps build on each other from room 1: Left goes to 0, A cannot go further, Right and D
    // lead to 1 and 2, and A returns to 1. Changing one row shifts those after it.
    const Step steps[] = {
        {engine::Key::Left, 0, false, true}, {engine::Key::A, 0, false, true},
        {engine::Key::Right, 1, true, true}, {engine::Key::D, 2, true, true},
        {engine::Key::A, 1, true, true},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(lobby->ThemeIndex(), s.to) << static_cast<int>(s.key);
        EXPECT_EQ(lobby->rtButtonLeft->ActiveSelf(), s.left) << s.to;
        EXPECT_EQ(lobby->rtButtonRight->ActiveSelf(), s.right) << s.to;
    }
    lobby->SetThemeIndex(last - 1, false);
    key(engine::Key::D);
    EXPECT_EQ(lobby->ThemeIndex(), last);
    EXPECT_TRUE(lobby->rtButtonLeft->ActiveSelf());
    EXPECT_FALSE(lobby->rtButtonRight->ActiveSelf());
    key(engine::Key::Right);
    EXPECT_EQ(lobby->ThemeIndex(), last);
    // The hidden arrow's place takes no tap.
    Click(lobby->rtButtonRight->WorldPosition());
    EXPECT_EQ(lobby->ThemeIndex(), last);
    // A popup on top keeps the keys to itself.
    auto* wheel =
        TarnPopup::Create<DailyWheelPopup>(PrefabPool::POPUP_DAILY_WHEEL, *lobby->uiPopup);
    ASSERT_NE(wheel, nullptr);
    app->RunFor(0.4);
    ASSERT_GT(TarnPopup::GetPopupCount(), 0);
    // Left is the telling key here: at the last room Right would change nothing even without a
    // popup.
    key(engine::Key::Left);
    EXPECT_EQ(lobby->ThemeIndex(), last);
    wheel->Close();
    // The popup needs time to close before the lobby listens to keys again; the same key then
    // moves one room back.
    app->RunFor(0.5);
    key(engine::Key::Left);
    EXPECT_EQ(lobby->ThemeIndex(), last - 1);
    EXPECT_TRUE(lobby->rtButtonRight->ActiveSelf());
}

// The lobby at its first and its last room, each with the one arrow it has.
TEST_P(LobbyEffectsScreenTest, TheLobbyDrawsAtTheFirstAndTheLastRoom) {
    http.Pump();
    app->RunFor(0.5);
    const std::string shape = Landscape() ? "" : "_portrait";
    lobby->SetThemeIndex(0, false);
    app->RunFor(0.2);
    Shoot("lobby_first_room" + shape + ".png");
    // The count is taken from the lobby, so the picture stays at the last room if the fixture's
    // number of rooms changes.
    lobby->SetThemeIndex(lobby->ThemeCount() - 1, false);
    app->RunFor(0.2);
    Shoot("lobby_last_room" + shape + ".png");
}

// Each TEST_P above runs once for each size, first landscape and then portrait. The TEST_F cases
// belong to the base fixture and are not repeated. A new size needs only another value here, but
// Landscape() decides the picture names, so two sizes of the same orientation would share them.
INSTANTIATE_TEST_SUITE_P(Screens, LobbyEffectsScreenTest,
                         ::testing::Values(engine::Vec2{1136, 640}, engine::Vec2{720, 1560}));

}  // namespace
}  // namespace quill
