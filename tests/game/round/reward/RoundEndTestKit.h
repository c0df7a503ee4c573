#pragma once
// The shell's headless app with the card selection, reward, level and
// collection screens registered, stand-ins for the other subsystems' popups
// (counted when opened) and scenes, and a few rooms to play in.
#include <map>
#include <string>

#include "engine/node/Node.h"
#include "engine/ui/Button.h"
#include "game/lobby/collection/CollectionLayout.h"
#include "game/lobby/level/LevelLayout.h"
#include "game/net/GameData.h"
#include "game/net/Static.h"
#include "game/round/RoundHost.h"
#include "game/round/reward/RewardLayout.h"
#include "game/round/select/CardSelectLayout.h"
#include "tests/game/shell/startup/ShellTestKit.h"

namespace quill::roundendtest {

// A classic room at position `index` of the room list (ids 10010, 10020 …).
inline ThemeModel Room(int index, int openLevel = 1) {
    ThemeModel room;
    room.id = 10010 + 10 * index;
    room.openLevel = openLevel;
    room.cardCountMax = 4;
    room.cardPrice = 2;
    room.autoPrice = 300;
    room.chestExp = 10;
    room.chestTicket = 1;
    room.chestCoin = 100;
    room.chestKey = 1000;
    return room;
}

class RoundEndApp : public shelltest::ShellApp {
  public:
    explicit RoundEndApp(bool pixels = false) : ShellApp(pixels) {
        engine::Templates& t = World().GetTemplates();
        RegisterRewardTemplates(t);
        RegisterLevelTemplates(t);
        RegisterCollectionTemplates(t);
        for (const char* name :
             {"POPUP_NO_TICKET", "POPUP_NO_COIN", "POPUP_NO_KEY", "POPUP_REWARD_ADS"}) {
            t.Register(name, [this, name](engine::Node& root) {
                ++opened[name];
                root.SetSize({10, 10});
            });
        }
        RegisterCardSelectScene(app->Scenes());
        for (const char* name : {Define::SCENE_GAME, Define::SCENE_TOURNAMENT}) {
            app->Scenes().Register(name, [](engine::Node& root) { root.SetSize({1136, 640}); });
        }
        GameData& data = GameData::Instance();
        data.user.userId = "12";
        data.user.level = 5;
        data.user.ticket = 100;
        data.user.coin = 5000;
        data.user.key = 10;
        for (int i = 0; i < 4; ++i) data.normalThemes.push_back(Room(i, 1 + 5 * i));
        data.currentTheme = data.normalThemes[0];
        data.earnProperty.Clear();
        data.usedProperty.Clear();
        Static::didAdsTicketShow = false;
    }

    ThemeModel& Current() { return *GameData::Instance().currentTheme; }
    const std::string& SceneName() const { return app->Scenes().CurrentName(); }
    // Presses a control as the player would (it must be interactable).
    bool Press(engine::Node* node) {
        auto* b = node ? node->GetComponent<engine::Button>() : nullptr;
        if (!b || !b->IsInteractable() || !node->ActiveInHierarchy()) return false;
        b->InvokeClick();
        Frames();
        return true;
    }
    // A user object as the server writes it.
    static std::string UserJson(int level, int ticket, int coin, int key) {
        return R"({"userId":"12","level":)" + std::to_string(level) + R"(,"ticket":)" +
               std::to_string(ticket) + R"(,"coin":)" + std::to_string(coin) + R"(,"key":)" +
               std::to_string(key) + "}";
    }

    std::map<std::string, int> opened;
};

}  // namespace quill::roundendtest
