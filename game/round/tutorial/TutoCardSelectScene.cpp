/*
 * Builds the practice version of the card selection and runs its single choice. The builder wires
 * the card, the back button and the back key to the component, and a press on the card stores a
 * count of one in GameData and fades to the practice round. No balance is checked and no request
 * is sent here, so there is nothing to wait for between the press and the fade.
 */
#include "game/round/tutorial/TutoCardSelectScene.h"

#include <string>

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/MusicManager.h"
#include "game/net/GameData.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/BackKey.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

std::string Art(const std::string& file) {
    return "art/cardselect/" + file;
}

}  // namespace

void TutoCardSelectScene::Start() {
    MusicManager::Instance().Play(MusicManager::Type::SummerParadise);
}

void TutoCardSelectScene::OnCardSelect() {
    // The visible veil doubles as the record that the card was chosen, so a second call during the
    // fade does nothing.
    if (touchBlock && touchBlock->ActiveSelf()) return;
    parts::Show(touchBlock, true);
    // A single card, whatever an earlier round left in GameData.
    GameData::Instance().cardCount = 1;
    SceneFlow::FadeScene(Define::SCENE_TUTO_GAME);
}

void TutoCardSelectScene::GoLobby() {
    SceneFlow::FadeScene(Define::SCENE_LOBBY);
}

TutoCardSelectScene* BuildTutoCardSelectScene(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    engine::Node* background = parts::Picture(root, "background", "art/rooms/background_0");
    background->SetSize(engine::REFERENCE_SIZE);
    background->GetComponent<engine::Image>()->raycastTarget = false;

    // Added before the buttons, whose listeners capture this pointer.
    auto* scene = root.AddComponent<TutoCardSelectScene>();
    engine::Node* panel = parts::Picture(root, "panel", Art("panel_cards"), {0, -36});
    panel->SetSize({956, 440});
    parts::Picture(*panel, "title", Art("title_cards"), {0, 158});
    engine::Button* card = parts::PictureButton(*panel, "btnCard", Art("card_1"), {0, -10},
                                                [scene] { scene->OnCardSelect(); });
    // The practice card costs nothing.
    parts::SetText(parts::Figure(card->GetNode(), "txtPrice", {14, -62}, 24, {110, 36}),
                   Localization::Get("FREE"));

    parts::PictureButton(root, "btnBack", Art("btn_back"), {-519, 191},
                         [scene] { scene->GoLobby(); })
        ->GetNode()
        .SetSize({70, 74});

    // Created after the card and the back button, so once shown it lies over both and takes their
    // presses.
    engine::Node* block = parts::Picture(root, "touchBlock", Art("touch_block"), {0, 0});
    block->SetSize({2400, 1400});
    // Hidden here by the builder, because Start does not touch it.
    block->SetActive(false);
    scene->touchBlock = block;

    // Comes after the veil and therefore lies above it.
    BuildUserDisplay(*root.CreateChild("UserDisplay"));
    root.AddComponent<BackKey>()->onBackWithoutPopup = [scene] { scene->GoLobby(); };
    return scene;
}

void RegisterTutoCardSelectScene(engine::SceneManager& scenes) {
    scenes.Register(Define::SCENE_TUTO_CARD_SELECT,
                    [](engine::Node& root) { BuildTutoCardSelectScene(root); });
}

}  // namespace quill
