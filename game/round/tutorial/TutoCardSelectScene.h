#pragma once
// "Scene_TutoCardSelect": the practice round's card selection, one free card
// to pick and the way back to the lobby.
#include "engine/node/Component.h"

namespace engine {
class Node;
class SceneManager;
}  // namespace engine

namespace quill {

class TutoCardSelectScene : public engine::Component {
  public:
    engine::Node* touchBlock = nullptr;  // shown once the card is chosen

    void Start() override;
    void OnCardSelect();
    void GoLobby();
};

TutoCardSelectScene* BuildTutoCardSelectScene(engine::Node& root);
void RegisterTutoCardSelectScene(engine::SceneManager& scenes);

}  // namespace quill
