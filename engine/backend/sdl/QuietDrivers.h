#pragma once
// SDL and the sound libraries under it print to the terminal on their own
// (ALSA lists every device it could not open). This sends their lines into
// the engine's log instead: INFO for their chatter, WARNING for what SDL
// itself calls a warning or worse. Safe to call more than once.
namespace engine {

void RouteDriverMessagesToLog();

}  // namespace engine
