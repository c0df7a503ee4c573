#include "engine/backend/sdl/QuietDrivers.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>

#include "engine/log/Log.h"

#ifdef QUILL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace engine {
namespace {

void SdlLine(void*, int category, SDL_LogPriority priority, const char* message) {
    if (priority >= SDL_LOG_PRIORITY_WARN)
        LogWarning("SDL: ", message ? message : "");
    else
        LogInfo("SDL (", category, "): ", message ? message : "");
}

#ifdef QUILL_HAVE_ALSA
// Probing a machine without a sound card makes ALSA complain about every
// device in its configuration; none of it is news to the player.
void AlsaLine(const char* file, int line, const char* function, int, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LogInfo("ALSA ", file ? file : "", ":", line, " ", function ? function : "", ": ", text);
}
#endif

}  // namespace

void RouteDriverMessagesToLog() {
    SDL_LogSetOutputFunction(SdlLine, nullptr);
#ifdef QUILL_HAVE_ALSA
    snd_lib_error_set_handler(AlsaLine);
#endif
}

}  // namespace engine
