/*
 * Holds the list of scene names for lookups and passes the scene manager to each screen's own
 * registration function. The two are separate, so a new scene has to be added to both.
 */
#include "game/app/SceneTable.h"

#include <algorithm>

#include "common/records/Define.h"
#include "engine/scene/SceneManager.h"
#include "game/lobby/LobbyLayout.h"
#include "game/round/RoundLayout.h"
#include "game/round/select/CardSelectLayout.h"
#include "game/round/tutorial/TutoCardSelectScene.h"
#include "game/round/tutorial/TutoGameScene.h"
#include "game/shell/login/LoginTemplates.h"
#include "game/tournament/TournamentLayout.h"

namespace quill {

// The size is fixed at nine here and in the header. A spare slot would hold a null pointer, which
// IsGameScene must not compare with a string.
const std::array<const char*, 9> SceneTable::NAMES = {
    Define::SCENE_SPLASH,
    Define::SCENE_LOGIN,
    Define::SCENE_LOBBY,
    Define::SCENE_CARD_SELECT,
    Define::SCENE_GAME,
    Define::SCENE_TOURNAMENT,
    Define::SCENE_TOURNAMENT_CARD,
    Define::SCENE_TUTO_CARD_SELECT,
    Define::SCENE_TUTO_GAME,
};

void SceneTable::RegisterAll(engine::SceneManager& scenes) {
    RegisterStartupScenes(scenes);  // Scene_Splash and Scene_Login
    RegisterLobbyScene(scenes);
    RegisterCardSelectScene(scenes);
    RegisterGameScene(scenes);
    RegisterTournamentScenes(scenes);
    RegisterTutoCardSelectScene(scenes);
    RegisterTutoGameScene(scenes);
}

bool SceneTable::IsGameScene(const std::string& name) {
    // The std::string on the left makes this compare text, not pointers; case counts.
    return std::any_of(NAMES.begin(), NAMES.end(), [&](const char* n) { return name == n; });
}

}  // namespace quill
