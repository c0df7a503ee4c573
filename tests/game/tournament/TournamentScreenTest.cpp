// The tournament lobby and card scene as the game builds them, fed with
// server answers through the request channel: the boxes and buttons drawn
// from the answer, the end of the tournament on screen, the ticket check and
// a choice made after the end. With QUILL_SCREENSHOT_DIR set, the pictures
// are written there as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "common/records/Define.h"
#include "common/records/PrefKeys.h"
#include "common/util/TarnMisc.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/input/InputEvent.h"
#include "engine/log/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollView.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/shell/login/LoginTemplates.h"
#include "game/shell/login/NickNamePopup.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/tournament/RankPopup.h"
#include "game/tournament/TournamentCardScene.h"
#include "game/tournament/TournamentLayout.h"
#include "game/tournament/TournamentPopups.h"
#include "game/tournament/TournamentScene.h"
#include "game/ui/PopupParts.h"
#include "tests/game/net/FakeHttpClient.h"

namespace quill {
namespace {

// Each test runs a real engine::App on the headless backend and steps it with RunFor, so scenes,
// popups and animations advance only as far as the test lets them. Server answers are stored in
// http by full URL, BASE plus path, and http.Pump() delivers them; the usual order is store the
// answer, trigger the request, run briefly, pump, run again, then read the nodes. GameData,
// TarnWWW, the server URL, the device clock offset and the static hooks of TournamentScene outlive
// a test, so whatever one changes has to be put back. Node and component pointers belong to the
// current scene and must be fetched again after a load.
constexpr const char* BASE = "https://tournament.test";

// Gives a server time relative to now, so the answers don't go stale. The text is fixed at the
// call: a countdown read later has already lost the seconds in between.
std::string At(std::chrono::seconds fromNow) {
    return FormatDateTime(UtcNow() + fromNow);
}

// The members are destroyed in reverse order, so prefs and http, declared before app, are still
// there while the app goes down.
class TournamentScreenTest : public ::testing::Test {
  protected:
    // Starts each test from the same player and theme. A failed ASSERT in here skips the test
    // body, but TearDown still runs.
    void SetUp() override {
        engine::Log::SetStderr(false);
        SetDeviceClockOffset(TimeSpan(0));
        // The instance may carry data from the previous test. It is dropped first, and the store
        // is in place before Instance() is asked for the new one.
        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        GameData& data = GameData::Instance();
        data.user.userId = "42";
        data.user.name = "Maple";
        data.user.level = 12;
        data.user.ticket = 7;
        data.user.coin = 1500;
        // The one theme: cards cost 2 tickets each and up to 4 can be taken, so the prices are 2,
        // 4, 6 and 8. With the 7 tickets above, three cards can be paid and four can't.
        ThemeModel room;
        room.id = 20010;
        room.cardPrice = 2;
        room.cardCountMax = 4;
        data.tournamentThemes.push_back(room);

        engine::AppOptions o;
        o.headless = true;
        // The process id keeps test processes that run side by side out of each other's directory.
        // TearDown builds the same path again to remove it, so the two expressions must stay
        // alike.
        o.dataDir = (std::filesystem::temp_directory_path() /
                     ("quill-tournament-test-" + std::to_string(::getpid())))
                        .string();
        auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, true);
        app = std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
        ASSERT_TRUE(app->Ok()) << app->Error();
        // Has to be set before the first scene loads, since the lobby sends a request as it opens.
        TarnWWW::Instance().SetHttpClient(&http);
        // Kept so that TearDown can put it back; the URL is shared by the whole process.
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl(BASE);
        RegisterTournamentScenes(app->Scenes());
        RegisterTournamentTemplates(app->GetWorld().GetTemplates());
        // The lobby can open NickNamePopup, which belongs to the login side, so those templates
        // are registered as well.
        RegisterLoginTemplates(app->GetWorld().GetTemplates());
    }
    // Undoes what SetUp and the tests changed outside the fixture. The app goes before its data
    // directory is removed, and the pointers to http and prefs are taken back because both die
    // with the fixture.
    void TearDown() override {
        TarnWWW::Instance().SetHttpClient(nullptr);
        Define::SetServerUrl(serverUrl);
        // A test may have moved the clock by hours; left like that, the end times of the next one
        // would be off.
        SetDeviceClockOffset(TimeSpan(0));
        app.reset();
        std::filesystem::remove_all((std::filesystem::temp_directory_path() /
                                     ("quill-tournament-test-" + std::to_string(::getpid()))));
        GameData::SetPreferenceStore(nullptr);
    }

    // Stores a 200 answer for a path and replaces the one stored before, which is how a test
    // changes the server's mind midway. HTTP errors need another status and are written to
    // http.answers directly.
    void Answer(const std::string& path, const std::string& body) {
        http.answers[std::string(BASE) + path] = testing::FakeHttpClient::Answer(200, body);
    }
    // A running tournament with two rounds played, ending in 26 h 3 min.
    void RunningTournament() {
        // The figures agree with each other: 3010 + 1250 gives the best score of 4260, and the
        // player's rank 3 matches the third top ranker. The end time is spliced in between two raw
        // strings, so the quotes around it belong to the neighbouring pieces.
        Answer("/Tournament/getTournamentData",
               R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":3,"endTime":")" +
                   At(std::chrono::hours(26) + std::chrono::minutes(3)) +
                   R"(","record":[{"score":1250,"card":2},{"score":3010,"card":4}],)"
                   R"("bestRecord":[{"score":3010,"card":4},{"score":1250,"card":2}],)"
                   R"("bestScore":4260,"rank":3,"topRank":[)"
                   R"({"name":"Juniper","bestScore":12840,"avatar":2,"rank":1},)"
                   R"({"name":"Tamsin","bestScore":9315,"avatar":5,"rank":2},)"
                   R"({"name":"Maple","bestScore":4260,"avatar":0,"rank":3}]}})");
    }
    // Loads the lobby and brings it to rest: the first run lets the scene start and send its
    // request, Pump delivers the answer, and the longer run covers the curtains and a popup
    // opening. The checks are EXPECT because ASSERT can't be used in a function that returns a
    // value; the result may be null, so callers test it. Loading again replaces the scene, and the
    // pointer from an earlier call must not be used after that.
    TournamentScene* OpenLobby() {
        EXPECT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT));
        app->RunFor(0.2);
        http.Pump();
        app->RunFor(1.6);
        auto* root = app->Scenes().CurrentRoot();
        return root ? root->GetComponent<TournamentScene>() : nullptr;
    }
    // Saves the current picture and checks that something was drawn. The ASSERT leaves only this
    // helper, so the calling test goes on after a failed save.
    void Shoot(const std::string& name) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("quill-tournament-" + std::to_string(::getpid()) + name))
                                     .string();
        ASSERT_TRUE(app->SaveScreenshot(path));
        const engine::PixelImage image = app->GetBackend().GetRenderer().ReadPixels();
        // Samples every 16th pixel in both directions, so a row 320 wide gives 20 samples. A blank
        // or barely drawn screen has few colours; more than 50 different ones are asked for.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < image.height; y += 16)
            for (int x = 0; x < image.width; x += 16) {
                const std::uint8_t* px = image.At(x, y);
                // Packs the first three channels into one number, so 255, 128, 0 becomes 0xFF8000.
                // The fourth is left out, and pixels that differ only there count as one colour.
                colours.insert(px[0] << 16 | px[1] << 8 | px[2]);
            }
        EXPECT_GT(colours.size(), 50u) << name;
        // The directory must exist already: copy_file doesn't create it and throws. A picture of
        // the same name from an earlier run is replaced.
        if (const char* dir = std::getenv("QUILL_SCREENSHOT_DIR"))
            std::filesystem::copy_file(path, std::filesystem::path(dir) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(path);
    }
    // A null node counts as not shown, so optional nodes can be passed without a check of their
    // own.
    static bool Shown(const engine::Node* n) { return n && n->ActiveSelf(); }

    engine::MemoryPreferenceStore prefs;
    testing::FakeHttpClient http;
    std::unique_ptr<engine::App> app;
    std::string serverUrl;
};

// Takes one lobby from running to ended. The second half delivers no new answer, so the change has
// to come from the lobby's own clock.
TEST_F(TournamentScreenTest, TheLobbyDrawsTheAnswerAndTurnsToCalculatingAtTheEnd) {
    RunningTournament();
    TournamentScene* scene = OpenLobby();
    ASSERT_NE(scene, nullptr);
    // The best score counts up over a second.
    for (int i = 0; i < 40 && parts::GetText(scene->txtMyScore) != Define::numFormat(4260); ++i)
        app->RunFor(0.1);
    EXPECT_EQ(parts::GetText(scene->txtMyRank), "3rd");
    EXPECT_EQ(parts::GetText(scene->txtMyScore), Define::numFormat(4260));
    // Four rounds less the two in the answer's record.
    EXPECT_EQ(parts::GetText(scene->txtRoundLeft), "2 rounds left");
    // The end was set 26 h 3 min ahead and a little time has passed, so 26:02 and some seconds
    // remain. Less one whole day, that reads 02:02.
    EXPECT_EQ(parts::GetText(scene->txtTime).substr(0, 5), "02:02") << "whole days are dropped";
    EXPECT_TRUE(Shown(scene->btnPlay));
    EXPECT_FALSE(Shown(scene->btnBuyRound));
    EXPECT_FALSE(Shown(scene->calculating));
    // The slots follow the number of records: 0 and 1 hold results, 2 is the next to play and 3
    // waits behind it.
    ASSERT_EQ(scene->myRounds.size(), 4u);
    EXPECT_TRUE(Shown(scene->myRounds[0]->objResult));
    EXPECT_EQ(parts::GetText(scene->myRounds[1]->txtScore), "3010");
    EXPECT_EQ(parts::GetText(scene->myRounds[1]->txtCardCount), "4");
    EXPECT_TRUE(Shown(scene->myRounds[2]->objRoundPlay));
    EXPECT_TRUE(Shown(scene->myRounds[3]->objLocked));
    EXPECT_EQ(parts::GetText(scene->topRankers[0]->txtName), "Juniper");
    // Rankers' scores are grouped by thousands, while the scores in the player's own round slots
    // above are plain digits.
    EXPECT_EQ(parts::GetText(scene->topRankers[1]->txtScore), "9,315");
    Shoot("tournament_lobby.png");
    scene->ShowPrize();
    app->RunFor(0.8);
    ASSERT_EQ(TarnPopup::listPopup.size(), 1u);
    Shoot("tournament_prize.png");
    // Closing takes an animation, so the list is checked only after a short run.
    TarnPopup::BackButtonPressed();
    app->RunFor(0.3);
    EXPECT_TRUE(TarnPopup::listPopup.empty()) << "the back key closes the prizes";

    // The end passes on this screen: no play, no ranking button, the sign.
    SetDeviceClockOffset(std::chrono::hours(27));
    // Just over a second, so that a countdown that ticks once a second gets to see the moved
    // clock.
    app->RunFor(1.2);
    EXPECT_TRUE(scene->isRestTime);
    EXPECT_TRUE(Shown(scene->calculating));
    EXPECT_FALSE(Shown(scene->btnPlay));
    EXPECT_FALSE(Shown(scene->btnLeaderBoard));
    // The slot that was open to play a moment ago locks, though its round was never used.
    EXPECT_TRUE(Shown(scene->myRounds[2]->objLocked));
    EXPECT_EQ(parts::GetText(scene->txtTime), "00:00:00");
    Shoot("tournament_calculating.png");
}

// Nothing is pumped here, so the curtains have to open without waiting for the server's answer.
TEST_F(TournamentScreenTest, TheCurtainsOpenOnEntryAndCloseOnTheWayOut) {
    RunningTournament();
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT));
    app->RunFor(0.05);
    auto* scene = app->Scenes().CurrentRoot()->GetComponent<TournamentScene>();
    ASSERT_NE(scene, nullptr);
    // So early after the load the curtains must still be on their way, which tells an animated
    // opening from one that jumps. Left and right mirror each other around x = 0.
    EXPECT_LT(scene->curtainRight->Position().x, 400);
    EXPECT_GT(scene->curtainLeft->Position().x, -400);
    app->RunFor(0.8);
    EXPECT_FLOAT_EQ(scene->curtainLeft->Position().x, -TournamentScene::CURTAIN_OPEN_X);
    EXPECT_FLOAT_EQ(scene->curtainRight->Position().x, TournamentScene::CURTAIN_OPEN_X);
    // The scene pointer is read again after this, so the curtains must have shut within 0.8 s
    // while the old scene is still alive.
    scene->GoLobby();
    app->RunFor(0.8);
    EXPECT_FLOAT_EQ(scene->curtainLeft->Position().x, -TournamentScene::CURTAIN_SHUT_X);
    EXPECT_FLOAT_EQ(scene->curtainRight->Position().x, TournamentScene::CURTAIN_SHUT_X);
}

// The two static hooks stand between the lobby and the store. The test plays the store: it notes
// the product asked for, holds on to the callback and finishes the purchase when it chooses.
TEST_F(TournamentScreenTest, FourPlayedRoundsOfferTheExtraRoundThroughTheStoreHook) {
    Answer("/Tournament/getTournamentData",
           R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":3,"endTime":")" +
               At(std::chrono::hours(3)) +
               R"(","record":[{"score":1,"card":1},{"score":2,"card":1},{"score":3,"card":1},)"
               R"({"score":4,"card":1}],"bestScore":10,"rank":12,"topRank":[]}})");
    std::vector<std::string> bought;
    // Receives the callback the lobby passes in, so that the purchase stays pending between the
    // click and the receipt.
    TournamentScene::PurchaseDone finish;
    TournamentScene::buyExtraRound = [&](const std::string& product,
                                         TournamentScene::PurchaseDone done) {
        bought.push_back(product);
        finish = std::move(done);
    };
    TournamentScene::extraRoundPrice = [](const std::string& product) {
        return product == Define::IAP_Tournament ? std::string("US$1.99") : std::string();
    };
    TournamentScene* scene = OpenLobby();
    // The price is needed only while the lobby opens; the label keeps its text afterwards, as the
    // check below shows.
    TournamentScene::extraRoundPrice = nullptr;
    ASSERT_NE(scene, nullptr);
    // Four records use up the four rounds, so the buy button takes the place of the play button.
    EXPECT_FALSE(Shown(scene->btnPlay));
    EXPECT_TRUE(Shown(scene->btnBuyRound));
    EXPECT_EQ(parts::GetText(scene->txtRoundPrice), "US$1.99");
    // Not 12nd: the teens take "th" whatever their last digit.
    EXPECT_EQ(parts::GetText(scene->txtMyRank), "12th");
    // An empty topRank leaves even the first plate hidden.
    EXPECT_FALSE(Shown(&scene->topRankers[0]->GetNode()));

    scene->OnClickBuyRound();
    ASSERT_EQ(bought, std::vector<std::string>{Define::IAP_Tournament});
    // Counted before the callback runs, so the next check proves that the finished purchase sends
    // exactly one request, and not the click.
    const std::size_t before = http.sent.size();
    OrderedJson receipt = {{"orderId", "GPA.1"}};
    finish(true, receipt);
    ASSERT_EQ(http.sent.size(), before + 1);
    EXPECT_EQ(http.sent.back().url, std::string(BASE) + "/Shop/processPurchase");
    // The hook captures bought and finish by reference and must not outlive them.
    TournamentScene::buyExtraRound = nullptr;
}

// Puts the tournament straight into GameData instead of going through the lobby, since the card
// scene reads it from there.
TEST_F(TournamentScreenTest, TheCardSceneChecksTicketsAndReturnsOnceTheTournamentEnded) {
    GameData& data = GameData::Instance();
    TournamentModel t;
    t.tournamentId = 3;
    t.endTime = UtcNow() + std::chrono::hours(1);
    data.tournamentData = t;
    data.currentTheme = data.tournamentThemes.front();
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT_CARD));
    app->RunFor(0.3);
    auto* scene = app->Scenes().CurrentRoot()->GetComponent<TournamentCardScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(data.autoDaubCount, 0);
    ASSERT_EQ(scene->txtPrices.size(), 4u);
    EXPECT_EQ(parts::GetText(scene->txtPrices[3]), "8");
    Shoot("tournament_card.png");

    // A refused choice leaves the scene usable: the same scene accepts the cheaper choice right
    // after.
    scene->OnCardSelect(4);  // 8 tickets, 7 held
    EXPECT_FALSE(scene->IsStartRequested());
    scene->OnCardSelect(3);  // 6 tickets
    EXPECT_TRUE(scene->IsStartRequested());
    ASSERT_FALSE(http.sent.empty());
    // The request is in the list without a run or a pump, so it goes out within OnCardSelect
    // itself. Its answer isn't delivered, which keeps the scene from moving on.
    EXPECT_EQ(http.sent.back().url, std::string(BASE) + "/Tournament/startTournament");

    // A fresh card scene after the end leads back to the tournament lobby.
    data.tournamentData->endTime = UtcNow();
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT_CARD));
    app->RunFor(0.3);
    // The load replaced the scene, so the old pointer is no longer valid and the component is
    // looked up again.
    scene = app->Scenes().CurrentRoot()->GetComponent<TournamentCardScene>();
    ASSERT_NE(scene, nullptr);
    // Taken just before the choice. One more request in the end means the lobby asked for its data
    // and no startTournament went out.
    const std::size_t sent = http.sent.size();
    scene->OnCardSelect(1);
    app->RunFor(1.5);
    EXPECT_EQ(app->Scenes().CurrentName(), Define::SCENE_TOURNAMENT);
    EXPECT_EQ(http.sent.size(), sent + 1) << "only the lobby's data request";
}

// Two visits to the lobby: the first comes from a played round and shows its summary, the second
// finds a reward waiting and takes it through a failed try, a double press and the closing.
TEST_F(TournamentScreenTest, AfterARoundTheSummaryShowsOnceAndAWaitingRewardIsCollectedOnce) {
    GameData& data = GameData::Instance();
    data.isTournamentPlayed = true;
    // The last figure is the sum of the three before it: 360 + 460 + 2000 = 2820.
    data.tournamentSummary = TournamentSummaryModel{3, 360, 460, 2000, 2820};
    RunningTournament();
    TournamentScene* scene = OpenLobby();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(TarnPopup::listPopup.size(), 1u);
    auto* summary = dynamic_cast<TournamentSummaryPopup*>(TarnPopup::listPopup.back());
    ASSERT_NE(summary, nullptr);
    // The scores count up, so the final figures are read only after the count has had time to
    // finish.
    app->RunFor(1.5);
    EXPECT_EQ(parts::GetText(summary->txtTotalScore), TarnMisc::ToNumberString(2820));
    EXPECT_EQ(parts::GetText(summary->txtBingoScore), TarnMisc::ToNumberString(2000));
    // The flag is cleared by showing the summary; if it stayed set, the next visit would open the
    // popup again.
    EXPECT_FALSE(data.isTournamentPlayed) << "shown once";
    Shoot("tournament_summary.png");
    summary->OnClickClose();
    app->RunFor(0.6);
    EXPECT_TRUE(TarnPopup::listPopup.empty());

    // The next visit brings a reward: the popup stays through a failed
    // collection and cannot be sent away with the back key.
    Answer(
        "/Tournament/getTournamentData",
        R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":4,"endTime":")" +
            At(std::chrono::hours(70)) +
            R"(","record":[],"bestScore":0,"rank":0,"topRank":[]},)"
            R"("tournamentUserReward":{"id":17,"rank":1,"ticket":500,"coin":200000,"chest":1}})");
    scene = OpenLobby();
    ASSERT_EQ(TarnPopup::listPopup.size(), 1u);
    auto* reward = dynamic_cast<TournamentRewardPopup*>(TarnPopup::listPopup.back());
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(parts::GetText(reward->txtRank), "1");
    EXPECT_TRUE(Shown(reward->objChest));
    Shoot("tournament_reward.png");
    TarnPopup::BackButtonPressed();
    app->RunFor(0.3);
    EXPECT_EQ(TarnPopup::listPopup.size(), 1u);

    const std::string collect = std::string(BASE) + "/Tournament/collectTournamentReward";
    // The HTTP status is 200 and only the status inside result says that it failed, so the popup
    // has to read the body to know.
    http.answers[collect] =
        testing::FakeHttpClient::Answer(200, R"({"result":{"status":409,"message":"busy"}})");
    reward->OnClickCollect();
    http.Pump();
    app->RunFor(0.2);
    // Both the popup and the stored reward are left as they were, so the player can press again.
    EXPECT_FALSE(reward->IsCollected());
    EXPECT_TRUE(data.tournamentUserReward.has_value());

    // The new balance is the old one plus the reward: 1500 + 200000 coins and 7 + 500 tickets.
    Answer(
        "/Tournament/collectTournamentReward",
        R"({"result":{"status":0,"message":""},"user":{"userId":"42","coin":201500,"ticket":507},)"
        R"("chestItem":{"itemBomb":5,"itemInstantBingo":3,"itemDoubleDaub":5}})");
    reward->OnClickCollect();
    reward->OnClickCollect();  // a second press while the first is on its way
    http.Pump();
    app->RunFor(0.2);
    EXPECT_TRUE(reward->IsCollected());
    EXPECT_FALSE(data.tournamentUserReward.has_value());
    EXPECT_EQ(data.user.coin, 201500);
    // Counts over the whole test. Three presses make two requests, because the one made while
    // another is pending is dropped.
    int posts = 0;
    for (const auto& sent : http.sent) posts += sent.url == collect;
    EXPECT_EQ(posts, 2) << "one failed, one paid";
    app->RunFor(1.3);  // the chest's items afloat
    Shoot("tournament_reward_chest.png");
    // Polls for up to 4 seconds, since the time to close depends on the chest's animation.
    for (int i = 0; i < 40 && !TarnPopup::listPopup.empty(); ++i) app->RunFor(0.1);
    EXPECT_TRUE(TarnPopup::listPopup.empty()) << "closes after the collection";
}

// Builds a getWorldRank answer. begin is a zero-based offset and ranks start at 1, so max 120,
// begin 100 and count 20 give ranks 101 to 120. A count of 0 gives an empty array, not null,
// because rankUsers is created as an array up front.
std::string RankPage(int max, int begin, int count, int step = 1) {
    nlohmann::json page = {{"rankMax", max}, {"rankUsers", nlohmann::json::array()}};
    for (int i = 0; i < count; ++i) {
        const int rank = begin + i + 1;
        // The score falls by 37 with each rank, from 99963 at rank 1, so the rows are in order and
        // no two are alike. In bestRecord the extra pair of braces makes an array holding one
        // object; without it the pairs would become the object itself.
        page["rankUsers"].push_back({{"facebookId", ""},
                                     {"level", 10 + rank % 30},
                                     {"rank", rank},
                                     {"bestScore", (100000 - rank * 37) * step},
                                     {"avatar", rank % 8},
                                     {"name", "Player " + std::to_string(rank)},
                                     {"bestRecord", {{{"score", 4000}, {"card", 2}}}}});
    }
    return nlohmann::json{{"result", {{"status", 0}, {"message", ""}}}, {"leaderboard", page}}
        .dump();
}

// Checks the world ranking by what was asked for as well as by what arrived, then the friends'
// tab, whose order the popup works out itself.
TEST_F(TournamentScreenTest, TheRankingPagesToTheBottomWithoutRepeatsAndReordersFriends) {
    GameData& data = GameData::Instance();
    TournamentModel t;
    t.tournamentId = 5;
    t.endTime = UtcNow() + std::chrono::hours(2);
    t.rank = 61;
    t.bestScore = 74000;
    // These two rounds give the player's own row: 40000 + 34000 makes 74,000 points and 4 + 3
    // makes 7 cards.
    t.bestRecord = {{40000, 4}, {34000, 3}};
    data.tournamentData = t;
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT));
    app->RunFor(0.2);
    auto* rank = TarnPopup::Create<RankPopup>(TournamentScene::POPUP_TOURNAMENT_RANK,
                                              *app->Scenes().CurrentRoot()->Find("uiPopup"));
    ASSERT_NE(rank, nullptr);
    const std::string world = std::string(BASE) + "/Tournament/getWorldRank";
    std::vector<int> begins;
    // Each answer is the page the next request asks for; the first goes out
    // as the popup starts, the others once the list is at its bottom.
    for (int begin : {0, 50, 100, 120}) {
        // The sizes come to 50, 50, 20 and 0. The last, empty page is there for a request that
        // must not be sent, because all 120 rows are loaded by then.
        http.answers[world] =
            testing::FakeHttpClient::Answer(200, RankPage(120, begin, std::min(50, 120 - begin)));
        if (begin > 0) rank->scroll->SetNormalizedPosition({0, 0});
        app->RunFor(0.2);
        http.Pump();
        app->RunFor(0.3);
    }
    // Reads the paging back from the requests. The first field carries the parameters as JSON in
    // Base64, and a missing "begin" turns into -1, so it can't pass for the first page at 0.
    for (const auto& sent : http.sent) {
        if (sent.url != world) continue;
        ASSERT_FALSE(sent.fields.empty());
        auto decoded = TarnMisc::DecodeBase64(sent.fields.front().second);
        ASSERT_TRUE(decoded.IsOk());
        auto params = nlohmann::json::parse(decoded.Value(), nullptr, false);
        begins.push_back(params.value("begin", -1));
    }
    EXPECT_EQ(begins, (std::vector<int>{0, 50, 100}));
    ASSERT_EQ(rank->List().rows().size(), 120u);
    // Row i must hold rank i + 1, which rules out gaps, repeats and wrong order in one go.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(rank->List().rows()[i].rank, i + 1);
    EXPECT_EQ(rank->gridAdapter->Count(), 120);
    // All 120 entries are counted, yet fewer than 12 row objects were made: a row that scrolls out
    // is filled again for another entry.
    EXPECT_LT(rank->gridAdapter->RowsMade(), 12u) << "rows are reused";
    EXPECT_EQ(parts::GetText(rank->myRank->txtRank), "61st");
    EXPECT_EQ(parts::GetText(rank->myRank->txtScoreTotal), "74,000");
    EXPECT_EQ(parts::GetText(rank->myRank->txtCardCount), "7");
    Shoot("tournament_ranking.png");

    // Friends, signed in with the social service: one page, best first.
    data.loginProvider = LoginProvider::Facebook;
    data.friends.resize(3);
    http.answers[std::string(BASE) + "/Tournament/getFriendsRank"] =
        testing::FakeHttpClient::Answer(
            200,
            R"({"result":{"status":0},"leaderboard":{"rankMax":3,"rankUsers":[)"
            R"({"rank":9,"bestScore":10,"name":"Ash","level":3,"avatar":1,"bestRecord":[]},)"
            R"({"rank":2,"bestScore":30,"name":"Birch","level":7,"avatar":2,"bestRecord":[]},)"
            R"({"rank":5,"bestScore":20,"name":"Cedar","level":5,"avatar":3,"bestRecord":[]}]}})");
    rank->ShowTabFriends();
    app->RunFor(0.1);
    http.Pump();
    app->RunFor(0.4);
    ASSERT_EQ(rank->List().rows().size(), 3u);
    // The answer comes unsorted with ranks 9, 2 and 5. Sorted by score 30, 20, 10 the order is
    // Birch, Cedar, Ash, and the ranks are counted anew from 1 to 3, so the server's rank 2
    // becomes 1.
    EXPECT_EQ(rank->List().rows()[0].name, "Birch");
    EXPECT_EQ(rank->List().rows()[0].rank, 1);
    EXPECT_EQ(rank->List().rows()[2].name, "Ash");
    EXPECT_EQ(rank->List().rows()[2].rank, 3);
    Shoot("tournament_ranking_friends.png");
    // With three rows and a rankMax of 3 there is nothing left to ask for.
    const std::size_t sent = http.sent.size();
    rank->ShowTabFriends();
    rank->OnScroll(0);
    EXPECT_EQ(http.sent.size(), sent) << "the selected tab again, or the bottom: nothing loads";
}

// The first case meets all conditions for the question; each of the others changes exactly one of
// them: asked before, a name of one's own, another provider.
TEST_F(TournamentScreenTest, AGuestStillCalledGuestIsAskedOnceForTheRankingsName) {
    struct Case {
        const char* name;
        LoginProvider provider;
        int shownBefore;  // "nick_name_popup_shown"
        bool asked;
    };
    const Case cases[] = {
        {"GUEST17", LoginProvider::Guest, 0, true},
        {"GUEST17", LoginProvider::Guest, 1, false},  // asked on an earlier visit
        {"Maple", LoginProvider::Guest, 0, false},    // named already
        {"GUEST17", LoginProvider::Facebook, 0, false},
    };
    RunningTournament();
    for (const Case& c : cases) {
        GameData& data = GameData::Instance();
        data.user.name = c.name;
        data.loginProvider = c.provider;
        // Written for every case, because prefs is shared by the loop and the first case leaves a
        // 1 behind.
        prefs.SetInt(PrefKeys::NICK_NAME_POPUP_SHOWN, c.shownBefore);
        // Opening the lobby anew must also clear the popups of the old scene, or the second case
        // would still find the popup of the first.
        ASSERT_NE(OpenLobby(), nullptr);
        const bool asked =
            std::any_of(TarnPopup::listPopup.begin(), TarnPopup::listPopup.end(),
                        [](TarnPopup* p) { return dynamic_cast<NickNamePopup*>(p); });
        EXPECT_EQ(asked, c.asked) << c.name << " " << c.shownBefore;
        // Asking stores a 1 at once, without waiting for a name to be entered. When nothing is
        // asked, the stored value stays as it was.
        EXPECT_EQ(prefs.GetInt(PrefKeys::NICK_NAME_POPUP_SHOWN, 0), c.asked ? 1 : c.shownBefore);
        if (c.asked) {
            EXPECT_EQ(TarnPopup::listPopup.size(), 1u);
            Shoot("tournament_nickname.png");
        }
    }
}

// One lobby stays open throughout while the server's answer changes under it: running, ended,
// failed, the next tournament with a reward. Each return to the foreground adds one request, so
// asked() goes from 1 after the opening to 5.
TEST_F(TournamentScreenTest, BackInTheForegroundTheLobbyAsksAgainAndFollowsTheAnswer) {
    // As the app wires it.
    app->OnFocus(TournamentScene::OnApplicationFocus);
    // Loses and regains the focus as an app switch would. The first run handles the events and
    // sends the request, the second lets the delivered answer take effect.
    auto focus = [&] {
        app->Headless()->Inject({engine::InputType::FocusLost, {}, 0, engine::Key::Unknown, {}});
        app->Headless()->Inject({engine::InputType::FocusGained, {}, 0, engine::Key::Unknown, {}});
        app->RunFor(0.1);
        http.Pump();
        app->RunFor(0.2);
    };
    // Counts the lobby's data requests since the start of the test, including the one from opening
    // it.
    auto asked = [&] {
        int n = 0;
        for (const auto& sent : http.sent)
            n += sent.url == std::string(BASE) + "/Tournament/getTournamentData";
        return n;
    };
    RunningTournament();
    TournamentScene* scene = OpenLobby();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(Shown(scene->btnPlay));

    // It ended while the app was away: the results are being worked out.
    Answer("/Tournament/getTournamentData",
           R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":3,"endTime":")" +
               At(std::chrono::seconds(-5)) +
               R"(","record":[{"score":1250,"card":2},{"score":3010,"card":4}],)"
               R"("bestScore":4260,"rank":3,"topRank":[]}})");
    // The end already lies 5 seconds back in this answer, so the lobby must go straight to the
    // calculating state without a countdown running out first.
    focus();
    EXPECT_EQ(asked(), 2);
    EXPECT_TRUE(scene->isRestTime);
    EXPECT_TRUE(Shown(scene->calculating));
    EXPECT_FALSE(Shown(scene->btnPlay));
    EXPECT_FALSE(Shown(scene->btnLeaderBoard));
    EXPECT_EQ(parts::GetText(scene->txtTime), "00:00:00");
    // The played rounds keep their results after the end; only the round still open is locked.
    EXPECT_TRUE(Shown(scene->myRounds[1]->objResult));
    EXPECT_TRUE(Shown(scene->myRounds[2]->objLocked));

    // A failed answer leaves the screen as it was.
    http.answers[std::string(BASE) + "/Tournament/getTournamentData"] =
        testing::FakeHttpClient::Answer(500, "");
    focus();
    EXPECT_EQ(asked(), 3);
    EXPECT_TRUE(Shown(scene->calculating));

    // The next one has begun, and the last one's reward waits: it is offered
    // once, however often the app comes back.
    Answer("/Tournament/getTournamentData",
           R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":4,"endTime":")" +
               At(std::chrono::hours(3) + std::chrono::seconds(30)) +
               R"(","record":[],"bestScore":0,"rank":0,)"
               R"("topRank":[{"name":"Quince","bestScore":900,"avatar":1,"rank":1}]},)"
               R"("tournamentUserReward":{"id":18,"rank":3,"ticket":200,"coin":50000,"chest":0}})");
    focus();
    EXPECT_FALSE(scene->isRestTime);
    EXPECT_FALSE(Shown(scene->calculating));
    EXPECT_TRUE(Shown(scene->btnPlay));
    EXPECT_TRUE(Shown(scene->btnLeaderBoard));
    // The end was set 30 seconds past the three hours, so the time spent in this test doesn't tip
    // the text to 02:59.
    EXPECT_EQ(parts::GetText(scene->txtTime).substr(0, 5), "03:00");
    EXPECT_TRUE(Shown(scene->myRounds[0]->objRoundPlay));
    EXPECT_TRUE(Shown(scene->myRounds[1]->objLocked));
    // One top ranker now: the other two plates of the old answer go.
    EXPECT_TRUE(Shown(&scene->topRankers[0]->GetNode()));
    EXPECT_EQ(parts::GetText(scene->topRankers[0]->txtName), "Quince");
    EXPECT_FALSE(Shown(&scene->topRankers[1]->GetNode()));
    EXPECT_FALSE(Shown(&scene->topRankers[2]->GetNode()));
    // The same answer with the same reward a second time: the request goes out, but no second
    // popup joins the open one.
    focus();
    EXPECT_EQ(asked(), 5);
    EXPECT_EQ(TarnPopup::listPopup.size(), 1u);
    EXPECT_NE(dynamic_cast<TournamentRewardPopup*>(TarnPopup::listPopup.back()), nullptr);

    // Elsewhere the focus asks for nothing.
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT_CARD));
    app->RunFor(0.2);
    // Leaving the lobby has to clear Live(), since the focus callback is static and stays
    // registered in the other scenes.
    EXPECT_EQ(TournamentScene::Live(), nullptr);
    focus();
    EXPECT_EQ(asked(), 5);
}

// Follows the bubbles step by step in time. The second case is a chest with nothing to float,
// which must still close and leave the counter at 0.
TEST_F(TournamentScreenTest, AChestsItemsFloatOutOneKindAfterAnotherThenTheBarCountsAndItCloses) {
    struct Case {
        const char* chestItem;
        std::vector<std::string> bubbles;  // the counts shown, in order
        // The sum of both item kinds, 2 + 1 = 3, as text because it is compared with the label.
        const char* power;                 // the bar's power count at the end
    };
    const Case cases[] = {
        {R"({"itemSingleDaub":2,"itemBomb":1})", {"+2", "+1"}, "3"},
        {R"({"itemCoin":0})", {}, "0"},
    };
    for (const Case& c : cases) {
        GameData& data = GameData::Instance();
        // The player data is shared by the cases, so the items of the first would otherwise show
        // up in the second.
        data.user.itemSingleDaub = data.user.itemBomb = 0;
        Answer(
            "/Tournament/getTournamentData",
            R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":4,"endTime":")" +
                At(std::chrono::hours(70)) +
                R"(","record":[],"bestScore":0,"rank":0,"topRank":[]},)"
                R"("tournamentUserReward":{"id":17,"rank":1,"ticket":500,"coin":200000,"chest":1}})");
        // The user block carries the totals after the reward and has to agree with the chest: 2
        // and 1 for the case with bubbles, 0 and 0 for the empty one.
        Answer("/Tournament/collectTournamentReward",
               std::string(R"({"result":{"status":0,"message":""},"user":{"userId":"42",)") +
                   R"("coin":201500,"ticket":507,"itemSingleDaub":)" +
                   (c.bubbles.empty() ? "0" : "2") + R"(,"itemBomb":)" +
                   (c.bubbles.empty() ? "0" : "1") + R"(},"chestItem":)" + c.chestItem + "}");
        ASSERT_NE(OpenLobby(), nullptr);
        ASSERT_EQ(TarnPopup::listPopup.size(), 1u);
        auto* reward = dynamic_cast<TournamentRewardPopup*>(TarnPopup::listPopup.back());
        ASSERT_NE(reward, nullptr);
        engine::Node* root = app->Scenes().CurrentRoot();
        // Looks the bubbles up on every call, because they come and go and a kept list would hold
        // dead pointers.
        auto bubbles = [&] { return root->GetComponentsInChildren<RewardBubble>(); };
        reward->OnClickCollect();
        http.Pump();
        // The extra 0.05 s puts each check below between two bubbles, half a gap after one
        // appears, so small differences in timing don't matter.
        app->RunFor(TournamentRewardPopup::CHEST_OPEN_DELAY + 0.05);
        EXPECT_TRUE(bubbles().empty()) << "the chest opens first";
        // One kind every tenth of a second, in the chest's order.
        for (std::size_t i = 0; i < c.bubbles.size(); ++i) {
            app->RunFor(TournamentRewardPopup::BUBBLE_GAP);
            // Has to be fatal: the next line calls back(), which needs at least one bubble.
            ASSERT_EQ(bubbles().size(), i + 1) << c.chestItem;
            EXPECT_EQ(parts::GetText(bubbles().back()->txtCount), c.bubbles[i]);
        }
        const engine::Vec2 target = UserDisplay::Instance().iconPower->WorldPosition();
        if (!c.bubbles.empty()) {
            // Afloat, then on the way to the bar's power counter.
            app->RunFor(RewardBubble::FLOAT_SECONDS + RewardBubble::FLY_SECONDS - 0.1);
            ASSERT_FALSE(bubbles().empty());
            const engine::Vec2 at = bubbles().front()->GetNode().WorldPosition();
            EXPECT_NEAR(at.x, target.x, 4) << "landed on the counter";
            EXPECT_NEAR(at.y, target.y, 4);
        }
        // The new totals came with the answer long ago, but the bar must hold them back until the
        // bubbles are done.
        EXPECT_EQ(parts::GetText(UserDisplay::Instance().txtPower), "0")
            << "counts only at the end";
        for (int i = 0; i < 40 && !TarnPopup::listPopup.empty(); ++i) app->RunFor(0.1);
        EXPECT_TRUE(TarnPopup::listPopup.empty()) << c.chestItem;
        app->RunFor(1.2);
        EXPECT_TRUE(bubbles().empty()) << "every bubble burst";
        // The node that held the bubbles goes too, so nothing is left behind in the scene.
        EXPECT_EQ(root->FindDeep("RewardBubbles"), nullptr);
        EXPECT_EQ(parts::GetText(UserDisplay::Instance().txtPower), c.power);
    }
}

// Without a chest there is no opening to wait for, so the bar counts first and the popup closes on
// a timer.
TEST_F(TournamentScreenTest, ARewardWithoutAChestCountsOnTheBarAtOnceAndClosesTwoSecondsLater) {
    Answer("/Tournament/getTournamentData",
           R"({"result":{"status":0,"message":""},"tournament":{"tournamentId":4,"endTime":")" +
               At(std::chrono::hours(70)) +
               R"(","record":[],"bestScore":0,"rank":0,"topRank":[]},)"
               R"("tournamentUserReward":{"id":21,"rank":8,"ticket":100,"coin":20000,"chest":0}})");
    Answer(
        "/Tournament/collectTournamentReward",
        R"({"result":{"status":0,"message":""},"user":{"userId":"42","coin":21500,"ticket":107}})");
    ASSERT_NE(OpenLobby(), nullptr);
    ASSERT_EQ(TarnPopup::listPopup.size(), 1u);
    auto* reward = dynamic_cast<TournamentRewardPopup*>(TarnPopup::listPopup.back());
    ASSERT_NE(reward, nullptr);
    EXPECT_FALSE(Shown(reward->objChest));
    EXPECT_EQ(parts::GetText(reward->txtCoin), Define::numFormat(20000));
    EXPECT_EQ(parts::GetText(UserDisplay::Instance().txtCoin), "1,500");
    reward->OnClickCollect();
    http.Pump();
    // In the middle of the count: the labels must have left the old values, and their exact
    // figures don't matter yet.
    app->RunFor(0.5);
    EXPECT_NE(parts::GetText(UserDisplay::Instance().txtCoin), "1,500") << "counting at once";
    EXPECT_NE(parts::GetText(UserDisplay::Instance().txtTicket), "7");
    // With a delay of 2 s this stops at 0.5 + 1.3 = 1.8 s, shortly before the closing. The run of
    // 0.8 s further down goes to 2.6 s, past it.
    app->RunFor(TournamentRewardPopup::CLOSE_DELAY - 0.7);
    EXPECT_EQ(TarnPopup::listPopup.size(), 1u) << "still open before the two seconds";
    app->RunFor(0.8);
    EXPECT_TRUE(TarnPopup::listPopup.empty());
    // The counts run on to the new balance.
    auto digits = [](std::string text) {
        std::erase(text, ',');
        return text;
    };
    app->RunFor(3);
    // 1500 + 20000 coins and 7 + 100 tickets, the same as the balance in the answer.
    EXPECT_EQ(digits(parts::GetText(UserDisplay::Instance().txtCoin)), "21500");
    EXPECT_EQ(digits(parts::GetText(UserDisplay::Instance().txtTicket)), "107");
    EXPECT_TRUE(app->Scenes().CurrentRoot()->GetComponentsInChildren<RewardBubble>().empty());
}

// Plays the way from the card choice to the round and times each text of the countdown along it.
TEST_F(TournamentScreenTest, TicketsForExactlyTheCardsStartACountdownOfOneTextASecondThenTheRound) {
    GameData& data = GameData::Instance();
    TournamentModel t;
    t.tournamentId = 3;
    t.endTime = UtcNow() + std::chrono::hours(1);
    data.tournamentData = t;
    data.currentTheme = data.tournamentThemes.front();
    data.user.ticket = 8;  // four cards at two
    app->Scenes().Register(Define::SCENE_GAME, [](engine::Node&) {});
    Answer("/Tournament/startTournament",
           R"({"result":{"status":0,"message":""},"user":{"userId":"42","ticket":0}})");
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT_CARD));
    app->RunFor(0.3);
    auto* scene = app->Scenes().CurrentRoot()->GetComponent<TournamentCardScene>();
    ASSERT_NE(scene, nullptr);
    scene->OnCardSelect(4);
    ASSERT_TRUE(scene->IsStartRequested()) << "a balance of exactly the price starts";
    EXPECT_EQ(data.cardCount, 4);
    // The countdown starts with the answer, not with the choice, so this has to come before the
    // timing loop.
    http.Pump();

    // Each text and the second it first showed, until the round's scene.
    const engine::NodeHandle label = scene->txtTime->Handle();
    // Formatting with an empty value leaves the words before the number, which serve as the prefix
    // to recognise countdown texts. This relies on the number standing at the end of the text.
    const std::string counting = Localization::Format("GameStartsIn", {""});
    std::vector<std::pair<std::string, double>> shown;
    double at = 0;
    // Steps of 0.05 s set the precision of the times. The limit of 20 s ends the loop if the round
    // never starts.
    while (app->Scenes().CurrentName() != Define::SCENE_GAME && at < 20) {
        app->RunFor(0.05);
        at += 0.05;
        engine::Node* node = label.Get();
        const std::string text = node ? parts::GetText(node) : "";
        // Only a change of text is noted. The check for an empty list comes first because back()
        // needs an entry.
        if (text.starts_with(counting) && (shown.empty() || shown.back().first != text))
            shown.push_back({text, at});
    }
    ASSERT_EQ(app->Scenes().CurrentName(), Define::SCENE_GAME);
    // The texts run from n down to 0, so there is one more of them than the starting number: 3, 2,
    // 1, 0 are four texts and give n = 3.
    const int n = static_cast<int>(shown.size()) - 1;
    EXPECT_GE(n, TournamentCardScene::COUNTDOWN_MIN);
    EXPECT_LE(n, TournamentCardScene::COUNTDOWN_MAX);
    for (int i = 0; i <= n; ++i) {
        EXPECT_EQ(shown[i].first, Localization::Format("GameStartsIn", {std::to_string(n - i)}));
        // The tolerance is a little over one step of the loop, since a change is seen up to 0.05 s
        // late.
        if (i > 0) EXPECT_NEAR(shown[i].second - shown[i - 1].second, 1.0, 0.06) << i;
    }
    // A second on "0", then the fade (half a second to black) to the round.
    EXPECT_NEAR(at - shown.back().second, 1.0 + 0.5, 0.15);
}

// Opens the lobby by hand because OpenLobby runs on for 1.6 s after the answer, and a zero that
// appeared late would go unnoticed. A count from 0 to 0 has no steps, yet the labels must be
// filled from the start.
TEST_F(TournamentScreenTest, ARoundThatScoredNothingShowsFourZerosAtOnce) {
    GameData& data = GameData::Instance();
    data.isTournamentPlayed = true;
    data.tournamentSummary = TournamentSummaryModel{3, 0, 0, 0, 0};
    RunningTournament();
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT));
    app->RunFor(0.2);
    http.Pump();
    app->RunFor(0.05);  // the popup's first frames
    ASSERT_EQ(TarnPopup::listPopup.size(), 1u);
    auto* summary = dynamic_cast<TournamentSummaryPopup*>(TarnPopup::listPopup.back());
    ASSERT_NE(summary, nullptr);
    for (engine::Node* text : {summary->txtCoinScore, summary->txtDaubScore, summary->txtBingoScore,
                               summary->txtTotalScore})
        EXPECT_EQ(parts::GetText(text), "0");
}

// Starts from the card scene, so that arriving in the lobby is a real change of scene.
TEST_F(TournamentScreenTest, ThePromotionLeadsToTheTournamentLobby) {
    RunningTournament();
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT_CARD));
    app->RunFor(0.2);
    // The popup is attached under the scene's "uiPopup" node, so it belongs to that scene.
    auto* promo = TarnPopup::Create<TournamentPromoPopup>(
        TournamentPromoPopup::TEMPLATE, *app->Scenes().CurrentRoot()->Find("uiPopup"));
    ASSERT_NE(promo, nullptr);
    app->RunFor(0.5);
    Shoot("tournament_promo.png");
    promo->OnClickJoin();
    // Long enough for the whole change of scene; the popup has to be off the list by then as well.
    app->RunFor(1.5);
    EXPECT_EQ(app->Scenes().CurrentName(), Define::SCENE_TOURNAMENT);
    EXPECT_TRUE(TarnPopup::listPopup.empty());
}

}  // namespace
}  // namespace quill
