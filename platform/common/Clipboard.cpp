/*
 * Puts text on the desktop clipboard through SDL, refusing early when the video subsystem is not
 * running and otherwise passing on SDL's own error message.
 */
#include "platform/common/Clipboard.h"

#include <SDL.h>

namespace quill::platform {

bool SdlClipboard::SetText(const std::string& text, std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        error = "no video subsystem, so no clipboard";
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace quill::platform
