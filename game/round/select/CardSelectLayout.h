#pragma once
// The card selection screen on the 1136 x 640 reference layout (the art of
// assets/art/cardselect over the room's background and the top bar), and
// its registration as "Scene_CardSelect".
namespace engine {
class Node;
class SceneManager;
}  // namespace engine

namespace quill {

class CardSelectScene;

// Builds the screen under root (the scene's root node) and returns its
// component with every field wired.
CardSelectScene* BuildCardSelectScene(engine::Node& root);
void RegisterCardSelectScene(engine::SceneManager& scenes);

}  // namespace quill
