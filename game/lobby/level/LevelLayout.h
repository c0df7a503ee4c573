#pragma once
// The level-up and room-unlock popups on the 1136 x 640 reference layout
// (the art of assets/art/level): templates POPUP_LEVEL_UP and
// POPUP_UNLOCK_THEME.
namespace engine {
class Node;
class Templates;
}  // namespace engine

namespace quill {

class LevelUpPopup;
class UnlockThemePopup;

LevelUpPopup* BuildLevelUpPopup(engine::Node& root);
UnlockThemePopup* BuildUnlockThemePopup(engine::Node& root);
void RegisterLevelTemplates(engine::Templates& templates);

}  // namespace quill
