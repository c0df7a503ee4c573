// The power meter side of the round scene.
#include <utility>

#include "common/records/Define.h"
#include "common/util/TarnMisc.h"
#include "engine/app/App.h"
#include "engine/input/Input.h"
#include "engine/node/Node.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "game/net/GameData.h"
#include "game/round/Card.h"
#include "game/round/GameScene.h"
#include "game/round/RoundHost.h"
#include "game/ui/Widgets.h"

namespace quill {

namespace {
const char* GameItemSprite(ItemType item) {
    switch (item) {
        case ItemType::Coin:
            return "gameItemCoin";
        case ItemType::Chest:
            return "gameItemChest";
        case ItemType::DaubSingle:
            return "gameItemDaubSingle";
        case ItemType::DaubDouble:
            return "gameItemDaubDouble";
        case ItemType::Bomb:
            return "gameItemBomb";
        case ItemType::Instant:
            return "gameItemInstant";
        case ItemType::Shop:
            return "gameItemStore";
        case ItemType::None:
            break;
    }
    return "gameItemNone";
}
}  // namespace

// The count is worked out from the user's items and those used this round, so this must be called
// after either changes; OnClickPower does so after SpendPower.
void GameScene::WritePowerCount() {
    GameData& data = GameData::Instance();
    SetLabel(txtPowerCount,
             "x" + TarnMisc::ToNumberString(PowerMeter::ItemsLeft(data.user, data.usedProperty)));
}

void GameScene::SetupPower() {
    WritePowerCount();
    if (powerLightYellow) {
        engine::DoScaleX(*powerLightYellow, 0.5f, 1.0)->SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void GameScene::ChargePower() {
    const PowerMeter::Charge c = _core.ChargePower();
    if (!c.moved) return;
    // Power is read after the charge, so power - 1 is the step before it: when it has become 3,
    // the fill and the lights run from step 2 to step 3.
    const int power = Meter().Power();
    if (powerFill) {
        engine::Node* fill = powerFill;
        engine::DoFloat(*fill, PowerMeter::FillAmount(power - 1), PowerMeter::FillAmount(power),
                        0.2, [fill](float v) { SetFill(fill, v); });
    }
    for (engine::Node* light : {powerLightMint, powerLightYellow}) {
        if (!light) continue;
        light->SetActive(true);
        light->SetPositionX(PowerMeter::LightX(power - 1));
        engine::DoMoveX(*light, PowerMeter::LightX(power), 0.2);
    }
    if (c.filled) {
        ShowPowerItem();
        if (powerBrighter)
            engine::DoFade(*powerBrighter, 0.27f, 0.3)->SetLoops(-1, engine::LoopType::Yoyo);
        Show(powerParticle, true);
        Host().PlayEffect("ItemFilled");
    }
}

void GameScene::SetPowerItem() {
    _core.RepickPowerItem();
    ShowPowerItem();
}

void GameScene::ShowPowerItem() {
    const ItemType item = Meter().Item();
    SetSprite(itemImage, GameItemSprite(item), true);
    if (item != ItemType::Shop) Show(itemNoneAdditive, false);
    if (itemImage) {
        // A pulse from an earlier item may still run. It is stopped and the scale put back to 1,
        // or the tweens would pile up and start from a scale caught mid-pulse.
        engine::KillTweens(*itemImage);
        itemImage->SetScale(1.0f);
        engine::DoScale(*itemImage, 1.2f, 0.75)->SetLoops(-1, engine::LoopType::Yoyo);
    }
}

void GameScene::OnClickPower() {
    if (Meter().Item() == ItemType::None) return;
    if (Meter().Item() == ItemType::Shop) {
        // A tap on the button while the shop is open closes it, as any tap
        // does at its press. Clicks come before the frame's updates, so a
        // tap pressed within this frame has its press handled here first.
        engine::App* app = engine::App::Current();
        if (app && app->GetInput().PointerPressedThisFrame() && !_pressHandled) {
            OnTouchStart();
            // Update runs after this click in the same frame; without the flag its own
            // OnTouchStart would close the shop opened just below.
            _pressHandled = true;
        }
        // The flag is true when this tap's press closed the shop: the click then clears it and
        // opens nothing, and the next tap can open the shop again.
        if (!std::exchange(_pressClosedMiniShop, false)) ShowMiniShop();
        return;
    }
    // One item covers every card, those with a bingo too; the rules end its
    // cool time 20 s on.
    _core.SpendPower();

    SetFill(powerFill, 0);
    StartPowerCoolTime();
    Show(powerLightMint, false);
    Show(powerLightYellow, false);
    if (powerBrighter) {
        // The fade from ChargePower loops without end, so it is stopped before the alpha is set to
        // 0; a live one would write over it.
        engine::KillTweens(*powerBrighter, true);
        powerBrighter->SetColor({1, 1, 1, 0});
    }
    Show(powerParticle, false);
    SetSprite(itemImage, GameItemSprite(ItemType::None), false);
    Show(itemNoneAdditive, true);
    if (itemImage) {
        engine::KillTweens(*itemImage);
        itemImage->SetSize({64, 64});
        itemImage->SetScale(1.0f);
    }
    WritePowerCount();
    Host().PlayEffect("Item");
}

void GameScene::StartPowerCoolTime() {
    if (imgCoolTime) {
        imgCoolTime->SetActive(true);
        SetGroupAlpha(imgCoolTime, 0);
        engine::DoFade(*imgCoolTime, 1.0f, 0.1);
    }
    // The bar's tween is the cool time's clock; it runs on the scene so the
    // meter recovers even without a bar on screen.
    engine::Node* bar = imgCoolTimeBar;
    SetFill(bar, 1);
    engine::Node* panel = imgCoolTime;
    engine::NodeHandle panelHandle = panel ? panel->Handle() : engine::NodeHandle();
    // Here the tween draws the bar from full to empty; its completion fades the panel for 0.1 s
    // and then hides it. The panel is held by handle, as it may be gone by the time the callbacks
    // run.
    engine::DoFloat(GetNode(), 1.0f, 0.0f, Define::ItemCoolTime,
                    [bar](float v) { SetFill(bar, v); })
        ->SetEase(engine::Ease::Linear)
        ->OnComplete([panelHandle] {
            if (engine::Node* p = panelHandle.Get()) {
                engine::DoFade(*p, 0.0f, 0.1)->OnComplete([panelHandle] {
                    if (engine::Node* q = panelHandle.Get()) q->SetActive(false);
                });
            }
        });
    if (rtCoolTimeEndPoint) {
        rtCoolTimeEndPoint->SetColor(engine::Color::White());
        rtCoolTimeEndPoint->SetPositionX(62);
        // The fade starts at 18 s and takes 1 s, so the point vanishes at 19 s just as it reaches
        // -62; when the fade begins it is at about -55.5.
        engine::DoMoveX(*rtCoolTimeEndPoint, -62, 19.0)->SetEase(engine::Ease::Linear);
        engine::DoFade(*rtCoolTimeEndPoint, 0.0f, 1.0)->SetDelay(18.0);
    }
}

bool GameScene::IsMiniShopShown() const {
    return miniShop && miniShop->ActiveSelf();
}

void GameScene::ShowMiniShop() {
    SetLabel(txtMiniShopCoin, TarnMisc::ToNumberString(GameData::Instance().user.coin));
    if (miniShop) engine::KillTweens(*miniShop);
    if (IsMiniShopShown()) {
        HideMiniShop();
    } else if (miniShop) {
        // fillMiniShop is tested first, so the filled flag is not set while no filler exists; once
        // set, later openings reuse the elements.
        if (fillMiniShop && !std::exchange(_miniShopFilled, true))
            fillMiniShop(*miniShop, PopupParent(), [this] { OnMiniShopPurchased(); });
        miniShop->SetActive(true);
        engine::DoScaleY(*miniShop, 1.0f, 0.3)->SetEase(engine::Ease::OutBack);
    }
    // The old timer is stopped, so a new opening gets its full 3 s: opened at 0 and again at 2,
    // the shop closes at 5, not at 3.
    StopRoutine(_miniShopHide);
    _miniShopHide = StartRoutine(DelayHideMiniShop());
}

void GameScene::HideMiniShop() {
    if (!miniShop) return;
    engine::KillTweens(*miniShop);
    engine::NodeHandle h = miniShop->Handle();
    engine::DoScaleY(*miniShop, 0.0f, 0.3)->SetEase(engine::Ease::InBack)->OnComplete([h] {
        if (engine::Node* n = h.Get()) n->SetActive(false);
    });
}

engine::Routine GameScene::DelayHideMiniShop() {
    co_await engine::WaitSeconds(3);
    HideMiniShop();
}

// Closes at once without a tween and notes whether it did, which OnClickPower reads at the click
// of the same tap. A shown shop implies that miniShop is set, so the lines after the return need
// no null check.
void GameScene::OnTouchStart() {
    _pressClosedMiniShop = IsMiniShopShown();
    if (!_pressClosedMiniShop) return;
    engine::KillTweens(*miniShop);
    miniShop->SetActive(false);
}

void GameScene::OnMiniShopPurchased() {
    if (miniShop) miniShop->SetActive(false);
    GameData& data = GameData::Instance();
    // With no items left the meter keeps the item it has; otherwise the count is written again and
    // a new item is picked to take the place of the old.
    if (PowerMeter::ItemsLeft(data.user, data.usedProperty) > 0) {
        WritePowerCount();
        SetPowerItem();
    }
}

void GameScene::ShowItemShop() {
    Host().OpenShop(3, PopupParent(), [this] {
        GameData& data = GameData::Instance();
        if (PowerMeter::ItemsLeft(data.user, data.usedProperty) > 0) SetPowerItem();
    });
}

void GameScene::ShowKeyShop() {
    Host().OpenShop(4, PopupParent(), {});
}

}  // namespace quill
