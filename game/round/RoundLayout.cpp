/*
 * Builds the node trees of the round screen in code: the builders take a root node, give it
 * components and child pictures and texts, and store those children in the components' fields for
 * the round's logic to drive. Small helpers make one child or button apiece. Later siblings draw
 * over earlier ones, so the order of the calls is also the stacking order. RegisterRoundTemplates
 * hands over the pieces that are made by name during play, while BuildGameScene puts up the fixed
 * screen under the scene's root. Parts that show only at times start inactive, transparent or at
 * scale 0.
 */
#include "game/round/RoundLayout.h"

#include <string>

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/resource/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/round/AllNumbers.h"
#include "game/round/Ball.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/round/GameCountdown.h"
#include "game/round/GameScene.h"
#include "game/round/RoundOver.h"
#include "game/round/SummaryCardPlace.h"
#include "game/round/SummaryPopup.h"
#include "game/round/Winner.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace quill {

namespace {

using palette::LILAC;
using palette::PLUM;

// Makes a child image that takes its size from the sprite. The position is relative to the parent,
// and the node is returned so that callers can keep, hide or scale it.
engine::Node* Picture(engine::Node& parent, const std::string& name, const std::string& sprite,
                      engine::Vec2 at = {0, 0}) {
    engine::Node* n = parent.CreateChild(name);
    n->AddComponent<engine::Image>();
    SetSprite(n, sprite, true);
    n->SetPosition(at);
    return n;
}

// Walks the node and its whole subtree and stops each graphic from catching presses. It works on
// the tree as it stands, so children added afterwards are not covered.
void PassPresses(engine::Node& node) {
    for (const auto& c : node.Components()) {
        if (auto* g = dynamic_cast<engine::Graphic*>(c.get())) g->raycastTarget = false;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) PassPresses(*node.Child(i));
}

// Makes a bold text child without any words; the caller, or the component that keeps the node,
// fills them in. The box is separate from the font size, so longer texts need a wider one passed
// in.
engine::Node* Label(engine::Node& parent, const std::string& name, engine::Vec2 at, float size,
                    engine::Color color, engine::Vec2 box = {160, 40}) {
    engine::Node* n = parent.CreateChild(name);
    auto* t = n->AddComponent<engine::Text>();
    t->SetFont(engine::BOLD_FONT);
    t->SetFontSize(size);
    n->SetColor(color);
    n->SetSize(box);
    n->SetPosition(at);
    return n;
}

// The button keeps onClick, so whatever it captures has to live as long as the button. The callers
// here capture a component on the button's own node or on one above it in the same tree.
engine::Button* Press(engine::Node* n, std::function<void()> onClick) {
    auto* b = n->AddComponent<engine::Button>();
    b->AddListener(std::move(onClick));
    return b;
}

// Switches the node off and hands it back, so a part can be made, hidden and stored in one
// expression.
engine::Node* Hidden(engine::Node* n) {
    n->SetActive(false);
    return n;
}

// The root itself is the button, so the whole 70 by 70 square leads to Cell::OnClick. Layers stack
// in the order made: background, daub, item, number, centre, outline, hint.
void BuildCell(engine::Node& root) {
    root.SetSize({70, 70});
    auto* cell = root.AddComponent<Cell>();
    Picture(root, "bg", "cellBg");
    cell->imgDaub = Hidden(Picture(root, "imgDaub", "cellDaub"));
    cell->imgItem = Hidden(Picture(root, "imgItem", "cellItemExp"));
    cell->txtNumber = Label(root, "txtNumber", {0, 0}, 30, {0, 0, 0, 1}, {70, 70});
    // Over the number: the centre's dealt number never shows.
    cell->imgCenter = Hidden(Picture(root, "imgCenter", "cellCenter"));
    cell->outline = Hidden(Picture(root, "outline", "cellOutline"));
    // Hints rest invisible and only pulse up while their loop runs.
    cell->imgHint = Hidden(Picture(root, "imgHint", "cellHint"));
    cell->imgHint->SetAlpha(0);
    Press(&root, [cell] { cell->OnClick(); });
}

// The cell group is left empty here, because cells have a template of their own, Card::GAME_CELL.
// It is made before the stamps so that they cover the cells when shown.
void BuildCard(engine::Node& root) {
    root.SetSize({400, 520});
    auto* card = root.AddComponent<Card>();
    Picture(root, "frame", "cardFrame");
    // Five lights, 74 apart: c = 0 sits at x -150 and c = 4 at 146. The unlit picture stays on and
    // the lit one is its hidden child, so lighting a slot only means switching that child on.
    for (int c = 0; c < 5; ++c) {
        engine::Node* slot = Picture(root, "light", "lightOff", {74.f * c - 150.f, 224.f});
        card->lights[c] = Hidden(Picture(*slot, "on", "lightOn"));
    }
    card->cellGroup = root.CreateChild("cellGroup");
    card->txtCardNumber = Label(root, "txtCardNumber", {-154, -212}, 24, PLUM, {40, 40});
    // The starting sprite is read from the component, so Card has to be added before this.
    card->btnBingo = Picture(root, "btnBingo", card->spBingoDefault, {26, -212});
    // The glow rides on the button, so it goes when the card's bingo hides it.
    card->imgHint = Hidden(Picture(*card->btnBingo, "imgHint", "cardHint"));
    Press(card->btnBingo, [card] { card->OnClickBingo(); });
    card->bingo = Hidden(Picture(root, "bingo", "cardBingo", {-2, 12}));
    card->badBingo = Hidden(Picture(root, "badBingo", "cardBadBingo", {-2, 12}));
    // A child of the bad-bingo stamp, so the time shows and vanishes together with it.
    card->txtBadBingoTime =
        Label(*card->badBingo, "txtBadBingoTime", {12, -51}, 28, engine::Color::White());
}

// The root doubles as the ball's picture: imgBall points at the root itself, whose image draws
// beneath the shine and the number. That image gets no sprite here.
void BuildBall(engine::Node& root) {
    root.SetSize({96, 96});
    auto* ball = root.AddComponent<Ball>();
    ball->imgBall = &root;
    root.AddComponent<engine::Image>();
    // Between the ball and its number, so the number stays readable.
    ball->shine = Picture(root, "shine", "ballShine");
    ball->txtNumber = Label(root, "txtNumber", {0, 0}, 34, PLUM, {96, 96});
}

// A row reads from left to right: ordinal, face, then the ticket prize above the coin prize.
// Winner::SetRank fills in the texts and the face.
void BuildWinner(engine::Node& root) {
    root.SetSize({160, 54});
    root.AddComponent<engine::Image>();
    SetSprite(&root, "winnerRow", true);
    auto* w = root.AddComponent<Winner>();
    // Dark on the row's light plate: white figures vanish into it.
    // The ordinal keeps clear of the face beside it: "22nd" fits its box.
    w->txtRank = Label(root, "txtRank", {-59, 0}, 15, PLUM, {38, 40});
    w->picture = root.CreateChild("picture");
    w->picture->AddComponent<engine::Image>();
    // SetRank looks for this component when the row shows a friend, and adds one itself if there
    // is none.
    w->picture->AddComponent<TarnPicture>();
    w->picture->SetSize({36, 36});
    w->picture->SetPosition({-19, 0});
    Picture(root, "ticket", "topbarTicket", {15, 12})->SetScale(0.3f);
    Picture(root, "coin", "topbarCoin", {15, -10})->SetScale(0.3f);
    w->txtTicket = Label(root, "txtTicket", {52, 12}, 14, PLUM, {60, 20});
    w->txtCoin = Label(root, "txtCoin", {52, -10}, 14, PLUM, {60, 20});
}

void BuildCellExp(engine::Node& root) {
    root.SetSize({96, 30});
    Picture(root, "plate", "cellExpPlate");
    // The text sits on a child after the plate so it draws on top of it.
    engine::Node* text = root.CreateChild("text");
    text->SetSize({96, 30});
    auto* label = text->AddComponent<engine::Text>();
    label->SetFont(engine::BOLD_FONT);
    label->SetFontSize(16);
    // Floats up off the cell and goes.
    engine::NodeHandle h = root.Handle();
    engine::DoMoveY(root, 50, 0.8)->SetEase(engine::Ease::OutSine);
    // The fade waits 0.6 and takes 0.3, so it ends at 0.9, just after the 0.8 rise; that is why
    // the node is destroyed from the fade and not from the move. The callback holds a handle
    // rather than a pointer, as the node may already be gone by then.
    engine::DoFade(root, 0, 0.3)->SetDelay(0.6)->OnComplete([h] {
        if (auto* n = h.Get()) n->Destroy();
    });
}

// No sprite is set here, so the code that makes one has to supply the picture.
void BuildItemAnimation(engine::Node& root) {
    root.AddComponent<engine::Image>();
}

void BuildCountdown(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<GameCountdown>();
    // The array order is the order of imgReadys: index 0 is ready, 1 to 3 count down from three to
    // one, and 4 is go. All five share the centre and start at scale 0, so none is seen until it
    // is scaled up.
    const char* pictures[] = {"countReady", "count_3", "count_2", "count_1", "countGo"};
    for (int i = 0; i < 5; ++i) {
        popup->imgReadys[i] = Picture(root, "imgReady", pictures[i]);
        popup->imgReadys[i]->SetScale(0.0f);
    }
}

void BuildRoundOver(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<RoundOver>();
    popup->rtPopup = Picture(root, "rtPopup", "roundOverPanel");
    // Made as a child of the ribbon, so RoundOver::Start finds it in place and need not move it
    // there. Start also sets where the ribbon begins, so neither needs a position here.
    popup->rtText = Picture(*popup->rtPopup, "rtText", "roundOverText");
}

void BuildSummary(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    auto* popup = root.AddComponent<SummaryPopup>();
    Picture(root, "frame", "popupFrame");
    popup->imgBingoCount = Picture(root, "imgBingoCount", "num_1", {-250, 120});
    const std::pair<const char*, float> title[] = {{"summaryYouGot", -20}, {"summaryBingo", 0}};
    // The index of each part matters: SummaryPopup::ShowSummary hides bingoTexts[5] for a single
    // bingo, and only if there are more than five parts. The hidden gap nodes fill 1 to 3, which
    // puts the bingo word at 4 and the plural at 5. With one gap fewer the plural would stay on
    // for a single bingo.
    popup->bingoTexts.push_back(Picture(root, "title", title[0].first, {-40, 190}));
    popup->bingoTexts.push_back(Hidden(root.CreateChild("gap")));
    popup->bingoTexts.push_back(Hidden(root.CreateChild("gap")));
    popup->bingoTexts.push_back(Hidden(root.CreateChild("gap")));
    popup->bingoTexts.push_back(Picture(root, "title", title[1].first, {-20, 120}));
    popup->bingoTexts.push_back(Picture(root, "plural", "summaryS", {165, 120}));
    Picture(root, "excl", "summaryExcl", {225, 120});
    popup->cardPlaceParent = root.CreateChild("cardPlaceParent");
    popup->cardPlaceParent->SetPosition({0, -40});
    // Wide enough for SummaryPlaces::MAX_CARDS: four cards of 170 and three gaps of 10 take 710 of
    // the 760.
    popup->cardPlaceParent->SetSize({760, 210});
    auto* places = popup->cardPlaceParent->AddComponent<engine::LayoutGroup>();
    places->kind = engine::LayoutGroup::Kind::Horizontal;
    places->spacing = 10;
    popup->rtContinueButton = Picture(root, "rtContinueButton", "buttonGreen", {0, -190});
    Label(*popup->rtContinueButton, "label", {0, 2}, 24, engine::Color::White(), {200, 50})
        ->GetComponent<engine::Text>()
        ->SetText("CONTINUE");
    Press(popup->rtContinueButton, [popup] { popup->Continue(); });
}

void BuildSummaryCard(engine::Node& root) {
    root.SetSize({170, 210});
    root.AddComponent<engine::Image>();
    SetSprite(&root, "summaryPlace", true);
    root.AddComponent<SummaryCardPlace>()->txtPlace =
        Label(root, "txtPlace", {0, 0}, 44, PLUM, {150, 80});
}

// Puts two panels on the same spot at the left, the number board and the winners' list. The
// winners start at alpha 0 and isAllNumbersVisible starts true to match, so a change to the
// starting panel has to change both.
void BuildBoard(GameScene& scene, engine::Node& root) {
    engine::Node* board = Picture(root, "allNumbers", "boardFrame", {-484, -40});
    board->SetScale(0.9f);
    board->AddComponent<engine::CanvasGroup>();
    auto* numbers = board->AddComponent<AllNumbers>();
    numbers->canvasGroup = board;
    for (int n = 1; n <= 75; ++n) {
        // Fifteen numbers to a column, from the top down: 1 gives c 0, r 0 at (-64, 170), 16 opens
        // the second column at (-32, 170), and 75 gives c 4, r 14 at (64, -208). They are pushed
        // in ascending order, so number n is found at index n - 1.
        const int c = (n - 1) / 15, r = (n - 1) % 15;
        engine::Node* slot =
            Picture(*board, "number", "boardCellUnlit", {-64.f + 32 * c, 170.f - 27 * r});
        AllNumbers::NumberCell cell;
        cell.image = Hidden(Picture(*slot, "lit", "boardCellLit"));
        cell.text = Label(*slot, "text", {0, 0}, 15, LILAC, {30, 26});
        cell.text->GetComponent<engine::Text>()->SetText(std::to_string(n));
        numbers->numbers.push_back(cell);
    }
    scene.allNumbers = numbers;

    engine::Node* winners = Picture(root, "winners", "winnersPanel", {-484, -40});
    winners->SetScale(0.9f);
    winners->AddComponent<engine::CanvasGroup>()->alpha = 0;
    engine::Node* well = winners->CreateChild("winnerScroll");
    well->SetSize({170, 390});
    well->SetPosition({0, -30});
    auto* scroll = well->AddComponent<engine::ScrollView>();
    engine::Node* list = well->CreateChild("winnerContainer");
    list->SetSize({170, 0});
    auto* rows = list->AddComponent<engine::LayoutGroup>();
    rows->kind = engine::LayoutGroup::Kind::Vertical;
    rows->spacing = 2;
    rows->childAlignment = {0.5f, 0};
    // The list is what scrolls inside the fixed 170 by 390 well, so rows belong under the list and
    // not under the well.
    scroll->content = list->Handle();
    scene.winnerScroll = well;
    scene.winnerContainer = list;
    scene.cgWinner = winners;
    scene.isAllNumbersVisible = true;
}

void BuildPower(GameScene& scene, engine::Node& root) {
    engine::Node* meter = Picture(root, "power", "powerFrame", {478, -180});
    meter->SetScale(0.9f);
    scene.itemNoneAdditive = Picture(*meter, "itemNoneAdditive", "powerGlow", {0, 23});
    engine::Node* button = Picture(*meter, "btnPower", "powerButton", {0, 23});
    Press(button, [s = &scene] { s->OnClickPower(); });
    scene.itemImage = Picture(*meter, "itemImage", "gameItemNone", {0, 23});
    scene.powerBrighter = Picture(*meter, "powerBrighter", "powerBrighter", {0, 23});
    scene.powerBrighter->SetColor({1, 1, 1, 0});
    scene.powerFill = Picture(*meter, "powerFill", "powerFill", {0, -55});
    if (auto* img = scene.powerFill->GetComponent<engine::Image>()) {
        img->fillMethod = engine::FillMethod::Horizontal;
        // The fill shows only a share of the picture's width, so 0 starts the meter empty.
        img->SetFillAmount(0);
    }
    scene.powerLightMint = Hidden(Picture(*meter, "powerLightMint", "powerLightMint", {-64, -55}));
    scene.powerLightYellow =
        Hidden(Picture(*meter, "powerLightYellow", "powerLightYellow", {-64, -55}));
    Picture(*meter, "countPill", "powerCount", {62, 60});
    scene.txtPowerCount = Label(*meter, "txtPowerCount", {62, 60}, 18, PLUM,
                                {64, 32});  // white is lost on the pink pill
    scene.powerParticle = Hidden(meter->CreateChild("powerParticle"));
    // The sparks hang under one hidden node, so switching powerParticle shows or hides all three
    // together.
    for (engine::Vec2 at : {engine::Vec2{-40, 60}, engine::Vec2{45, 70}, engine::Vec2{50, 10}}) {
        Picture(*scene.powerParticle, "spark", "powerParticle", at);
    }
    // Everything drawn over the button is decoration: presses go through to it.
    for (std::size_t i = button->SiblingIndex() + 1; i < meter->ChildCount(); ++i) {
        PassPresses(*meter->Child(i));
    }

    // The cool-time panel and the mini shop hang from the scene's root, so the meter's 0.9 scale
    // does not apply to them.
    scene.imgCoolTime = Hidden(Picture(root, "imgCoolTime", "coolTimePanel", {440, -280}));
    scene.imgCoolTime->AddComponent<engine::CanvasGroup>();
    scene.imgCoolTimeBar = Picture(*scene.imgCoolTime, "imgCoolTimeBar", "coolTimeBar", {9, 0});
    if (auto* img = scene.imgCoolTimeBar->GetComponent<engine::Image>())
        img->fillMethod = engine::FillMethod::Horizontal;
    scene.rtCoolTimeEndPoint =
        Picture(*scene.imgCoolTime, "rtCoolTimeEndPoint", "coolTimeEnd", {62, 0});

    scene.miniShop = Hidden(Picture(root, "miniShop", "miniShopPanel", {360, -20}));
    scene.txtMiniShopCoin =
        Label(*scene.miniShop, "txtMiniShopCoin", {20, 99}, 18, engine::Color::White());
}

}  // namespace

// Ties each name to the function that builds it. This has to run before a name is asked for:
// SummaryPopup, for one, falls back to a bare node without picture or text when its card template
// is not there.
void RegisterRoundTemplates(engine::Templates& t) {
    t.Register(Card::GAME_CELL, BuildCell);
    t.Register(GameScene::GAME_CARD, BuildCard);
    t.Register(GameScene::GAME_BALL, BuildBall);
    t.Register(GameScene::GAME_WINNER, BuildWinner);
    t.Register("CELL_EXP", BuildCellExp);
    t.Register(Card::ITEM_ANIMATION, BuildItemAnimation);
    t.Register(GameScene::POPUP_COUNT_DOWN, BuildCountdown);
    t.Register(GameScene::POPUP_ROUND_OVER, BuildRoundOver);
    t.Register(GameScene::POPUP_SUMMARY, BuildSummary);
    t.Register(SummaryPopup::SUMMARY_BINGO_CARD, BuildSummaryCard);
}

// The order of the calls settles the wiring as well as the stacking: GameScene has to be added
// before BuildBoard and BuildPower, which store nodes in it, and before the buttons, whose
// callbacks point at it.
void BuildGameScene(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    engine::Node* background = root.CreateChild("background");
    background->AddComponent<engine::Image>();
    background->SetSize(engine::REFERENCE_SIZE);

    engine::Node* diamonds =
        Hidden(Picture(root, "tournamentDiamonds", "tournamentDiamonds", {0, 200}));
    // Paging moves the card group itself, so the area below holds its offset.
    engine::Node* area = root.CreateChild("cardArea");
    area->SetPosition({0, -42});
    // Pages lie 600 apart, so the page above would peek under the ball rack.
    area->SetSize({engine::REFERENCE_WIDTH, 560});
    // A full-scale card is 520 high, so one centred 600 up has its lower edge at 340 in the area,
    // beyond the mask's edge at 280. Unmasked, that edge would lie at 298 on the screen, inside
    // its half height of 320.
    area->AddComponent<engine::Mask>();
    engine::Node* cards = area->CreateChild("cardGroup");
    engine::Node* players = root.CreateChild("playerContainer");

    // Added last but one so its Awake sees the counters cleared before any card.
    auto* scene = root.AddComponent<GameScene>();
    scene->background = background;
    scene->tournamentDiamonds = diamonds;
    scene->cardGroup = cards;
    scene->playerContainer = players;
    scene->scrollCollider = root.CreateChild("scrollCollider");
    scene->scrollCollider->SetSize({800, 540});
    scene->scrollCollider->SetPosition({0, -42});

    engine::Node* rack = Picture(root, "ballBox", "ballRack", {0, 283});
    rack->SetScale(0.62f);
    scene->ballBox = rack;

    BuildBoard(*scene, root);

    engine::Node* lobby = Picture(root, "btnLobby", "buttonLobby", {-530, 280});
    Press(lobby, [scene] { scene->OnClickLobby(); });
    engine::Node* toggle = Picture(root, "btnAllNumbers", "buttonBoard", {-454, 280});
    Press(toggle, [scene] { scene->OnClickAllNumbers(); });
    engine::Node* settings = Picture(root, "btnSettings", "buttonSettings", {-378, 280});
    Press(settings, [scene] { scene->ShowSettingPopup(); });
    Picture(root, "remain", "remainBadge", {440, 282});
    scene->txtRemain = Label(root, "txtRemain", {464, 282}, 26, engine::Color::White(), {80, 40});

    scene->btnPageUp = Picture(root, "btnPageUp", "pageUp", {510, 160});
    Press(scene->btnPageUp, [scene] { scene->PageUp(); });
    // One node serves as both the button and its grey picture, so hiding or tinting either one
    // affects both. The down button is wired the same way.
    scene->grayPageUp = scene->btnPageUp;
    scene->btnPageDown = Picture(root, "btnPageDown", "pageDown", {510, 80});
    Press(scene->btnPageDown, [scene] { scene->PageDown(); });
    scene->grayPageDown = scene->btnPageDown;

    BuildPower(*scene, root);

    // Made last, so whatever is put under it draws above the cards, the meter and the buttons.
    scene->uiPopup = root.CreateChild("uiPopup");
    scene->uiPopup->SetSize(engine::REFERENCE_SIZE);
}

// Registers only the scene's builder; the templates go in separately through
// RegisterRoundTemplates.
void RegisterGameScene(engine::SceneManager& scenes) {
    scenes.Register(Define::SCENE_GAME, BuildGameScene);
}

}  // namespace quill
