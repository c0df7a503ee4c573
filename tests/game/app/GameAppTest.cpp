// The program's own pieces: its command line, the development round's room
// data, the lost-report client and the bots' taps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/app/DevRound.h"
#include "game/app/FailingReports.h"
#include "game/app/GameOptions.h"
#include "game/net/GameData.h"
#include "game/round/RoundLayout.h"
#include "game/ui/Taps.h"
#include "tests/TestFolder.h"

namespace quill {
namespace {

// Parses a list of arguments as the program would get them. The program's name goes in front
// because argument 0 is not an option. The list is taken by value, so the caller's copy stays as
// it was and can be printed in a failure message. AddTo has to come first, since it ties the
// options to the fields of o that Parse fills in.
bool Parse(std::vector<const char*> args, GameOptions& o, std::string& error) {
    args.insert(args.begin(), "quillmoor");
    engine::CommandLine line;
    GameOptions::AddTo(line, o);
    return GameOptions::Parse(static_cast<int>(args.size()), args.data(), o, line, error);
}

TEST(GameOptionsTest, ReadsTheEnginesThePlatformsAndTheGamesOptions) {
    GameOptions o;
    std::string error;
    // This set also keeps the rules between options: the two extra autoplay options come with
    // --autoplay, and two auto-daub cards go with five cards.
    ASSERT_TRUE(
        Parse({"--headless", "--seed", "7", "--scene", "Scene_Game", "--room", "10020", "--cards",
               "5", "--auto-daub", "2", "--autoplay", "--autoplay-rounds", "3", "--dev-secrets",
               "/tmp/s.json", "--report-fail", "4", "--autoplay-hold-reward"},
              o, error))
        << error;
    EXPECT_TRUE(o.app.headless);
    EXPECT_EQ(o.app.seed, 7u);
    EXPECT_EQ(o.app.scene, "Scene_Game");
    EXPECT_EQ(o.room, 10020);
    EXPECT_EQ(o.cards, 5);
    EXPECT_EQ(o.autoDaub, 2);
    EXPECT_TRUE(o.autoplay);
    EXPECT_EQ(o.autoplayRounds, 3);
    EXPECT_EQ(o.platform.secretsPath, "/tmp/s.json");
    EXPECT_EQ(o.reportFail, 4);
    EXPECT_TRUE(o.holdAtReward);
}

TEST(GameOptionsTest, RefusesValuesTheRoundCannotHave) {
    // Several of these are wrong only in combination. One auto-daub card is refused with two
    // cards, and four with three cards. The further autoplay options are refused without
    // --autoplay, and with it an empty mini shop name is still refused. The rest are a card count
    // out of range, a word in place of a number, and an option without its value.
    for (std::vector<const char*> bad : {std::vector<const char*>{"--cards", "0"},
                                         {"--cards", "7"},
                                         {"--cards", "four"},
                                         {"--cards", "2", "--auto-daub", "1"},
                                         {"--cards", "3", "--auto-daub", "4"},
                                         {"--autoplay-rounds", "2"},
                                         {"--autoplay-hold-reward"},
                                         {"--autoplay-mini-shop", "quill.power.bomb"},
                                         {"--autoplay", "--autoplay-mini-shop", ""},
                                         {"--room"}}) {
        // Fresh options for each case, so that nothing set by one refused line can affect the
        // next.
        GameOptions o;
        std::string error;
        EXPECT_FALSE(Parse(bad, o, error)) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

TEST(DevRoundTest, TakesTheRoomFromTheShippedContent) {
    std::string error;
    ASSERT_TRUE(SetUpDevRound(QUILL_BUILD_DIR "/assets",
                              {.roomId = 10020, .cards = 6, .autoDaub = 2}, error))
        << error;
    GameData& data = GameData::Instance();
    ASSERT_TRUE(data.currentTheme);
    EXPECT_EQ(data.currentTheme->id, 10020);
    EXPECT_FALSE(data.currentTheme->winPatterns.empty())
        << "a room without patterns can never be won";
    EXPECT_GE(data.normalThemes.size(), 2u);
    EXPECT_FALSE(data.tournamentThemes.empty());
    // The index counts from zero, so room 10020 is second in the list.
    EXPECT_EQ(data.CurrentThemeIndex(), 1)
        << "the round's background follows the room's place in the list";
    EXPECT_EQ(data.cardCount, 6);
    EXPECT_EQ(data.autoDaubCount, 2);
    EXPECT_GT(data.user.itemSingleDaub + data.user.itemBomb, 0)
        << "the stand-in account owns power items";
    EXPECT_EQ(data.user.level, 1);
    // GameData is one shared instance, so it is dropped here to keep this round's room and cards
    // out of the next test.
    GameData::Destroy();
}

TEST(DevRoundTest, RefusesRoomsAndCardCountsTheContentDoesNotHave) {
    std::string error;
    EXPECT_FALSE(SetUpDevRound(QUILL_BUILD_DIR "/assets", {.roomId = 12345, .cards = 1}, error));
    // The message has to name the room that was asked for.
    EXPECT_NE(error.find("12345"), std::string::npos) << error;
    // The first room takes at most four cards.
    EXPECT_FALSE(SetUpDevRound(QUILL_BUILD_DIR "/assets", {.roomId = 10010, .cards = 6}, error));
    EXPECT_NE(error.find("1 to 4"), std::string::npos) << error;
    // A content folder that does not exist must be reported as a failure as well.
    EXPECT_FALSE(SetUpDevRound("/nonexistent", {}, error));
    GameData::Destroy();
}

// Stands in for the network. It notes each posted address and keeps the callback without calling
// it, so any callback that does fire in the test comes from the wrapper around it.
class RecordingHttp : public engine::HttpClient {
  public:
    std::vector<std::string> posted;
    std::vector<engine::HttpCallback> callbacks;
    engine::HttpRequestId PostForm(const std::string& url, const engine::HttpFormFields&,
                                   const engine::HttpHeaders&, double,
                                   engine::HttpCallback done) override {
        posted.push_back(url);
        callbacks.push_back(std::move(done));
        // The size is taken after the push, so ids start at 1.
        return posted.size();
    }
    engine::HttpRequestId Get(const std::string&, const engine::HttpHeaders&, double,
                              engine::HttpCallback) override {
        return 0;
    }
    void Cancel(engine::HttpRequestId) override {}
    void Pump() override {}
    std::size_t Pending() const override { return 0; }
    bool InternetReachable() const override { return true; }
};

TEST(FailingReportsTest, LosesOnlyTheFirstRoundReports) {
    auto inner = std::make_unique<RecordingHttp>();
    // The wrapper takes ownership on the next line. This plain pointer stays good for as long as
    // http lives.
    RecordingHttp* seen = inner.get();
    FailingReports http(std::move(inner), 2);
    int failed = 0;
    auto count = [&failed](const engine::HttpResponse& r) {
        // A lost report looks like a dropped connection: the response is not completed and has an
        // error text.
        if (!r.completed && !r.error.empty()) ++failed;
    };
    // With two losses allowed, the login passes straight through, the next two round reports are
    // held back to fail, and the last report passes. The inner client therefore sees two posts out
    // of four.
    http.PostForm("http://127.0.0.1:1/User/login", {}, {}, 15, count);
    http.PostForm("http://127.0.0.1:1/Game/finishGame", {}, {}, 15, count);
    const engine::HttpRequestId cancelled =
        http.PostForm("http://127.0.0.1:1/Game/finishGame", {}, {}, 15, count);
    http.PostForm("http://127.0.0.1:1/Game/finishGame", {}, {}, 15, count);
    EXPECT_EQ(failed, 0) << "callbacks fire from Pump only";
    // The inner client always says 0, so these two are the reports held by the wrapper.
    EXPECT_EQ(http.Pending(), 2u);
    // A cancelled report must not call back, so one failure arrives and not two. It has still used
    // up its share of the losses, which is why none are left below.
    http.Cancel(cancelled);
    http.Pump();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(http.Pending(), 0u);
    EXPECT_EQ(http.FailuresLeft(), 0);
    ASSERT_EQ(seen->posted.size(), 2u) << "the third report goes through, and the login";
    EXPECT_EQ(seen->posted[1], "http://127.0.0.1:1/Game/finishGame");
    // Tournament results count as round reports too, while the start of a game does not.
    EXPECT_TRUE(FailingReports::IsRoundReport("https://x/Tournament/finishTournament"));
    EXPECT_FALSE(FailingReports::IsRoundReport("https://x/Game/startGame"));
}

// Runs a headless app with one button in an otherwise empty scene and counts its clicks. The tests
// move, cover or hide that button and see whether a tap gets through. The node pointers belong to
// the scene, so they are good only while it is loaded.
class TapsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = quilltest::TestFolder("quill-app-test").string();
        app = std::make_unique<engine::App>(
            o, std::make_unique<engine::HeadlessBackend>(o.width, o.height, false),
            QUILL_BUILD_DIR "/assets");
        ASSERT_TRUE(app->Ok()) << app->Error();
        // The scene builds nothing itself, so nothing but what a test adds can cover the button.
        app->Scenes().Register("Scene_Test", [](engine::Node&) {});
        app->Scenes().LoadScene("Scene_Test");
        app->RunFrame();
        root = app->Scenes().CurrentRoot();
        button = root->CreateChild("btnPlay");
        button->SetSize({100, 60});
        button->SetPosition({200, -100});
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>()->AddListener([this] { ++clicks; });
    }
    void TearDown() override {
        // The folder name is copied first because the app cannot be asked once it is gone. The app
        // goes before its folder, since it keeps its log file open there.
        const std::string folder = app->DataFolder();
        app.reset();
        GameData::Destroy();
        // With an error code, remove_all reports a failed deletion through it, so a leftover
        // folder does not fail the test.
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    std::unique_ptr<engine::App> app;
    engine::Node* root = nullptr;
    engine::Node* button = nullptr;
    int clicks = 0;
};

TEST_F(TapsTest, ATapPressesTheButtonThroughTheInputQueue) {
    ASSERT_TRUE(taps::Reachable(*app, *button));
    // A true result means the press was queued. The listener has not run yet and is called during
    // the next frame.
    ASSERT_TRUE(taps::Tap(*app, *button));
    EXPECT_EQ(clicks, 0) << "the press lands on the next frame";
    app->RunFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(taps::FindActive(*root, "btnPlay"), button);
}

TEST_F(TapsTest, ACoveredOrHiddenButtonIsNotTapped) {
    // Created after the button and larger on all sides: 300 by 300 around the same position,
    // against 100 by 60.
    engine::Node* cover = root->CreateChild("glow");
    cover->SetSize({300, 300});
    cover->SetPosition({200, -100});
    auto* picture = cover->AddComponent<engine::Image>();
    EXPECT_FALSE(taps::Reachable(*app, *button)) << "a picture over it takes the press";
    EXPECT_FALSE(taps::Tap(*app, *button));
    // Running a frame shows that the refused tap left nothing in the queue.
    app->RunFrame();
    EXPECT_EQ(clicks, 0);

    picture->raycastTarget = false;
    EXPECT_TRUE(taps::Reachable(*app, *button))
        << "a picture that lets presses through does not cover it";

    button->SetPosition({700, 0});
    EXPECT_FALSE(taps::Reachable(*app, *button)) << "off the screen";
    // Back in view, so that being inactive is the only thing left that can make the button
    // unreachable.
    button->SetPosition({200, -100});
    button->SetActive(false);
    EXPECT_FALSE(taps::Reachable(*app, *button));
    // The node still exists, but the search passes over inactive ones, so a bot does not find a
    // button it could not press.
    EXPECT_EQ(taps::FindActive(*root, "btnPlay"), nullptr);
}

TEST_F(TapsTest, ThePowerButtonOfTheRoundTakesPresses) {
    std::string error;
    // The round's data, the templates and the scene's registration are all in place before the
    // scene is loaded by name.
    ASSERT_TRUE(SetUpDevRound(QUILL_BUILD_DIR "/assets", {.roomId = 10010, .cards = 1}, error))
        << error;
    RegisterRoundTemplates(app->GetWorld().GetTemplates());
    RegisterGameScene(app->Scenes());
    ASSERT_TRUE(app->Scenes().LoadScene("Scene_Game"));
    app->RunFor(15);  // past the countdown popup
    // The search starts from the new scene's root. The fixture's root belongs to the test scene
    // that this one replaced.
    engine::Node* power = taps::FindActive(*app->Scenes().CurrentRoot(), "btnPower");
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(taps::Reachable(*app, *power))
        << "the meter's pictures over the button swallow the press";
}

}  // namespace
}  // namespace quill
