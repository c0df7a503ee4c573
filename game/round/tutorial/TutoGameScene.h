#pragma once
// "Scene_TutoGame": the scripted practice round. Three fixed numbers are
// called, one per step, and each step waits for the one control it points
// at (the hand and the pulsing ring); every other control of the script is
// disabled, so presses elsewhere change nothing. No opponents, no timer, no
// automatic calls. At the end the server hears that the tutorial is done
// (kept on the device until it has, see TutorialReportStore) and the lobby
// follows.
#include <vector>

#include "engine/node/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class Node;
class SceneManager;
}  // namespace engine

namespace quill {

class Card;

class TutoGameScene : public engine::Component {
  public:
    static constexpr int LAST_STEP = 7;
    // The three calls, and where the script expects things on the card.
    static constexpr int NUMBER_1 = 32;
    static constexpr int NUMBER_2 = 43;
    static constexpr int NUMBER_3 = 35;
    static constexpr int COIN_INDEX = 11;
    static constexpr int DAUB_INDEX = 13;

    engine::Node* uiPopup = nullptr;
    engine::Node* powerFill = nullptr;
    engine::Node* powerLightMint = nullptr;
    engine::Node* powerLightYellow = nullptr;
    engine::Node* itemImage = nullptr;
    engine::Node* powerBrighter = nullptr;
    engine::Node* powerParticle = nullptr;
    engine::Node* ballBox = nullptr;
    engine::Node* winnerContainer = nullptr;
    engine::Node* btnCell1 = nullptr;
    engine::Node* btnCell2 = nullptr;
    engine::Node* btnCell3 = nullptr;
    engine::Node* btnPower = nullptr;
    engine::Node* btnBingo = nullptr;
    Card* card = nullptr;
    engine::Node* arrow = nullptr;
    engine::Node* txtTutorial = nullptr;
    engine::Node* rtTutorialBox = nullptr;
    engine::Node* tutorialEnd = nullptr;
    engine::Node* btnEnd = nullptr;  // the end panel's button
    engine::Node* tutoPoint = nullptr;

    void Awake() override;
    void Start() override;

    // Advances the script to `step` (1-7); a step not past the last one run
    // is ignored.
    void DoStep(int step);
    void CallNumber(int number);
    void ChargePower();

    void OnClickLobby();
    void ShowSettingPopup();
    static void ActiveTrue(engine::Node* node);
    static void ActiveFalse(engine::Node* node);

    int Step() const { return _step; }
    int Power() const { return _power; }
    const std::vector<engine::Node*>& Balls() const { return _balls; }
    // The control the running step waits for (nullptr while none does).
    engine::Node* Highlighted() const;

  private:
    engine::Routine coStart();
    void ShowBox(const char* term, float x, float y, float width, float height);
    void PointAt(engine::Node* control, bool mirrored, bool marker);
    void Report();

    std::vector<engine::Node*> _balls;  // newest first
    int _step = 0;
    int _power = 0;
};

// Builds the scene under root (the scene's root node).
TutoGameScene* BuildTutoGameScene(engine::Node& root);
void RegisterTutoGameScene(engine::SceneManager& scenes);

}  // namespace quill
