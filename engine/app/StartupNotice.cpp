#include "engine/app/StartupNotice.h"

#include <SDL.h>

#include <cstdio>

namespace engine {

void ShowStartupNotice(const std::string& title, const std::string& text, bool withWindow) {
    std::fprintf(stderr, "quillmoor: %s\n", text.c_str());
    std::fflush(stderr);
    if (!withWindow) return;
    // Fails quietly without a display: the printed line is then all there is.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr);
}

}  // namespace engine
