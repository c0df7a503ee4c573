// The tournament screens against the real server, on the real request
// channel. The ranking: 120 players sign in, name themselves and play a
// tournament round through the server's own endpoints; the ranking popup
// pages through them to the bottom in the server's order, and once the
// tournament has ended the previous tournament's ranking still shows them
// while the current one is empty. The lobby: its tournament button counts
// down to the server's end before the player has visited the tournament.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/records/Define.h"
#include "common/util/DateTime.h"
#include "common/wire/Requests.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/http/CurlHttpClient.h"
#include "engine/log/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ScrollView.h"
#include "game/lobby/LobbyLayout.h"
#include "game/lobby/LobbyScene.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/tournament/RankPopup.h"
#include "game/tournament/TournamentLayout.h"
#include "game/tournament/TournamentPopups.h"
#include "game/tournament/TournamentScene.h"
#include "game/ui/PopupParts.h"
#include "tests/TestFolder.h"
#include "tests/game/e2e/E2eKit.h"

namespace quill {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int PLAYERS = 120;

class TournamentServerEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        curl_global_init(CURL_GLOBAL_DEFAULT);
        ASSERT_TRUE(fs::exists(e2e::Bin("quillmoor-server"))) << "build quillmoor-server first";
        dir = quilltest::TestFolder("quill-ranking").string();
        // The tournament room open from the first level, so new players enter.
        json content =
            json::parse(e2e::ReadText(std::string(QUILL_SOURCE_DIR) + "/assets/content/game.json"));
        for (json& room : content["tournamentRooms"]) room["openLevel"] = 1;
        const std::string contentFile = dir + "/content.json";
        std::ofstream(contentFile) << content.dump();
        ASSERT_TRUE(server.Start(dir, {"--content", contentFile})) << server.Log();

        GameData::Destroy();
        GameData::SetPreferenceStore(&prefs);
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = dir + "/game";
        auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, true);
        app = std::make_unique<engine::App>(o, std::move(backend), QUILL_BUILD_DIR "/assets");
        ASSERT_TRUE(app->Ok()) << app->Error();
        serverUrl = Define::ServerUrl();
        Define::SetServerUrl(server.url);
        client.SetReachableOverride(true);
        TarnWWW::Instance().SetHttpClient(&client);
        RegisterTournamentScenes(app->Scenes());
        RegisterTournamentTemplates(app->GetWorld().GetTemplates());
        ctx.deviceId = "rankingviewer";
        ctx.appVersion = "1.0.0";
    }
    void TearDown() override {
        TarnWWW::Instance().SetHttpClient(nullptr);
        Define::SetServerUrl(serverUrl);
        app.reset();
        GameData::SetPreferenceStore(nullptr);
        server.Stop();
        std::error_code ignored;
        if (!dir.empty()) fs::remove_all(dir, ignored);
    }

    json Post(const api::ApiRequest& r, const std::string& token = "") {
        return e2e::Post(server.url + r.path, r.Params(), token);
    }
    // A player of its own device: signed in, named, one tournament round of
    // one card with `daubs` daubs reported.
    void Play(int i, int daubs) {
        api::RequestContext p = ctx;
        p.deviceId = "ranker" + std::to_string(i);
        json login = Post(api::Login(p, LoginProvider::Guest, ""));
        ASSERT_EQ(login["result"]["status"], 0) << login.dump();
        const std::string token = login["sessionToken"].get<std::string>();
        p.userId = login["user"]["userId"].get<std::string>();
        ASSERT_EQ(Post(api::SetName(p, "Ranker " + std::to_string(i)), token)["result"]["status"],
                  0);
        json data = Post(api::GetTournamentData(p), token);
        const int id = data["tournament"]["tournamentId"].get<int>();
        json start = Post(api::StartTournament(p, 20010, 1), token);
        ASSERT_EQ(start["result"]["status"], 0) << start.dump();
        api::RoundReport report;
        report.themeId = 20010;
        report.cardCount = 1;
        report.daubCount = daubs;
        json finish = Post(api::FinishTournament(p, report, id), token);
        ASSERT_EQ(finish["result"]["status"], 0) << finish.dump();
    }
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            client.Pump();
            app->RunFor(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The game signs in as one more player.
    void SignIn() {
        bool done = false;
        TarnWWW::Instance().Send(
            api::Login(ctx, LoginProvider::Guest, ""), [&](const std::optional<std::string>& text) {
                api::ApplyLogin(api::ServerAnswer::Check(text), GameData::Instance(),
                                LoginProvider::Guest, ctx.appVersion);
                done = true;
            });
        ASSERT_TRUE(PumpUntil([&] { return done; }));
        ASSERT_FALSE(GameData::Instance().user.userId.empty());
    }
    RankPopup* OpenRanking() {
        auto* rank = TarnPopup::Create<RankPopup>(TournamentScene::POPUP_TOURNAMENT_RANK,
                                                  *app->Scenes().CurrentRoot()->Find("uiPopup"));
        return rank;
    }
    // Scrolls to the bottom until the list holds the server's total; the
    // "begin" of every page asked for.
    std::vector<int> PageToTheBottom(RankPopup& rank) {
        std::vector<int> begins = {0};
        app->RunFor(0.05);  // the first page goes out as the popup starts
        EXPECT_TRUE(PumpUntil([&] { return !rank.List().loading(); }));
        while (static_cast<int>(rank.List().rows().size()) < rank.List().max() &&
               begins.size() < 10) {
            begins.push_back(static_cast<int>(rank.List().rows().size()));
            rank.scroll->SetNormalizedPosition({0, 0});
            app->RunFor(0.05);
            EXPECT_TRUE(PumpUntil([&] { return !rank.List().loading(); }));
        }
        return begins;
    }

    std::string dir;
    e2e::LocalServer server;
    engine::CurlHttpClient client;
    engine::MemoryPreferenceStore prefs;
    std::unique_ptr<engine::App> app;
    std::string serverUrl;
    api::RequestContext ctx;
};

TEST_F(TournamentServerEndToEndTest,
       TheRankingPagesThroughAHundredAndTwentyPlayersAndKeepsThemAfterTheEnd) {
    for (int i = 0; i < PLAYERS; ++i) {
        ASSERT_NO_FATAL_FAILURE(Play(i, 1 + i % 24));
    }

    // The game's own player has not played.
    ASSERT_NO_FATAL_FAILURE(SignIn());
    GameData& data = GameData::Instance();
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT));
    ASSERT_TRUE(PumpUntil([&] { return data.tournamentData.has_value(); }));
    const int current = data.tournamentData->tournamentId;

    auto checkRows = [&](const RankPopup& rank) {
        const auto& rows = rank.List().rows();
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(PLAYERS));
        std::set<std::string> names;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            names.insert(rows[i].name);
            EXPECT_EQ(rows[i].rank, static_cast<int>(i) + 1);
            if (i > 0) EXPECT_LE(rows[i].bestScore, rows[i - 1].bestScore) << i;
        }
        EXPECT_EQ(names.size(), rows.size()) << "nobody twice";
        EXPECT_EQ(names.count("Ranker 23"), 1u) << "the names they chose";
        EXPECT_GT(rows.front().bestScore, rows.back().bestScore);
    };

    RankPopup* rank = OpenRanking();
    ASSERT_NE(rank, nullptr);
    const std::vector<int> begins = PageToTheBottom(*rank);
    EXPECT_EQ(rank->List().max(), PLAYERS);
    EXPECT_EQ(begins, (std::vector<int>{0, 50, 100})) << "pages of the server's fifty";
    checkRows(*rank);
    // At the bottom with every row shown: nothing more is asked.
    rank->scroll->SetNormalizedPosition({0, 0.5f});
    app->RunFor(0.05);
    rank->scroll->SetNormalizedPosition({0, 0});
    app->RunFor(0.05);
    EXPECT_FALSE(rank->List().loading());
    rank->Close();
    app->RunFor(0.6);

    // The tournament ends and the next begins: back on the lobby, the current
    // ranking is empty and the previous one holds the hundred and twenty.
    json ended = e2e::Post(server.url + "/Dev/endTournament",
                           api::ApiRequest{"/Dev/endTournament", OrderedJson::object()}.Params());
    ASSERT_EQ(ended["result"]["status"], 0) << ended.dump();
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_TOURNAMENT));
    app->RunFor(0.1);
    ASSERT_TRUE(PumpUntil(
        [&] { return data.tournamentData && data.tournamentData->tournamentId == current + 1; }));
    rank = OpenRanking();
    ASSERT_NE(rank, nullptr);
    app->RunFor(0.05);
    ASSERT_TRUE(PumpUntil([&] { return !rank->List().loading(); }));
    EXPECT_TRUE(rank->List().rows().empty());
    EXPECT_EQ(rank->List().max(), 0);
    rank->OnRankTypeChanged(RankPopup::RankType::Previous);
    app->RunFor(0.05);
    EXPECT_EQ(PageToTheBottom(*rank), (std::vector<int>{0, 50, 100}));
    checkRows(*rank);
}

TEST_F(TournamentServerEndToEndTest, TheLobbyCountsDownToTheServersEndBeforeAnyTournamentVisit) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    GameData& data = GameData::Instance();
    ASSERT_FALSE(data.tournamentData.has_value()) << "the login answer carries no tournament";
    RegisterLobbyScene(app->Scenes());
    RegisterLobbyTemplates(app->GetWorld().GetTemplates());
    ASSERT_TRUE(app->Scenes().LoadScene(Define::SCENE_LOBBY));
    app->RunFor(0.1);
    LobbyScene* lobby = LobbyScene::Live();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return lobby->tournamentTimePlate->ActiveInHierarchy(); }));
    ASSERT_TRUE(data.tournamentData.has_value());
    app->RunFor(1.1);

    // What the server says is left, asked apart, against what the button shows.
    api::RequestContext me = ctx;
    me.userId = data.user.userId;
    json answer = Post(api::GetTournamentData(me), data.sessionToken);
    const std::optional<DateTime> end =
        ParseDateTime(answer["tournament"]["endTime"].get<std::string>());
    ASSERT_TRUE(end.has_value()) << answer.dump();
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(*end - UtcNow());
    const std::string shown = parts::GetText(lobby->txtTournamentTime);
    int h = 0, m = 0, sec = 0;
    ASSERT_EQ(std::sscanf(shown.c_str(), "%d:%d:%d", &h, &m, &sec), 3) << shown;
    EXPECT_GT(left.count(), 0);
    EXPECT_NEAR(h * 3600 + m * 60 + sec, static_cast<double>(left.count()), 2.0) << shown;
}

}  // namespace
}  // namespace quill
