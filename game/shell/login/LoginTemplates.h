#pragma once
// The start-up and login screens ("Scene_Splash", "Scene_Login") and the
// account popups (POPUP_DELETE_ACCOUNT, and POPUP_TOURNAMENT_NICKNAME for the
// name popup), from the art in assets/art/login.
namespace engine {
class SceneManager;
class Templates;
}  // namespace engine

namespace quill {

void RegisterLoginTemplates(engine::Templates& templates);
void RegisterStartupScenes(engine::SceneManager& scenes);

}  // namespace quill
