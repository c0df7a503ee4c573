#pragma once
// The daily wheel: eight slices, a free spin once per period and a paid super
// spin (prizes x10) at any time. The client rolls the prize, the server
// credits it, and only then does the board turn to stop on the won slice.
//
// Animation states of `anim` (built with the popup's layout): layer 2
// "SwitchToSuperImmediate" / "SwitchToSuper" swap the faces; layer 1
// "SpinNormal" and "SpinSuper" end with OnNormalSpinEnded / OnSuperSpinEnded;
// layer 0 "Close" ends by closing the popup.
#include <vector>

#include "common/records/DailyRewardModels.h"
#include "common/records/JsonRecord.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Curve.h"
#include "game/ui/TarnPopup.h"

namespace engine {
class Animator;
}

namespace quill {

class DailyWheelPopup : public TarnPopup {
  public:
    static constexpr double SPIN_SECONDS = 2.5;
    static constexpr int FULL_TURNS_DEGREES = 1440;
    static constexpr int SLICE_DEGREES = 45;
    static constexpr int TICKS = 110;
    static constexpr float TICK_INTERVAL = 0.05f;
    static constexpr double SUPER_LEAD_IN = 19.0 / 12.0;
    static constexpr int SUPER_FACTOR = 10;
    static constexpr int NO_WIN = 8;

    engine::Animator* anim = nullptr;
    engine::Node* rtBoard = nullptr;
    engine::Curve curveSpin;
    engine::Node* normalSpin = nullptr;
    engine::Node* superSpin = nullptr;
    engine::Node* btnClose = nullptr;
    engine::Node* btnSpinNormal = nullptr;
    engine::Node* btnSpinSuper = nullptr;
    std::vector<engine::Node*> txtNormalValues;
    std::vector<engine::Node*> txtSuperValues;
    // Slice icons of each face, by the prize's kind (not written when absent).
    std::vector<engine::Node*> imgNormalIcons;
    std::vector<engine::Node*> imgSuperIcons;
    engine::Node* txtPriceSuper = nullptr;
    // Says what the spin won once the board stops (hidden before).
    engine::Node* txtWon = nullptr;
    int win = NO_WIN;
    bool isSuper = false;

    // The slice a roll of 0-999 wins: the first record whose p exceeds it,
    // NO_WIN when none does.
    static int WinOfRoll(int roll, const std::vector<DailyWheelDataModel>& wheel);
    // "You won 5,000 coins!": the prize times `factor` (10 on a super spin);
    // empty for a kind the wheel cannot give.
    static std::string WonText(const DailyWheelDataModel& prize, int factor);
    // How far a turn rotates the board, relative to where it starts.
    static float TurnDegrees(int slice) {
        return static_cast<float>(SLICE_DEGREES * slice - FULL_TURNS_DEGREES);
    }

    void Start() override;
    void OnClickSpinNormal();
    void OnClickSpinSuper();
    void OnNormalSpinEnded();
    void OnSuperSpinEnded();
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }

  private:
    void CalculateWin();
    void OnSpinAnswer(bool ok, bool userReplaced);
    void OnPurchased(bool success, const OrderedJson& receipt);
    void OnPurchaseReport(bool ok, bool userReplaced);
    // Turns the board onto `win`; "ItemFilled" plays `after` seconds past the stop.
    void Turn(float after);
    void RunWonAnimation();
    // A credited spin whose prize the top bar has not shown yet.
    bool _prizeUnshown = false;
    int _wonFactor = 1;  // the spin that won: free 1, super SUPER_FACTOR
    engine::Routine coSuperSpin();
};

}  // namespace quill
