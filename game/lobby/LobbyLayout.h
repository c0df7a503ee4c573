#pragma once
// The lobby's layout on the 1136 x 640 reference screen (assets/art/lobby and
// rooms): the "Scene_Lobby" scene, the room card template, and the templates
// of the three daily bonus popups (assets/art/lobby, wheel, calendar) with
// their animation states.
namespace engine {
class Node;
class SceneManager;
class Templates;
}  // namespace engine

namespace quill {

// THEME_THUMBNAIL and the bonus popups' templates.
void RegisterLobbyTemplates(engine::Templates& templates);
void RegisterBonusTemplates(engine::Templates& templates);
// Builds the lobby under the scene's root; registers the templates above in
// the root's world when they are missing.
void BuildLobbyScene(engine::Node& root);
// "Scene_Lobby" with its builder, and the templates for every pool made later.
void RegisterLobbyScene(engine::SceneManager& scenes);

}  // namespace quill
