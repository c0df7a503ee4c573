/*
 * Plays the practice round as a fixed script. The builder lays out the card, the ball rack, the
 * power meter and the panels, and gives each control the player has to press a listener that asks
 * for the next step. Start runs step 1 after a short wait; from there the presses drive DoStep
 * through three called numbers, the power button, the bingo and the end panel, and step 7 reports
 * the tutorial and returns to the lobby. DoStep only ever raises _step, and it enables one control
 * at a time. Both keep the player on the script's path.
 */
#include "game/round/tutorial/TutoGameScene.h"

#include <array>
#include <string>

#include "common/records/Define.h"
#include "common/wire/Requests.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/net/GameData.h"
#include "game/net/GameDataRequests.h"
#include "game/net/Indicator.h"
#include "game/round/Ball.h"
#include "game/round/BallStack.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/round/GameScene.h"
#include "game/round/PowerMeter.h"
#include "game/round/RoundHost.h"
#include "game/round/Winner.h"
#include "game/round/tutorial/TutorialReportStore.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/SceneFlow.h"
#include "game/shell/settings/SettingPopup.h"
#include "game/shell/startup/AppInfo.h"
#include "game/shell/startup/Localization.h"
#include "game/ui/BackKey.h"
#include "game/ui/Palette.h"
#include "game/ui/PopupParts.h"
#include "game/ui/Widgets.h"

namespace quill {
namespace {

// The practice card: N holds the three calls (positions 10, 11 and 14), the
// free centre and position 13, which the free daub of step 5 takes, so the
// N column is the bingo.
constexpr std::array<int, CARD_CELL_COUNT> CARD_NUMBERS = {
    5,  12, 3,  9,  14,  // B
    22, 17, 28, 19, 26,  // I
    32, 43, 38, 40, 35,  // N
    51, 47, 58, 55, 60,  // G
    66, 74, 62, 70, 68,  // O
};
// Indexes run through the card column by column, five to each: 10 / 5 = 2 is the N column, so 10
// is its first cell, holding 32, and 14 its last, holding 35. Each step calls a number and points
// at its cell, so the NUMBER constants and these entries have to change together.
constexpr int CELL_1 = 10, CELL_2 = TutoGameScene::COIN_INDEX, CELL_3 = 14;

// The centre of the node's rectangle in world space, which stays right for nodes inside scaled
// parents such as the card and the meter.
engine::Vec2 Centre(const engine::Node& node) {
    return node.LocalToWorld().Apply(node.LocalRect().Center());
}

engine::Node* Sprite(engine::Node& parent, const std::string& name, const std::string& sprite,
                     engine::Vec2 at = {0, 0}) {
    engine::Node* n = parent.CreateChild(name);
    n->AddComponent<engine::Image>();
    SetSprite(n, sprite, true);
    n->SetPosition(at);
    return n;
}

// Returns the node so that it can be hidden in the same expression that creates it.
engine::Node* Hidden(engine::Node* n) {
    n->SetActive(false);
    return n;
}

// Walks the whole subtree and takes each graphic out of the raycast, so that presses reach what
// lies beneath. Children added afterwards are not covered, so call it once the subtree is
// complete.
void PassPresses(engine::Node& node) {
    for (const auto& c : node.Components()) {
        if (auto* g = dynamic_cast<engine::Graphic*>(c.get())) g->raycastTarget = false;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) PassPresses(*node.Child(i));
}

engine::Button* ButtonOf(engine::Node* node) {
    return node ? node->GetComponent<engine::Button>() : nullptr;
}

// Does nothing for a null node or one without a button, which spares the steps their own tests.
void Enable(engine::Node* node, bool on) {
    if (engine::Button* b = ButtonOf(node)) b->SetInteractable(on);
}

std::string Art(const std::string& file) {
    return "art/tutorial/" + file;
}

}  // namespace

void TutoGameScene::ActiveTrue(engine::Node* node) {
    Show(node, true);
}

void TutoGameScene::ActiveFalse(engine::Node* node) {
    Show(node, false);
}

// Clears the calls of an earlier round before the script adds its first number.
void TutoGameScene::Awake() {
    GameData::Instance().calledNumbers.clear();
}

void TutoGameScene::Start() {
    RoundHost::Current().ShowTopBar(false);
    StartRoutine(coStart());
}

// The coin appears on its cell 0.3 seconds in and the first call follows 0.3 seconds later, so the
// player sees the bare card, then the coin, then the instruction.
engine::Routine TutoGameScene::coStart() {
    if (powerLightYellow)
        engine::DoScaleX(*powerLightYellow, 0.5f, 1.0)->SetLoops(-1, engine::LoopType::Yoyo);
    co_await engine::WaitSeconds(0.3);
    if (card) card->SetItemIndex(CellItem::Coin, COIN_INDEX);
    co_await engine::WaitSeconds(0.3);
    DoStep(1);
}

// The control the current step waits for, for instance btnCell2 during step 2. Null before step 1
// and again after step 6, when nothing more is to be pressed.
engine::Node* TutoGameScene::Highlighted() const {
    switch (_step) {
        case 1:
            return btnCell1;
        case 2:
            return btnCell2;
        case 3:
            return btnCell3;
        case 4:
            return btnPower;
        case 5:
            return btnBingo;
        case 6:
            return btnEnd;
        default:
            return nullptr;
    }
}

// Moves the one instruction box to its new place and unfolds it from zero height. The text is
// looked up by its term, and without a box the call does nothing.
void TutoGameScene::ShowBox(const char* term, float x, float y, float width, float height) {
    if (!rtTutorialBox) return;
    // A quick press can bring the next step while the box is still unfolding; the old tween would
    // go on writing the scale next to the new one.
    engine::KillTweens(*rtTutorialBox);
    rtTutorialBox->SetActive(true);
    rtTutorialBox->SetScale({1, 0});
    rtTutorialBox->SetPosition({x, y});
    rtTutorialBox->SetSize({width, height});
    if (txtTutorial) {
        // The text keeps a margin of 28 at each side and 14 above and below: a 480 x 120 box
        // leaves 424 x 92.
        txtTutorial->SetSize({width - 56, height - 28});
        SetLabel(txtTutorial, Localization::Get(term));
    }
    engine::DoScaleY(*rtTutorialBox, 1.0f, 0.3);
}

// Puts the hand, and with marker also the ring, on the control's centre. Steps that point at a
// cell show the ring; the power and bingo buttons get the hand alone.
void TutoGameScene::PointAt(engine::Node* control, bool mirrored, bool marker) {
    if (!control) return;
    const engine::Vec2 at = Centre(*control);
    if (arrow) {
        arrow->SetActive(true);
        // Mirrored: the hand comes from the left, for the power button at the edge.
        arrow->SetScale({mirrored ? -1.0f : 1.0f, 1.0f});
        // Set in world space, because the controls hang under different scaled parents while the
        // hand hangs under the root.
        arrow->SetWorldPosition(at);
    }
    if (tutoPoint) {
        tutoPoint->SetActive(marker);
        tutoPoint->SetWorldPosition(at);
    }
}

void TutoGameScene::DoStep(int step) {
    // Drops repeated and outdated requests: in step 3, another request for step 2 changes nothing.
    // A jump ahead would pass this test, so the order also rests on each step disabling the
    // control it has just used.
    if (step <= _step || step > LAST_STEP) return;
    _step = step;
    engine::LogInfo("Tutorial step ", step);
    RoundHost& host = RoundHost::Current();
    switch (step) {
        case 1:
            CallNumber(NUMBER_1);
            Enable(btnCell1, true);
            PointAt(btnCell1, false, true);
            ShowBox("Tutorial_3", 200, 95, 480, 120);
            break;
        case 2:
            Enable(btnCell1, false);
            // Each of the three daubed cells adds one charge, here and in steps 3 and 4.
            ChargePower();
            CallNumber(NUMBER_2);
            Enable(btnCell2, true);
            PointAt(btnCell2, false, true);
            ShowBox("Tutorial_4", 200, 22, 480, 190);
            break;
        case 3:
            Enable(btnCell2, false);
            ChargePower();
            // Step 3 follows the press on the coin's cell: the coin is taken off the cell and its
            // collecting animation starts from that cell's position.
            if (card && btnCell2) {
                card->SetItemIndex(CellItem::None, COIN_INDEX);
                card->ItemGetAnimation(CellItem::Coin, btnCell2->Position());
            }
            CallNumber(NUMBER_3);
            Enable(btnCell3, true);
            PointAt(btnCell3, false, true);
            ShowBox("Tutorial_5", 200, -200, 480, 190);
            break;
        case 4:
            Enable(btnCell3, false);
            ChargePower();
            // The power button opens only now, after the third charge has been added.
            Enable(btnPower, true);
            PointAt(btnPower, true, false);
            ShowBox("Tutorial_6", 180, 95, 480, 190);
            break;
        case 5:
            Enable(btnPower, false);
            // Using the power empties the meter, so everything ChargePower lit up is put back:
            // fill, lights, glow, sparks and the item picture.
            _power = 0;
            SetFill(powerFill, 0);
            Show(powerLightMint, false);
            Show(powerLightYellow, false);
            if (powerBrighter) {
                // The glow fades in an endless loop, which would overwrite the cleared colour if
                // it were not stopped first. The same goes for the pulsing item picture below.
                engine::KillTweens(*powerBrighter);
                powerBrighter->SetColor({1, 1, 1, 0});
            }
            Show(powerParticle, false);
            if (itemImage) {
                engine::KillTweens(*itemImage);
                SetSprite(itemImage, "gameItemNone", true);
                itemImage->SetScale(1.0f);
            }
            // The free daub goes to the last open cell of the N column: 10, 11 and 14 were called
            // and 12 is the free centre, so 13 completes it.
            if (card) card->SetItemIndex(CellItem::Daub, DAUB_INDEX);
            host.PlayEffect("Item");
            // The button changes from its grey picture to the normal one as it is enabled, which
            // shows that the bingo can be claimed.
            if (card) SetSprite(btnBingo, card->spBingoDefault, false);
            Enable(btnBingo, true);
            PointAt(btnBingo, false, false);
            ShowBox("Tutorial_7", 200, -220, 480, 120);
            break;
        case 6: {
            // The claim button gives way to the card's bingo picture, so it cannot be pressed a
            // second time.
            Show(btnBingo, false);
            if (card) Show(card->bingo, true);
            if (winnerContainer) {
                engine::Node* row = MakeFromTemplate(GameScene::GAME_WINNER, *winnerContainer);
                // The rank is read after the row has joined the list, so the first row finds one
                // child and gets rank 1.
                if (row) {
                    row->SetScale(1.0f);
                    if (auto* winner = row->GetComponent<Winner>())
                        winner->SetRank(static_cast<int>(winnerContainer->ChildCount()), true);
                }
            }
            host.PlayVoiceC("Waa");
            Show(arrow, false);
            Show(tutoPoint, false);
            if (rtTutorialBox) {
                // Stops an unfolding that may still be running before the box is hidden.
                engine::KillTweens(*rtTutorialBox);
                rtTutorialBox->SetActive(false);
            }
            Show(tutorialEnd, true);
            // Looked up by the name the builder gives it. The panel grows from nothing, and the
            // OutBack ease carries it slightly past full size before it settles.
            if (engine::Node* panel = tutorialEnd ? tutorialEnd->Find("panel") : nullptr) {
                panel->SetScale(0.0f);
                engine::DoScale(*panel, 1.0f, 0.3)->SetEase(engine::Ease::OutBack);
            }
            break;
        }
        case 7:
            // With the button off and _step at 7, the report goes out once from this screen.
            Enable(btnEnd, false);
            Report();
            break;
        default:
            break;
    }
}

// Sends the finished tutorial through the report store and goes to the lobby when the store
// answers, whatever the outcome.
void TutoGameScene::Report() {
    if (Indicator* busy = Indicator::Instance()) busy->Show(true);
    GameData& data = GameData::Instance();
    const api::ApiRequest report =
        api::FinishTutorial(api::ForPlayer(AppInfo::DeviceContext(), data, std::nullopt));
    // The answer may come after the player has left by another way. The indicator is cleared in
    // any case, but the fade to the lobby runs only while this node still exists.
    engine::NodeHandle self = GetNode().Handle();
    TutorialReportStore::Default().Send(report, [self, this](TutorialReportStore::Resend outcome) {
        if (Indicator* busy = Indicator::Instance()) busy->Hide();
        if (!self.Get()) return;
        // Kept or not, the practice round is over: a kept report goes out
        // again at the next start.
        engine::LogInfo("Tutorial finished: ", outcome == TutorialReportStore::Resend::Accepted
                                                   ? "reported"
                                                   : "report not taken");
        SceneFlow::FadeScene(Define::SCENE_LOBBY);
    });
}

// Records the number, speaks it and drops a ball onto the rack. The ball comes from the template,
// or is a plain node with a Ball component when there is none, so the script goes on without the
// art.
void TutoGameScene::CallNumber(int number) {
    GameData::Instance().calledNumbers.push_back(number);
    RoundHost::Current().PlayVoice(std::to_string(number));
    engine::Node& box = ballBox ? *ballBox : GetNode();
    engine::Node* node = MakeFromTemplate(GameScene::GAME_BALL, box);
    if (!node) node = box.CreateChild("Ball");
    // The start point is up and to the left of the rack's first place, from where the ball flies
    // in.
    node->SetPosition({-300, 200});
    node->SetScale(1.0f);
    Ball* ball = node->GetComponent<Ball>();
    if (!ball) ball = node->AddComponent<Ball>();
    ball->SetNumber(number);
    // The newest ball goes to the front, so an index in _balls is also the ball's place on the
    // rack, with 0 for the latest call.
    _balls.insert(_balls.begin(), node);

    // One ball too many pushes out the oldest. It leaves the list at once, so the loop below does
    // not move it while it flies off.
    if (_balls.size() > static_cast<std::size_t>(BallStack::RACK_SIZE)) {
        engine::Node* oldest = _balls.back();
        _balls.pop_back();
        // The target is worked out after this jump: a ball at height 0 is set to 42 and then rises
        // to 142.
        oldest->SetPositionY(oldest->Position().y + 42);
        // The tween's end may come after the ball is already gone, so it is reached through a
        // handle and not a plain pointer.
        engine::NodeHandle h = oldest->Handle();
        engine::DoMoveY(*oldest, oldest->Position().y + 100, 0.5)
            ->SetEase(engine::Ease::InBack)
            ->OnComplete([h] {
                if (auto* n = h.Get()) n->Destroy();
            });
    }
    for (std::size_t i = 0; i < _balls.size(); ++i) {
        engine::Node& b = *_balls[i];
        // The new ball lands after 0.3 seconds. Its squash starts at 0.2 and takes 0.1 each way,
        // so it is flattest on landing and round again at 0.4. The older balls slide one place on
        // and shrink to 0.85.
        if (i == 0) {
            engine::DoScaleY(b, 0.7f, 0.1)->SetDelay(0.2)->SetLoops(2, engine::LoopType::Yoyo);
            engine::DoMove(b, {BallStack::BallX(0), 0}, 0.3);
        } else {
            engine::DoMoveX(b, BallStack::BallX(static_cast<int>(i)), 0.4);
            engine::DoScale(b, 0.85f, 0.3);
        }
    }
}

// Adds one charge and moves the meter from the previous level to the new one. Charges beyond FULL
// still count up but show nothing.
void TutoGameScene::ChargePower() {
    ++_power;
    if (_power > PowerMeter::FULL) return;
    const float from = PowerMeter::FillAmount(_power - 1), to = PowerMeter::FillAmount(_power);
    if (powerFill) {
        // A local copy, so the tween's function holds the node it runs on and does not reach
        // through the scene.
        engine::Node* fill = powerFill;
        engine::DoFloat(*fill, from, to, 0.2, [fill](float v) { SetFill(fill, v); });
    }
    for (engine::Node* light : {powerLightMint, powerLightYellow}) {
        if (!light) continue;
        light->SetActive(true);
        // The lights are first set to the edge of the old level and then moved to the new one in
        // the same 0.2 seconds as the fill, so they travel with its end.
        light->SetPositionX(PowerMeter::LightX(_power - 1));
        engine::DoMoveX(*light, PowerMeter::LightX(_power), 0.2);
    }
    // Everything below belongs to the full meter: the daub item starts to pulse, the glow to fade
    // in and out, and the sparks appear. Step 5 ends all of it.
    if (_power < PowerMeter::FULL) return;
    if (itemImage) {
        SetSprite(itemImage, "gameItemDaubSingle", true);
        itemImage->SetScale(1.0f);
        engine::DoScale(*itemImage, 1.2f, 0.75)->SetLoops(-1, engine::LoopType::Yoyo);
    }
    if (powerBrighter)
        engine::DoFade(*powerBrighter, 0.27f, 0.3)->SetLoops(-1, engine::LoopType::Yoyo);
    Show(powerParticle, true);
}

// Leaving is asked about in a popup first; nothing is reported or changed here.
void TutoGameScene::OnClickLobby() {
    RoundHost::Current().OpenPopup(PrefabPool::POPUP_LEAVE_GAME, uiPopup ? *uiPopup : GetNode());
}

void TutoGameScene::ShowSettingPopup() {
    engine::Node* popup =
        RoundHost::Current().OpenPopup(PrefabPool::POPUP_SETTING, uiPopup ? *uiPopup : GetNode());
    // One card only: the card layout switch means nothing here.
    if (auto* settings = popup ? popup->GetComponent<SettingPopup>() : nullptr)
        Show(settings->btn4Cards, false);
}

// Builds the whole practice screen and returns its component with the fields filled. Siblings are
// created from back to front, so the instruction box, the hand and the end panel lie above the
// card and the meter, and the popups lie above them all.
TutoGameScene* BuildTutoGameScene(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    engine::Node* background = parts::Picture(root, "background", "art/rooms/background_0");
    background->SetSize(engine::REFERENCE_SIZE);
    background->GetComponent<engine::Image>()->raycastTarget = false;
    // Added early because the listeners further down capture this pointer.
    auto* scene = root.AddComponent<TutoGameScene>();

    // The rack of called balls.
    engine::Node* rack = Sprite(root, "ballBox", "ballRack", {0, 283});
    rack->SetScale(0.62f);
    scene->ballBox = rack;

    // The winners list, empty until the player's own bingo.
    engine::Node* winners = Sprite(root, "winners", "winnersPanel", {-492, -40});
    winners->SetScale(0.75f);
    // In the panel's dark well, below its title.
    engine::Node* list = winners->CreateChild("winnerContainer");
    list->SetSize({170, 390});
    list->SetPosition({0, -30});
    auto* rows = list->AddComponent<engine::LayoutGroup>();
    rows->kind = engine::LayoutGroup::Kind::Vertical;
    rows->spacing = 2;
    rows->childAlignment = {0.5f, 0};
    scene->winnerContainer = list;

    // The card, laid out with the scene rather than dealt.
    engine::Node* cardNode = MakeFromTemplate(GameScene::GAME_CARD, root);
    // Without the template a bare node takes its place, and the Card component is added below if
    // it is missing.
    if (!cardNode) cardNode = root.CreateChild("Bingo Card");
    cardNode->SetName("Bingo Card 1");
    // Left of every instruction box the script places.
    cardNode->SetPosition({-250, -42});
    cardNode->SetScale(0.85f);
    Card* card = cardNode->GetComponent<Card>();
    if (!card) card = cardNode->AddComponent<Card>();
    // Set before InitCard, so the card already counts as the tutorial's while its cells are
    // filled.
    card->isTutorialCard = true;
    card->SetCardNumber(1);
    card->InitCard(CARD_NUMBERS);
    scene->card = card;
    // All cells start disabled; DoStep opens them one by one, so no number can be daubed out of
    // turn.
    for (int i = 0; i < card->CellCount(); ++i) Enable(&card->GetCell(i)->GetNode(), false);
    scene->btnCell1 = &card->GetCell(CELL_1)->GetNode();
    scene->btnCell2 = &card->GetCell(CELL_2)->GetNode();
    scene->btnCell3 = &card->GetCell(CELL_3)->GetNode();
    scene->btnCell1->SetName("btnCell1");
    scene->btnCell2->SetName("btnCell2");
    scene->btnCell3->SetName("btnCell3");
    // The cell daubs itself first (its own listener), then the script moves on.
    const std::pair<engine::Node*, int> cells[] = {
        {scene->btnCell1, 2}, {scene->btnCell2, 3}, {scene->btnCell3, 4}};
    for (auto [node, step] : cells) {
        // Lambdas could not capture structured bindings directly before C++20, so the step goes
        // into a plain int. Each listener asks for the step after its own cell: the first cell
        // belongs to step 1 and asks for 2.
        const int next = step;
        if (engine::Button* b = ButtonOf(node))
            b->AddListener([scene, next] { scene->DoStep(next); });
    }
    scene->btnBingo = card->btnBingo;
    if (engine::Button* b = ButtonOf(card->btnBingo)) {
        // The claim is the script's: the card's own check is not asked.
        b->RemoveAllListeners();
        b->AddListener([scene] { scene->DoStep(6); });
        // Closed and grey until step 5 has completed the column.
        b->SetInteractable(false);
    }
    SetSprite(card->btnBingo, card->spBingoGray, false);

    // The power meter, as in the round.
    engine::Node* meter = Sprite(root, "power", "powerFrame", {482, -40});
    meter->SetScale(0.76f);
    engine::Node* button = Sprite(*meter, "btnPower", "powerButton", {0, 23});
    // The press uses the power by asking for step 5, which places the free daub itself.
    button->AddComponent<engine::Button>()->AddListener([scene] { scene->DoStep(5); });
    Enable(button, false);
    scene->btnPower = button;
    scene->itemImage = Sprite(*meter, "itemImage", "gameItemNone", {0, 23});
    scene->powerBrighter = Sprite(*meter, "powerBrighter", "powerBrighter", {0, 23});
    // Starts fully transparent; ChargePower fades it up once the meter is full.
    scene->powerBrighter->SetColor({1, 1, 1, 0});
    scene->powerFill = Sprite(*meter, "powerFill", "powerFill", {0, -55});
    if (auto* img = scene->powerFill->GetComponent<engine::Image>()) {
        // Filled sideways from 0, so that SetFill can show the charge as a share of the bar's
        // width.
        img->fillMethod = engine::FillMethod::Horizontal;
        img->SetFillAmount(0);
    }
    scene->powerLightMint = Hidden(Sprite(*meter, "powerLightMint", "powerLightMint", {-64, -55}));
    scene->powerLightYellow =
        Hidden(Sprite(*meter, "powerLightYellow", "powerLightYellow", {-64, -55}));
    scene->powerParticle = Hidden(meter->CreateChild("powerParticle"));
    for (engine::Vec2 at : {engine::Vec2{-40, 60}, engine::Vec2{45, 70}, engine::Vec2{50, 10}})
        Sprite(*scene->powerParticle, "spark", "powerParticle", at);
    // The siblings created after the button lie over it and would catch its presses. The loop
    // starts one past the button's own index to leave the button pressable, and it runs after the
    // sparks are made so that they are covered as well.
    for (std::size_t i = button->SiblingIndex() + 1; i < meter->ChildCount(); ++i)
        PassPresses(*meter->Child(i));

    // The instruction box.
    engine::Node* box = Hidden(parts::Picture(root, "rtTutorialBox", Art("box")));
    box->GetComponent<engine::Image>()->raycastTarget = false;
    scene->rtTutorialBox = box;
    scene->txtTutorial =
        parts::Label(*box, "txtTutorial", "", {0, 0}, 24, palette::INK, {424, 92}, true);
    // Called after the label is added, so that the text lets presses through too.
    PassPresses(*box);

    // The ring on the cell to daub and the tapping hand; neither takes presses.
    engine::Node* point = Hidden(parts::Picture(root, "tutoPoint", Art("highlight")));
    // The pulse is started once here and loops without end; the steps only move, show and hide the
    // ring.
    engine::DoScale(*point, 1.15f, 0.5)->SetLoops(-1, engine::LoopType::Yoyo);
    engine::DoFade(*point, 0.55f, 0.5)->SetLoops(-1, engine::LoopType::Yoyo);
    PassPresses(*point);
    scene->tutoPoint = point;
    // An empty parent carries the hand: PointAt places and mirrors the parent, while the tapping
    // moves the picture inside it, so the two never write the same position.
    engine::Node* arrow = Hidden(root.CreateChild("arrow"));
    // The fingertip sits 35 left of and 54 above the picture's centre: the
    // hand rests below and to the right of the point and taps onto it.
    engine::Node* hand = parts::Picture(*arrow, "hand", Art("hand"), {46, -66});
    // At full size the fingertip goes from (46 - 35, -66 + 54) = (11, -12) to (36 - 35, -55 + 54)
    // = (1, -1), which is almost exactly the point shown.
    engine::DoMove(*hand, {36, -55}, 0.4)
        ->SetEase(engine::Ease::InOutSine)
        ->SetLoops(-1, engine::LoopType::Yoyo);
    engine::DoScale(*hand, 0.92f, 0.4)->SetLoops(-1, engine::LoopType::Yoyo);
    PassPresses(*arrow);
    scene->arrow = arrow;

    // The end panel, beside the card's bingo; the lobby button stays reachable.
    engine::Node* end = Hidden(root.CreateChild("tutorialEnd"));
    end->SetSize(engine::REFERENCE_SIZE);
    // Step 6 finds this node by the name "panel", so the two must be renamed together.
    engine::Node* panel = parts::Picture(*end, "panel", Art("end_panel"), {250, -10});
    panel->SetSize({468, 270});
    parts::Label(*panel, "txtTutorial", Localization::Get("Tutorial_8"), {0, 16}, 28,
                 engine::Color::White(), {400, 90}, true);
    scene->btnEnd =
        &parts::SpriteButton(*panel, "btnEnd", "buttonGreen", {0, -80}, {240, 70},
                             Localization::Get("Tutorial_Continue"), [scene] { scene->DoStep(7); })
             ->GetNode();
    scene->tutorialEnd = end;

    // The way out, and the settings.
    parts::PictureButton(root, "btnLobby", "art/round/button_lobby", {-530, 280},
                         [scene] { scene->OnClickLobby(); });
    parts::PictureButton(root, "btnSettings", "art/round/button_settings", {-454, 280},
                         [scene] { scene->ShowSettingPopup(); });

    // Created last, so the leave and settings popups open above the script's own panels.
    scene->uiPopup = root.CreateChild("uiPopup");
    scene->uiPopup->SetSize(engine::REFERENCE_SIZE);
    // The back key asks the same question as the lobby button and does not leave at once.
    root.AddComponent<BackKey>()->onBackWithoutPopup = [scene] { scene->OnClickLobby(); };
    return scene;
}

void RegisterTutoGameScene(engine::SceneManager& scenes) {
    scenes.Register(Define::SCENE_TUTO_GAME, [](engine::Node& root) { BuildTutoGameScene(root); });
}

}  // namespace quill
