/*
 * Builds the card selection screen's node tree in code and fills the public fields through which
 * CardSelectScene later reaches its nodes. The component goes onto the root before the panels are
 * built, because their listeners hold its pointer and their nodes are stored in its fields. Later
 * siblings lie above earlier ones, so the order of creation decides what covers what: panels and
 * back button, the touch veil, the countdown strip, the top bar, then the popups. Prices, locks,
 * the background picture and the choice of the first panel are left to CardSelectScene::Start.
 */
#include "game/round/select/CardSelectLayout.h"

#include <string>

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/select/BuyCardLock.h"
#include "game/round/select/CardSelectScene.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/ui/BackKey.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

constexpr int CARD_BUTTONS = 6;
// With slots 150 wide, a pitch of 156 leaves a gap of 6 between neighbours.
constexpr float CARD_PITCH = 156;

std::string Art(const std::string& file) {
    return "art/cardselect/" + file;
}

using parts::Figure;

engine::Node* Sized(engine::Node* n, engine::Vec2 size) {
    n->SetSize(size);
    return n;
}

// The three vectors filled here run in parallel: index i in txtPrices, rtCards and cardLock
// belongs to the button that buys i + 1 cards. Start and StartGameServer index them on that
// footing, so a slot must add one entry to each.
void BuildCardsPanel(CardSelectScene& scene, engine::Node& root) {
    engine::Node* panel = root.CreateChild("objSelectCards");
    panel->SetSize(engine::REFERENCE_SIZE);
    scene.objSelectCards = panel;
    // The art is 1000 x 460; it is shown at 440 high, in proportion.
    Sized(parts::Picture(*panel, "panel", Art("panel_cards"), {0, -36}), {956, 440});
    parts::Picture(*panel, "title", Art("title_cards"), {0, 158});
    for (int i = 0; i < CARD_BUTTONS; ++i) {
        const int count = i + 1;
        engine::Node* slot = panel->CreateChild("card");
        slot->SetSize({150, 190});
        // The row is centred on the panel: slot 0 sits at -390 and slot 5 at -390 + 156 * 5 = 390.
        // Another number of buttons needs another start value.
        slot->SetPosition({-390 + CARD_PITCH * i, -25});
        auto* lock = slot->AddComponent<BuyCardLock>();
        engine::Button* button =
            parts::PictureButton(*slot, "button", Art("card_" + std::to_string(count)), {0, 0},
                                 [s = &scene, count] { s->OnCardSelect(count); });
        engine::Node* b = &button->GetNode();
        auto* rim = b->AddComponent<engine::Outline>();
        rim->effectColor = parts::PLUM.WithAlpha(0.6f);
        rim->effectDistance = {2, -2};
        scene.txtPrices.push_back(Figure(*b, "txtPrice", {15, -59}, 20, {90, 30}));
        lock->button = b;
        lock->outline = b;
        lock->imgLock = parts::Picture(*slot, "imgLock", Art("card_lock"), {0, 0});
        // The lock picture lies over the button as its later sibling, so it is kept from taking
        // the presses itself.
        lock->imgLock->GetComponent<engine::Image>()->raycastTarget = false;
        lock->imgLock->SetActive(false);
        // The button's node is stored, not the slot, since the check mark is later placed as a
        // child of the button.
        scene.rtCards.push_back(b);
        scene.cardLock.push_back(lock);
    }
    // It waits under the panel with no card of its own; StartGameServer moves it onto the chosen
    // card.
    engine::Node* check = parts::Picture(*panel, "imgCheckMark", Art("check_mark"), {0, 0});
    check->GetComponent<engine::Image>()->raycastTarget = false;
    scene.imgCheckMark = check;
}

// The labels are created empty or without a figure because the card count is not known yet;
// OpenAutoDaubPanel fills them after the choice.
void BuildAutoDaubPanel(CardSelectScene& scene, engine::Node& root) {
    engine::Node* panel = root.CreateChild("objSelectAutoDaub");
    panel->SetSize(engine::REFERENCE_SIZE);
    scene.objSelectAutoDaub = panel;
    Sized(parts::Picture(*panel, "panel", Art("panel_autodaub"), {0, -30}), {720, 420});
    parts::Picture(*panel, "title", Art("title_autodaub"), {0, 154});
    engine::Node* icon = parts::Picture(*panel, "icon", Art("autodaub_icon"), {-271, 19});
    scene.txtCardCount = Figure(*icon, "txtCardCount", {48, -52}, 26, {60, 36});
    parts::Picture(*panel, "countBox", Art("count_box"), {0, 19});
    scene.txtAutoCount =
        parts::Label(*panel, "txtAutoCount", "", {0, 17}, 28, parts::PLUM, {220, 96});
    parts::PictureButton(*panel, "btnDown", Art("btn_minus"), {-170, 18},
                         [s = &scene] { s->OnClickAutoCountDown(); });
    parts::PictureButton(*panel, "btnUp", Art("btn_plus"), {172, 18},
                         [s = &scene] { s->OnClickAutoCountUp(); });
    scene.txtAutoMax = Figure(*panel, "txtAutoMax", {0, -53}, 20, {300, 30});
    parts::Picture(*panel, "pricePlate", Art("price_plate_coin"), {0, -94});
    scene.txtAutoPrice = Figure(*panel, "txtAutoPrice", {18, -94}, 20, {110, 30});
    // The nodes of Skip and Play are kept so that StartGameServer can disable both once the round
    // is requested.
    scene.btnAutoDaubSkip =
        &parts::PictureButton(*panel, "btnAutoDaubSkip", Art("btn_skip"), {-148, -176},
                              [s = &scene] { s->OnClickAutoDaubSkip(); })
             ->GetNode();
    scene.btnAutoDaubPlay =
        &parts::PictureButton(*panel, "btnAutoDaubPlay", Art("btn_play"), {148, -176},
                              [s = &scene] { s->OnClickAutoDaub(); })
             ->GetNode();
}

}  // namespace

CardSelectScene* BuildCardSelectScene(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    engine::Node* background = root.CreateChild("background");
    // No picture is set here: Start applies the one that belongs to the chosen room.
    background->AddComponent<engine::Image>()->raycastTarget = false;
    background->SetSize(engine::REFERENCE_SIZE);

    auto* scene = root.AddComponent<CardSelectScene>();
    scene->background = background;
    BuildCardsPanel(*scene, root);
    BuildAutoDaubPanel(*scene, root);

    parts::PictureButton(root, "btnBack", Art("btn_back"), {-519, 191},
                         [scene] { scene->GoLobby(); })
        ->GetNode()
        .SetSize({70, 74});

    engine::Node* timeBg = parts::Picture(root, "timeBg", Art("time_bg"), {0, -195});
    scene->timeBg = timeBg;
    scene->txtTime = Figure(*timeBg, "txtTime", {22, 0}, 26, {440, 50});

    // Over the panels once the purchase is on its way; presses stop here.
    engine::Node* block = parts::Picture(root, "touchBlock", Art("touch_block"), {0, 0});
    // Far larger than the 1136 x 640 reference, so the veil also covers what a wider or taller
    // screen shows beyond it.
    block->SetSize({2400, 1400});
    scene->touchBlock = block;
    // The countdown stays readable above the veil.
    timeBg->SetAsLastSibling();

    BuildUserDisplay(*root.CreateChild("UserDisplay"));

    // Created last, so popups lie above the veil and the top bar.
    engine::Node* popups = root.CreateChild("uiPopup");
    popups->SetSize(engine::REFERENCE_SIZE);
    scene->uiPopup = popups;

    // The veil covers the back button but not the key, which leaves the key as the way out after a
    // failed start.
    root.AddComponent<BackKey>()->onBackWithoutPopup = [scene] { scene->GoLobby(); };
    return scene;
}

// The returned component is dropped here; it stays on the root, and the return value serves
// callers that build the screen directly.
void RegisterCardSelectScene(engine::SceneManager& scenes) {
    scenes.Register(Define::SCENE_CARD_SELECT,
                    [](engine::Node& root) { BuildCardSelectScene(root); });
}

}  // namespace quill
