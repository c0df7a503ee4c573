/*
 * Builds the level-up and room-unlock popups as node trees and registers them as templates. The
 * builders place the fixed art and leave the level digits, the room's picture and its name empty,
 * storing pointers to those nodes for the popup components to fill. The buttons call methods of
 * the component on the same root.
 */
#include "game/lobby/level/LevelLayout.h"

#include <string>

#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/tween/NodeTweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "game/lobby/level/LevelUpPopup.h"
#include "game/lobby/level/UnlockThemePopup.h"
#include "game/ui/Palette.h"
#include "game/ui/PopupParts.h"

namespace quill {
namespace {

using palette::NIGHT;
// Digits are 80 wide and step about 76 apart: they overlap a little.
constexpr float DIGIT_SPACING = -4;

std::string Art(const std::string& file) {
    return "art/level/" + file;
}

using parts::Still;

// Turns a full 360 degrees in 30 seconds, 12 degrees a second, without end. Each loop finishes at
// the angle it began with, so the restart shows no jump.
engine::Node* Burst(engine::Node& root, engine::Vec2 at) {
    engine::Node* burst = Still(parts::Picture(root, "burst", Art("burst"), at));
    engine::DoRotateBy(*burst, 360, 30)->SetLoops(-1, engine::LoopType::Restart);
    return burst;
}

}  // namespace

LevelUpPopup* BuildLevelUpPopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root, 0.6f)->SetColor(NIGHT.WithAlpha(0.6f));
    auto* popup = root.AddComponent<LevelUpPopup>();
    // Pushed in order from 0 to 9, since ShowLevel uses the digit itself as the index.
    for (int d = 0; d <= 9; ++d) popup->spLevelNums.push_back(Art("digit_" + std::to_string(d)));
    Burst(root, {0, 20});
    Still(parts::Picture(root, "star", Art("star"), {0, 47}));
    // Left empty here: ShowLevel creates one child for each digit, and the layout group sets them
    // side by side.
    engine::Node* digits = root.CreateChild("levelParent");
    digits->SetPosition({0, 41});
    digits->SetSize({320, 120});
    auto* row = digits->AddComponent<engine::LayoutGroup>();
    row->kind = engine::LayoutGroup::Kind::Horizontal;
    // With digits 80 wide, two take 156 and four take 308, which still fits the row's width of
    // 320.
    row->spacing = DIGIT_SPACING;
    popup->levelParent = digits;
    Still(parts::Picture(root, "ribbon", Art("ribbon_levelup"), {0, 200}));
    parts::PictureButton(root, "btnContinue", Art("btn_continue"), {0, -208},
                         [popup] { popup->Continue(); });
    return popup;
}

// The popup shows no room until SetTheme is called on it, so whoever creates it must do that next.
UnlockThemePopup* BuildUnlockThemePopup(engine::Node& root) {
    root.SetSize(engine::REFERENCE_SIZE);
    parts::Veil(root, 0.6f)->SetColor(NIGHT.WithAlpha(0.6f));
    auto* popup = root.AddComponent<UnlockThemePopup>();
    Still(parts::Picture(root, "confetti", Art("confetti"), {0, 0}));
    Burst(root, {0, -20});
    engine::Node* thumb = root.CreateChild("imgThumbnail");
    thumb->AddComponent<engine::Image>()->raycastTarget = false;
    thumb->SetSize({400, 270});
    thumb->SetPosition({0, 25});
    popup->imgThumbnail = thumb;
    // Centred on the same point as the thumbnail, {0, 25}; move the two together.
    Still(parts::Picture(root, "frame", Art("unlock_frame"), {0, 25}));
    engine::Node* padlock =
        Still(parts::Picture(root, "padlock", Art("unlock_padlock"), {-216, -95}));
    padlock->SetRotation(12);
    Still(parts::Picture(root, "ribbon", Art("ribbon_unlock"), {0, 210}));
    popup->txtThemeName =
        parts::Label(root, "txtThemeName", "", {0, -170}, 30, engine::Color::White(), {460, 44});
    auto* rim = popup->txtThemeName->AddComponent<engine::Outline>();
    rim->effectColor = parts::PLUM;
    rim->effectDistance = {2, -2};
    // Play and close differ when several rooms have opened: play makes this room the current one
    // and skips those still queued, while close goes on to the next of them.
    parts::PictureButton(root, "btnPlay", Art("btn_play"), {0, -248},
                         [popup] { popup->OnClickPlay(); });
    parts::PictureButton(root, "btnClose", Art("btn_close"), {348, 112},
                         [popup] { popup->Close(); });
    return popup;
}

void RegisterLevelTemplates(engine::Templates& t) {
    t.Register("POPUP_LEVEL_UP", [](engine::Node& root) { BuildLevelUpPopup(root); });
    // LevelUpPopup creates the popup by this same constant, so the two stay in step if the name
    // changes.
    t.Register(LevelUpPopup::POPUP_UNLOCK_THEME,
               [](engine::Node& root) { BuildUnlockThemePopup(root); });
}

}  // namespace quill
