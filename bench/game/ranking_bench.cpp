// Frame time of the tournament ranking while flinging through 500 rows, drawn
// offscreen: the recycled list re-binds its few rows as the view moves.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "common/records/Define.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/log/Log.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RecycledList.h"
#include "engine/ui/ScrollView.h"
#include "game/net/GameData.h"
#include "game/net/TarnWWW.h"
#include "game/tournament/RankPopup.h"
#include "game/tournament/TournamentLayout.h"
#include "game/tournament/TournamentPopups.h"
#include "game/tournament/TournamentScene.h"
#include "tests/game/net/FakeHttpClient.h"

namespace {

using namespace quill;

// Loads a 500-row ranking into the popup through a fake HTTP client, then times one frame for each
// scroll step. Page() makes the JSON answers, and BM_FlingThroughRanking() plays server and user:
// it sets an answer, scrolls to the end of the list, and pumps the client until all pages are in.
// The game state it uses is global and is pointed at objects local to the benchmark, so the setup
// and the clean-up both depend on their order.
constexpr int ROWS = 500;
constexpr int PAGE = 50;

// Ranks start at begin + 1, so Page(50) holds ranks 51 to 100 with best scores falling from
// 999949. rankMax carries the full 500 on each page.
std::string Page(int begin) {
    nlohmann::json page = {{"rankMax", ROWS}, {"rankUsers", nlohmann::json::array()}};
    for (int i = 0; i < PAGE; ++i) {
        const int rank = begin + i + 1;
        page["rankUsers"].push_back({{"facebookId", ""},
                                     {"level", rank % 40},
                                     {"rank", rank},
                                     {"bestScore", 1000000 - rank},
                                     {"avatar", rank % 8},
                                     {"name", "Player " + std::to_string(rank)},
                                     {"bestRecord", {{{"score", 4000}, {"card", 2}}}}});
    }
    return nlohmann::json{{"result", {{"status", 0}}}, {"leaderboard", page}}.dump();
}

void BM_FlingThroughRanking(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::MemoryPreferenceStore prefs;
    GameData::Destroy();
    GameData::SetPreferenceStore(&prefs);
    GameData::Instance().tournamentData = TournamentModel{};
    GameData::Instance().tournamentData->tournamentId = 1;
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = (std::filesystem::temp_directory_path() / "quill-ranking-bench").string();
    auto app = std::make_unique<engine::App>(
        o, std::make_unique<engine::HeadlessBackend>(o.width, o.height, true),
        QUILL_BUILD_DIR "/assets");
    testing::FakeHttpClient http;
    TarnWWW::Instance().SetHttpClient(&http);
    // The fake client looks answers up by full URL, so this must match the server URL set below
    // plus the endpoint's path.
    const std::string url = "https://bench.test/Tournament/getWorldRank";
    Define::SetServerUrl("https://bench.test");
    RegisterTournamentScenes(app->Scenes());
    RegisterTournamentTemplates(app->GetWorld().GetTemplates());
    app->Scenes().LoadScene(Define::SCENE_TOURNAMENT);
    app->RunFor(0.2);
    auto* rank = TarnPopup::Create<RankPopup>(TournamentScene::POPUP_TOURNAMENT_RANK,
                                              *app->Scenes().CurrentRoot()->Find("uiPopup"));
    for (int begin = 0; begin < ROWS; begin += PAGE) {
        // The answer is replaced before the scroll and the run that follow, so a request they
        // cause finds the new page. Ten passes of 50 rows give the 500.
        http.answers[url] = testing::FakeHttpClient::Answer(200, Page(begin));
        if (begin > 0) rank->scroll->SetNormalizedPosition({0, 0});
        app->RunFor(0.1);
        http.Pump();
        app->RunFor(0.1);
    }
    // SkipWithError() does not return, but it makes the loop below run zero times, so the clean-up
    // at the end still happens.
    if (rank->List().rows().size() != ROWS) state.SkipWithError("the ranking did not load");
    // A fling from the top to the bottom and back, one step a frame.
    float y = 1, step = -0.01f;
    for (auto _ : state) {
        y += step;
        // The direction turns at either end, so one way takes about 100 frames.
        if (y <= 0 || y >= 1) step = -step;
        rank->scroll->SetNormalizedPosition({0, y});
        app->RunFrame();
    }
    state.counters["rowsMade"] = static_cast<double>(rank->gridAdapter->RowsMade());
    // http and prefs are locals, so the global pointers to them are cleared before they go. The
    // app is reset by hand because it was declared before http and would otherwise outlive it.
    TarnWWW::Instance().SetHttpClient(nullptr);
    app.reset();
    std::filesystem::remove_all(o.dataDir);
    GameData::SetPreferenceStore(nullptr);
}
BENCHMARK(BM_FlingThroughRanking)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
