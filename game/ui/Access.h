#pragma once
// The player's accessibility settings as every screen asks for them (kept in
// the preference store by `GameData`).
namespace quill::access {

// Daubed, called and wrong cells carry a shape as well as a colour.
bool ColorSafe();
// The numbers on the cards are drawn larger.
bool LargeNumbers();
// No pulses, flashes or shakes; count-ups land at once.
bool ReducedMotion();
// The arrow keys move the focus between controls (not the screen's own
// paging), Enter or Space presses, B claims in a round.
bool KeyboardPlay();

}  // namespace quill::access
