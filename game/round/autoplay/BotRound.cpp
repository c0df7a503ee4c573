/*
 * Sets up one game round on a headless app and steps it frame by frame. The constructor works in a
 * fixed order: game data, the room from the content file, the seed, the app, the scene and last
 * the bot. A step that fails puts its message in _error and returns, so whatever comes after it
 * stays null; callers check Ok() before they use the app or the scene. After that, Frame and
 * PlayToEnd only run frames. The round's data sits in the GameData singleton, so a new round
 * replaces that of the one before.
 */
#include "game/round/autoplay/BotRound.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/records/JsonRecord.h"
#include "common/util/Random.h"
#include "engine/app/App.h"
#include "engine/backend/HeadlessBackend.h"
#include "engine/node/Node.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "game/net/GameData.h"
#include "game/round/GameScene.h"
#include "game/round/RoundHost.h"
#include "game/round/RoundLayout.h"
#include "game/shell/settings/SettingsTemplates.h"

namespace quill::autoplay {
namespace {

// The reward popup would report the round to a server; a bare node of its
// name marks where the round ends instead.
class StandInHost : public RoundHost {
  public:
    // RoundBot::ActAtEnd finishes as soon as it finds a node of this name under the scene root, so
    // the bare node is enough to end the round.
    engine::Node* OpenPopup(const std::string& name, engine::Node& parent) override {
        if (name == GameScene::POPUP_REWARD) return parent.CreateChild(name);
        return RoundHost::OpenPopup(name, parent);
    }
};

// Entries that do not convert to a ThemeModel are skipped. If both lists hold the id, the
// tournament room wins, because the later match overwrites currentTheme.
bool LoadRoom(const std::string& path, int roomId, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<Json> content = ParseJson(text.str());
    if (!content || !content->is_object()) {
        error = "cannot read " + path;
        return false;
    }
    GameData& data = GameData::Instance();
    if (auto fresh = content->find("newAccount"); fresh != content->end()) {
        if (auto user = FromJson<UserModel>(*fresh)) data.user = *user;
    }
    data.user.level = 1;
    for (const char* key : {"rooms", "tournamentRooms"}) {
        auto list = content->find(key);
        if (list == content->end() || !list->is_array()) continue;
        for (const Json& j : *list) {
            std::optional<ThemeModel> room = FromJson<ThemeModel>(j);
            // The rooms list as the lobby has it: the round finds its room's background there.
            if (room && std::string(key) == "rooms") data.normalThemes.push_back(*room);
            if (room && room->id == roomId) data.currentTheme = *room;
        }
    }
    if (data.currentTheme) return true;
    error = "no room " + std::to_string(roomId) + " in " + path;
    return false;
}

}  // namespace

BotRound::BotRound(const BotRoundSetup& s) {
    // Old data must go first: LoadRoom appends to normalThemes and reports success for any
    // currentTheme that is set.
    GameData::Destroy();
    _prefs = std::make_unique<engine::MemoryPreferenceStore>();
    GameData::SetPreferenceStore(_prefs.get());
    GameData::Instance().SetIs6CardsOn(s.sixCardsOn);
    if (!LoadRoom(s.assetsRoot + "/content/game.json", s.roomId, _error)) return;
    GameData& data = GameData::Instance();
    ThemeModel& room = *data.currentTheme;
    if (s.maxOpponents) room.playerMin = room.playerMax;
    // Comes second, so an exact count beats maxOpponents. With a room range of 5 to 20,
    // maxOpponents gives 20 to 20, and opponents = 3 then makes it 3 to 3; 0 counts as a real
    // choice.
    if (s.opponents >= 0) room.playerMin = room.playerMax = s.opponents;
    data.cardCount = s.cards;
    data.autoDaubCount = s.autoDaub;
    if (s.prepare) s.prepare(data);
    // Seeded after prepare, so numbers that prepare draws from Random do not shift the round.
    Random::Seed(s.seed);

    engine::AppOptions o;
    o.headless = true;
    o.seed = s.seed;
    o.width = s.width;
    o.height = s.height;
    o.dataDir = !s.dataDir.empty() ? s.dataDir
                                   : (std::filesystem::temp_directory_path() /
                                      ("quill-bot-round-" + std::to_string(::getpid())))
                                         .string();
    auto backend = std::make_unique<engine::HeadlessBackend>(o.width, o.height, s.pixels);
    backend->SetSkipIdleFrames(s.skipIdleFrames);
    _app = std::make_unique<engine::App>(o, std::move(backend), s.assetsRoot);
    if (!_app->Ok()) {
        _error = _app->Error();
        return;
    }
    _host = std::make_unique<StandInHost>();
    RoundHost::SetCurrent(_host.get());
    RegisterRoundTemplates(_app->GetWorld().GetTemplates());
    // The round's settings button opens the real settings popup.
    RegisterSettingsTemplates(_app->GetWorld().GetTemplates());
    RegisterGameScene(_app->Scenes());
    if (!_app->Scenes().LoadScene("Scene_Game")) {
        _error = "Scene_Game did not load";
        return;
    }
    _app->RunFrame();
    engine::Node* root = _app->Scenes().CurrentRoot();
    _scene = root ? root->GetComponent<GameScene>() : nullptr;
    if (!_scene) {
        _error = "no GameScene on Scene_Game";
        return;
    }
    if (s.withBot) _bot = RoundBot::AttachTo(*root, s.bot);
    _app->RunFrame();
}

BotRound::~BotRound() {
    // The app goes first, while the host and the preference store it was running with still exist.
    // The global pointers are cleared next, before the members they point to are freed.
    _app.reset();
    if (_host) RoundHost::SetCurrent(nullptr);
    GameData::SetPreferenceStore(nullptr);
}

void BotRound::Frame() {
    _app->RunFrame();
}

double BotRound::Now() const {
    return _app->GetWorld().GetClock().GameTime();
}

// The limit is game time, not frames: called at 3 s with 600, it stops at 603 s. Without a bot it
// returns false at once.
bool BotRound::PlayToEnd(double maxSeconds) {
    const double until = Now() + maxSeconds;
    while (_bot && !_bot->Finished() && Now() < until) _app->RunFrame();
    return _bot && _bot->Finished();
}

}  // namespace quill::autoplay
