#pragma once
// The tournament lobby and the tournament card scene on the 1136 x 640
// reference layout (the art of assets/art/tournament, the card buttons of
// assets/art/cardselect), and their registration as "Scene_Tournament" and
// "Scene_TournamentCard".
namespace engine {
class Node;
class SceneManager;
}  // namespace engine

namespace quill {

class TournamentScene;
class TournamentCardScene;

TournamentScene* BuildTournamentScene(engine::Node& root);
TournamentCardScene* BuildTournamentCardScene(engine::Node& root);
void RegisterTournamentScenes(engine::SceneManager& scenes);

}  // namespace quill
