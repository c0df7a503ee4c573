#pragma once
// A message that stops the start before any window exists: printed on stderr
// and, for a player who started the game from a desktop launcher and sees no
// terminal, shown in a small system dialog.
#include <string>

namespace engine {

// The dialog only when withWindow is set (never headless) and a display
// answers; the printed line always.
void ShowStartupNotice(const std::string& title, const std::string& text, bool withWindow);

}  // namespace engine
