#pragma once
// The round screen's layout: the templates its components are made from
// (cards, cells, balls, winners' rows, floating labels, its popups) and the
// "Scene_Game" scene itself, placed on the 1136 x 640 reference layout.
namespace engine {
class Node;
class SceneManager;
class Templates;
}  // namespace engine

namespace quill {

void RegisterRoundTemplates(engine::Templates& templates);
// Builds the round scene under root (the scene's root node).
void BuildGameScene(engine::Node& root);
// Registers "Scene_Game" with its builder.
void RegisterGameScene(engine::SceneManager& scenes);

}  // namespace quill
