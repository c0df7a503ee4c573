/*
 * Builds the node trees of the tournament lobby and of the card choice, and registers both
 * builders under their scene names. Each builder sizes the root, adds the scene component to it,
 * then creates pictures, labels and buttons and stores the nodes the scene works with in its
 * public fields. Input runs the other way: button and back-key callbacks capture the scene pointer
 * and call its methods. Children are created from back to front, so the order of the calls decides
 * what covers what.
 */
#include "game/tournament/TournamentLayout.h"

#include <string>

#include "common/records/Define.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/shell/topbar/UserDisplayLayout.h"
#include "game/tournament/TournamentCardScene.h"
#include "game/tournament/TournamentScene.h"
#include "game/ui/BackKey.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using parts::Figure;

std::string Art(const std::string& file) {
    return "art/tournament/" + file;
}
std::string CardArt(const std::string& file) {
    return "art/cardselect/" + file;
}

// Returns the node it was given, so a size can be set inside the expression that creates a
// picture.
engine::Node* Sized(engine::Node* n, engine::Vec2 size) {
    n->SetSize(size);
    return n;
}

// An empty container without a picture of its own; position and size are in the parent's space.
engine::Node* Node(engine::Node& parent, const std::string& name, engine::Vec2 at,
                   engine::Vec2 size) {
    engine::Node* n = parent.CreateChild(name);
    n->SetPosition(at);
    n->SetSize(size);
    return n;
}

// Half-open curtains frame the stage; closing slides them to the middle.
void BuildCurtain(TournamentScene& scene, engine::Node& root) {
    engine::Node* curtain = Node(root, "animCurtain", {0, 0}, engine::REFERENCE_SIZE);
    scene.animCurtain = curtain;
    // Positions count from the middle of the layout, whose side edges are at x = -568 and 568. The
    // halves are centred 268 units beyond them, at -836 and 836, mirror images of each other.
    scene.curtainLeft =
        parts::Still(parts::Picture(*curtain, "curtainLeft", Art("curtain_left"), {-836, 0}));
    scene.curtainRight =
        parts::Still(parts::Picture(*curtain, "curtainRight", Art("curtain_right"), {836, 0}));
    parts::Still(parts::Picture(*curtain, "valance", Art("valance"), {0, 272}));
}

// `place` also picks the medal picture and the node name, so it must be a place that has medal
// art; the caller passes 1 to 3. Name and score hold placeholders here.
TournamentTop* BuildTop(engine::Node& panel, int place, float y) {
    engine::Node* plate = Sized(
        parts::Picture(panel, "top" + std::to_string(place), Art("top_plate"), {0, y}), {300, 60});
    auto* top = plate->AddComponent<TournamentTop>();
    parts::Picture(*plate, "medal", Art("medal_" + std::to_string(place)), {-118, 2});
    // The picture, 44 wide around x = -66, ends at -44. The name label, 184 wide around 52, runs
    // from -40 to 144 and so stays within the plate, which ends at 150.
    top->picture =
        Sized(parts::Picture(*plate, "picture", "art/avatars/avatar_0", {-66, 2}), {44, 44});
    // From the picture to the plate's end: room for a 20-letter name.
    top->txtName = parts::Label(*plate, "txtName", "-", {52, 12}, 14, parts::PLUM, {184, 24});
    top->txtScore = parts::Label(*plate, "txtScore", "0", {44, -12}, 17,
                                 engine::Color::Rgb(0xc2185b), {170, 24});
    return top;
}

TournamentRoundBox* BuildRoundBox(engine::Node& panel, int i) {
    // Slots 0 to 3 are centred at x = -174, -58, 58 and 174, symmetric in the panel. A pitch of
    // 116 with a width of 110 leaves gaps of 6.
    engine::Node* slot =
        Node(panel, "round" + std::to_string(i), {-174.0f + 116 * i, -18}, {110, 95});
    auto* box = slot->AddComponent<TournamentRoundBox>();
    box->imgRoundBox =
        Sized(parts::Picture(*slot, "imgRoundBox", Art("round_box_blue")), {110, 95});
    // The result, the play sign and the lock lie over each other in the same box. None of them is
    // hidden here, so the code that fills the box has to switch them.
    box->objResult = Node(*slot, "objResult", {0, 0}, {110, 95});
    parts::Picture(*box->objResult, "card", Art("card_icon"), {-22, 20});
    box->txtCardCount = Figure(*box->objResult, "txtCardCount", {14, 20}, 22, {40, 30});
    box->txtScore = Figure(*box->objResult, "txtScore", {0, -20}, 22, {104, 30});
    box->objRoundPlay = parts::Picture(*slot, "objRoundPlay", Art("round_play"), {0, 2});
    box->objLocked = parts::Picture(*slot, "objLocked", Art("round_lock"), {0, 2});
    return box;
}

}  // namespace

TournamentScene* BuildTournamentScene(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Still(
        Sized(parts::Picture(root, "background", Art("background")), engine::REFERENCE_SIZE));
    // Added before the widgets, because the fields below are filled through this pointer and the
    // button callbacks capture it.
    auto* scene = root.AddComponent<TournamentScene>();

    Sized(parts::Picture(root, "trophy", Art("trophy")), {118, 129})->SetPosition({0, 186});
    engine::Node* timePlate = parts::Picture(root, "timePlate", Art("time_plate"), {0, 98});
    scene->txtTime = Figure(*timePlate, "txtTime", {16, 2}, 26, {200, 40});

    engine::Node* tops = parts::Picture(root, "topRankers", Art("panel_top"), {-334, -76});
    parts::Label(*tops, "title", "TOP PLAYERS", {0, 104}, 22, parts::PLUM, {300, 30});
    // Plates are centred at y = 54, -16 and -86; being 60 high, they leave gaps of 10. Place n
    // ends up at index n - 1 of topRankers.
    for (int place = 1; place <= 3; ++place)
        scene->topRankers.push_back(BuildTop(*tops, place, 54.0f - 70 * (place - 1)));

    engine::Node* mine =
        Sized(parts::Picture(root, "myRecord", Art("panel"), {264, -76}), {500, 300});
    scene->myPicture =
        Sized(parts::Picture(*mine, "myPicture", "art/avatars/avatar_0", {-184, 86}), {64, 64});
    parts::Label(*mine, "lblScore", "BEST SCORE", {-40, 104}, 16, parts::PLUM, {200, 22});
    scene->txtMyScore = parts::Label(*mine, "txtMyScore", "0", {-40, 74}, 30,
                                     engine::Color::Rgb(0xc2185b), {240, 40});
    parts::Label(*mine, "lblRank", "RANK", {172, 104}, 16, parts::PLUM, {120, 22});
    scene->txtMyRank =
        parts::Label(*mine, "txtMyRank", "0th", {172, 74}, 30, parts::PLUM, {140, 40});
    // Pushed from left to right, so the index in myRounds is the round's position in the row.
    for (int i = 0; i < 4; ++i) scene->myRounds.push_back(BuildRoundBox(*mine, i));
    scene->txtRoundLeft =
        parts::Label(*mine, "txtRoundLeft", "", {0, -100}, 20, parts::PLUM, {400, 30});

    scene->btnPlay = &parts::PictureButton(root, "btnPlay", Art("btn_play"), {264, -262}, [scene] {
                          scene->OnClickJoin();
                      })->GetNode();
    // The play button's label is part of its picture's node: txtPlay and btnPlay are the same
    // node, and hiding or recolouring one does it to the other.
    scene->txtPlay = scene->btnPlay;
    scene->btnBuyRound =
        &parts::PictureButton(root, "btnBuyRound", Art("btn_buy_round"), {264, -262}, [scene] {
             scene->OnClickBuyRound();
         })->GetNode();
    scene->txtRoundPrice = Figure(*scene->btnBuyRound, "txtRoundPrice", {0, -40}, 16, {200, 22});
    // It shares the play button's spot: shown only once the rounds are used up.
    scene->btnBuyRound->SetActive(false);
    // Takes the same spot as the play and buy buttons and lies over both, so it has to be hidden
    // whenever one of them is to be seen.
    scene->calculating = parts::Picture(root, "calculating", Art("calculating"), {264, -262});
    scene->btnLeaderBoard =
        &parts::PictureButton(root, "btnLeaderBoard", Art("btn_ranking"), {-400, -262}, [scene] {
             scene->OnClickPastResult();
         })->GetNode();
    parts::PictureButton(root, "btnPrize", Art("btn_prize"), {-190, -262},
                         [scene] { scene->ShowPrize(); });

    // Built after the panels and buttons above, so the closing halves cover them, and before the
    // back button, the user bar and the popup layer, which stay in front.
    BuildCurtain(*scene, root);
    parts::PictureButton(root, "btnBack", CardArt("btn_back"), {-519, 191},
                         [scene] { scene->GoLobby(); })
        ->GetNode()
        .SetSize({70, 74});
    BuildUserDisplay(*root.CreateChild("UserDisplay"));
    // Created last, so that popups placed in it lie over the rest of the scene.
    scene->uiPopup = Node(root, "uiPopup", {0, 0}, engine::REFERENCE_SIZE);
    root.AddComponent<BackKey>()->onBackWithoutPopup = [scene] { scene->GoLobby(); };
    return scene;
}

TournamentCardScene* BuildTournamentCardScene(engine::Node& root) {
    constexpr int CHOICES = 4;
    // Four slots around the middle: x = -285 + 190 * i gives -285, -95, 95 and 285.
    constexpr float PITCH = 190;
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Still(
        Sized(parts::Picture(root, "background", Art("background")), engine::REFERENCE_SIZE));
    auto* scene = root.AddComponent<TournamentCardScene>();

    Sized(parts::Picture(root, "panel", CardArt("panel_cards"), {0, -36}), {820, 440});
    parts::Picture(root, "title", CardArt("title_cards"), {0, 158});
    for (int i = 0; i < CHOICES; ++i) {
        // Captured by value in the callback, so each button keeps its own number of cards after
        // the loop has moved on.
        const int count = i + 1;
        engine::Node* slot = Node(root, "card", {-PITCH * 1.5f + PITCH * i, -25}, {150, 190});
        engine::Button* button =
            parts::PictureButton(*slot, "button", CardArt("card_" + std::to_string(count)), {0, 0},
                                 [scene, count] { scene->OnCardSelect(count); });
        engine::Node* b = &button->GetNode();
        scene->txtPrices.push_back(Figure(*b, "txtPrice", {15, -59}, 20, {90, 30}));
        // The button's node is kept, not the slot around it; rtCards and txtPrices grow together
        // and share their index.
        scene->rtCards.push_back(b);
    }
    scene->imgCheckMark = parts::Still(parts::Picture(root, "imgCheckMark", CardArt("check_mark")));

    parts::PictureButton(root, "btnBack", CardArt("btn_back"), {-519, 191},
                         [scene] { scene->GoLobby(); })
        ->GetNode()
        .SetSize({70, 74});
    engine::Node* timeBg = parts::Picture(root, "timeBg", CardArt("time_bg"), {0, -195});
    scene->timeBg = timeBg;
    scene->txtTime = Figure(*timeBg, "txtTime", {22, 0}, 26, {440, 50});
    // Far larger than the 1136 x 640 layout, so that it also covers screens of another shape.
    engine::Node* block = parts::Picture(root, "touchBlock", CardArt("touch_block"));
    block->SetSize({2400, 1400});
    scene->touchBlock = block;
    // The block was created after the time plate and would cover it; moving the plate to the end
    // puts the countdown in front. The user bar and the popup layer follow later and lie above
    // both.
    timeBg->SetAsLastSibling();

    BuildUserDisplay(*root.CreateChild("UserDisplay"));
    scene->uiPopup = Node(root, "uiPopup", {0, 0}, engine::REFERENCE_SIZE);
    root.AddComponent<BackKey>()->onBackWithoutPopup = [scene] { scene->GoLobby(); };
    return scene;
}

// Building waits until the manager calls a lambda with a root. The returned pointers can be
// dropped, since the component belongs to the root node.
void RegisterTournamentScenes(engine::SceneManager& scenes) {
    scenes.Register(Define::SCENE_TOURNAMENT,
                    [](engine::Node& root) { BuildTournamentScene(root); });
    scenes.Register(Define::SCENE_TOURNAMENT_CARD,
                    [](engine::Node& root) { BuildTournamentCardScene(root); });
}

}  // namespace quill
