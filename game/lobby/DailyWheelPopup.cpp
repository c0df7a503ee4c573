/*
 * Rolls a wheel prize on the client, reports it to the server and spins the board once the player
 * record has come back. A free spin goes from OnClickSpinNormal through OnSpinAnswer; a paid one
 * first needs a successful purchase and then passes through OnPurchased and OnPurchaseReport. Both
 * share win, which is rolled before the request and later decides where the board stops and which
 * prize is shown. The spin animations end in OnNormalSpinEnded and OnSuperSpinEnded, which reveal
 * the prize. _prizeUnshown makes sure that a credited prize is shown once, whether the spin ends
 * or the popup is closed first.
 */
#include "game/lobby/DailyWheelPopup.h"

#include <string>

#include "common/records/Define.h"
#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "common/wire/Requests.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "game/lobby/BonusRewards.h"
#include "game/lobby/LobbyHost.h"
#include "game/lobby/PlayerRequest.h"
#include "game/net/Answers.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/net/TarnWWW.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/ui/PopupParts.h"

namespace quill {

namespace {

void Enable(engine::Node* node, bool on) {
    if (!node) return;
    if (auto* b = node->GetComponent<engine::Button>()) b->SetInteractable(on);
}

// The layer lets the face swap, the spin and the closing animation be played independently of each
// other.
void Play(engine::Animator* anim, const char* state, int layer) {
    if (anim) anim->Play(state, layer);
}

const char* IconOf(ShopProductType type) {
    switch (type) {
        case ShopProductType::Coin:
            return "art/wheel/icon_coin";
        case ShopProductType::Ticket:
            return "art/wheel/icon_ticket";
        case ShopProductType::Key:
            return "art/wheel/icon_key";
        case ShopProductType::Power:
            return "art/wheel/icon_power";
        default:
            return nullptr;
    }
}

// Handles to the popup that may have gone by the time an answer comes.
DailyWheelPopup* Alive(const engine::NodeHandle& self) {
    engine::Node* node = self.Get();
    return node && !node->IsDestroyed() ? node->GetComponent<DailyWheelPopup>() : nullptr;
}

}  // namespace

// The p values are running upper bounds, not separate chances, so the records must be in ascending
// order of p. With bounds 300, 500 and 1000, a roll of 299 wins the first slice, 300 the second
// and 500 the third. The returned id is later used as an index into the wheel and as the slice's
// position on the board, so ids have to match the record order, starting at zero.
int DailyWheelPopup::WinOfRoll(int roll, const std::vector<DailyWheelDataModel>& wheel) {
    for (const DailyWheelDataModel& slice : wheel) {
        if (roll < slice.p) return slice.id;
    }
    return NO_WIN;
}

std::string DailyWheelPopup::WonText(const DailyWheelDataModel& prize, int factor) {
    const char* one = nullptr;
    const char* many = nullptr;
    switch (prize.type) {
        case ShopProductType::Coin:
            one = "Wheel_Coin", many = "Wheel_Coins";
            break;
        case ShopProductType::Ticket:
            one = "Wheel_Ticket", many = "Wheel_Tickets";
            break;
        case ShopProductType::Power:
            one = "Wheel_Power", many = "Wheel_Powers";
            break;
        case ShopProductType::Key:
            one = "Wheel_Key", many = "Wheel_Keys";
            break;
        default:
            return {};
    }
    // Widened before multiplying so that a large prize times ten can't overflow an int. The
    // product also picks the wording: a value of 1 is singular on a free spin, but 10 on a super
    // spin and so plural.
    const long long amount = static_cast<long long>(prize.value) * factor;
    // The amount and its noun are formatted first and then placed as one piece into the
    // "Wheel_Won" sentence.
    const std::string what =
        Localization::Format(amount == 1 ? one : many, {TarnMisc::ToNumberString(amount)});
    return Localization::Format("Wheel_Won", {what});
}

void DailyWheelPopup::CalculateWin() {
    win = WinOfRoll(Random::Range(0, 999), GameData::Instance().dailyWheelData);
    engine::LogInfo("Win : ", win);
}

void DailyWheelPopup::Start() {
    TarnPopup::Start();
    const auto& wheel = GameData::Instance().dailyWheelData;
    // Time left until the next free spin means none is due, so the popup opens on the paid face.
    isSuper = GameData::Instance().bonusTime.WheelBonusTimeLeft() > 0;
    parts::Show(normalSpin, !isSuper);
    parts::Show(superSpin, isSuper);
    if (isSuper) {
        Play(anim, "SwitchToSuperImmediate", 2);
        if (superSpin) engine::DoScale(*superSpin, 1, 1)->SetEase(engine::Ease::OutBack);
    }
    for (std::size_t i = 0; i < wheel.size(); ++i) {
        if (!isSuper && i < txtNormalValues.size())
            parts::SetText(txtNormalValues[i], std::to_string(wheel[i].value));
        // The super face is filled even when the free one is showing, because OnNormalSpinEnded
        // switches to it without loading anything. A slice of 500 reads 5000 here.
        if (i < txtSuperValues.size())
            parts::SetText(txtSuperValues[i], std::to_string(wheel[i].value * SUPER_FACTOR));
        // A kind without an icon leaves the layout's picture in place.
        if (const char* icon = IconOf(wheel[i].type)) {
            if (i < imgNormalIcons.size()) parts::SetPicture(imgNormalIcons[i], icon);
            if (i < imgSuperIcons.size()) parts::SetPicture(imgSuperIcons[i], icon);
        }
    }
    const std::string price = LobbyHost::Current().LocalizedPrice(Define::IAP_SUPER_WHEEL);
    // With no price from the store, the label keeps the text of the layout.
    if (!price.empty()) parts::SetText(txtPriceSuper, price);
}

// --- free spin -------------------------------------------------------------------

void DailyWheelPopup::OnClickSpinNormal() {
    // The roll comes first because the request carries win. A new click after a failed answer
    // rolls again.
    CalculateWin();
    engine::World* world = GetWorld();
    if (world) Indicator::Instance(*world).Show(true);
    engine::NodeHandle self = GetNode().Handle();
    TarnWWW::Instance().Send(api::CollectWheelBonus(PlayerRequestContext(), win),
                             [self, world](const std::optional<std::string>& text) {
                                 if (world) Indicator::Instance(*world).Hide();
                                 const api::UserOutcome out = api::ApplyUserAnswer(
                                     api::ServerAnswer::Check(text), GameData::Instance());
                                 if (DailyWheelPopup* popup = Alive(self))
                                     popup->OnSpinAnswer(out.ok, out.userReplaced);
                             });
}

void DailyWheelPopup::OnSpinAnswer(bool ok, bool userReplaced) {
    // Nothing has been changed on screen yet, so after a failure the popup stays as it was and can
    // be used again.
    if (!ok || !userReplaced) return;
    // Set before the animation starts, so closing during the spin still shows the prize.
    _prizeUnshown = true;
    _wonFactor = 1;
    Enable(btnSpinNormal, false);
    if (normalSpin) engine::DoScale(*normalSpin, 0, 0.5)->SetEase(engine::Ease::InBack);
    Play(anim, "SpinNormal", 1);
    LobbyHost::Current().PlayEffectLoops("Tick", TICKS, TICK_INTERVAL, 0);
    Turn(0.2f);
}

void DailyWheelPopup::Turn(float after) {
    if (!rtBoard) return;
    engine::NodeHandle self = GetNode().Handle();
    // The turn is relative to the current angle. Slice 3 gives 45 * 3 - 1440 = -1305 degrees,
    // which from a start at 0 ends at the same angle as 135.
    auto tween = engine::DoRotateBy(*rtBoard, TurnDegrees(win), SPIN_SECONDS);
    // An empty curve leaves the tween's own easing in use.
    if (!curveSpin.Empty()) tween->SetEase(curveSpin);
    tween->OnComplete([self, after] {
        if (self.Get()) LobbyHost::Current().PlayEffect("ItemFilled", after);
    });
}

void DailyWheelPopup::OnNormalSpinEnded() {
    // The free spin is used up, so the popup moves to the paid face and stays open for a purchase.
    isSuper = true;
    Play(anim, "SwitchToSuper", 2);
    parts::Show(normalSpin, false);
    parts::Show(superSpin, true);
    // The paid face waits two seconds before it grows in, after the switch animation has begun.
    if (superSpin) engine::DoScale(*superSpin, 1, 1)->SetDelay(2)->SetEase(engine::Ease::OutBack);
    RunWonAnimation();
}

void DailyWheelPopup::RunWonAnimation() {
    // Reached both from the end of a spin and from closing; the flag lets the first call through
    // and makes later ones do nothing.
    if (!_prizeUnshown) return;
    _prizeUnshown = false;
    engine::World* world = GetWorld();
    if (!world) return;
    const auto& wheel = GameData::Instance().dailyWheelData;
    // A roll past every bound wins no slice, and so no animation.
    std::vector<DailyWheelDataModel> won;
    // NO_WIN is 8, one past the last index of eight slices, so this range check also filters it
    // out. FlyPrizes is still called with the empty list, which lets the top bar's figures count
    // at once.
    if (win >= 0 && win < static_cast<int>(wheel.size())) won.push_back(wheel[win]);
    if (!won.empty()) {
        const std::string text = WonText(won.front(), _wonFactor);
        parts::SetText(txtWon, text);
        parts::Show(txtWon, !text.empty());
    }
    FlyPrizes(*world, &GetNode(), won, true);
}

// --- super spin ----------------------------------------------------------------------

void DailyWheelPopup::OnClickSpinSuper() {
    engine::World* world = GetWorld();
    if (world) Indicator::Instance(*world).Show(true);
    engine::NodeHandle self = GetNode().Handle();
    // No prize is rolled yet: that waits for the store to report success, so a cancelled purchase
    // leaves win untouched.
    LobbyHost::Current().PerformIAP(Define::IAP_SUPER_WHEEL,
                                    [self, world](bool success, const OrderedJson& receipt) {
                                        if (world) Indicator::Instance(*world).Hide();
                                        if (DailyWheelPopup* popup = Alive(self))
                                            popup->OnPurchased(success, receipt);
                                    });
}

void DailyWheelPopup::OnPurchased(bool success, const OrderedJson& receipt) {
    if (!success) return;
    CalculateWin();
    engine::World* world = GetWorld();
    if (world) Indicator::Instance(*world).Show(true);
    engine::NodeHandle self = GetNode().Handle();
    // The receipt and the rolled slice travel in the same request, so the server credits the prize
    // together with the purchase.
    TarnWWW::Instance().Send(
        api::SuperWheelCashPurchase(PlayerRequestContext(), Define::IAP_SUPER_WHEEL, win, receipt),
        [self, world](const std::optional<std::string>& text) {
            if (world) Indicator::Instance(*world).Hide();
            const api::PurchaseOutcome out =
                api::ApplyPurchase(api::ServerAnswer::Check(text), GameData::Instance());
            // Credited: confirm at the store even if the popup has gone. Not
            // credited: the store keeps it pending for a later delivery.
            if (out.ok && out.userReplaced)
                LobbyHost::Current().ConsumeProduct(Define::IAP_SUPER_WHEEL);
            if (DailyWheelPopup* popup = Alive(self))
                popup->OnPurchaseReport(out.ok, out.userReplaced);
        });
}

void DailyWheelPopup::OnPurchaseReport(bool ok, bool userReplaced) {
    if (!ok || !userReplaced) return;
    _prizeUnshown = true;
    // Kept for the won text, which multiplies the slice's value by it when the spin ends.
    _wonFactor = SUPER_FACTOR;
    Enable(btnSpinSuper, false);
    // The close button rests until OnSuperSpinEnded. The back key still reaches OnClickClose,
    // which then shows the prize early.
    Enable(btnClose, false);
    if (superSpin) engine::DoScale(*superSpin, 0, 1)->SetEase(engine::Ease::InBack);
    Play(anim, "SpinSuper", 1);
    StartRoutine(coSuperSpin());
}

engine::Routine DailyWheelPopup::coSuperSpin() {
    co_await engine::WaitSeconds(SUPER_LEAD_IN);
    // Turn rotates relative to where the board stands, and an earlier free spin leaves it on its
    // own slice. Starting from 0 makes the stop depend on win alone.
    if (rtBoard) rtBoard->SetRotation(0);
    LobbyHost::Current().PlayEffect("Item");
    Turn(0.5f);
}

void DailyWheelPopup::OnSuperSpinEnded() {
    Enable(btnClose, true);
    RunWonAnimation();
}

// --- closing -----------------------------------------------------------------------

void DailyWheelPopup::OnClickClose() {
    // Closed mid-spin: the prize is already credited, so the bar shows it now
    // rather than never.
    RunWonAnimation();
    // All three buttons are switched off so that no spin or second close can be clicked while the
    // closing animation plays.
    Enable(btnSpinNormal, false);
    Enable(btnSpinSuper, false);
    Enable(btnClose, false);
    // The "Close" animation ends the popup itself; without that state it has to be closed
    // directly.
    if (anim && anim->HasState("Close")) {
        anim->Play("Close", 0);
    } else {
        Close();
    }
}

}  // namespace quill
