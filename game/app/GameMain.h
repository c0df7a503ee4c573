#pragma once
// The game program: the command line, the services wired to the running app,
// the scenes, and the first scene (start-up, a development round, or any
// registered scene by name), with the bots of --autoplay.
#include <memory>
#include <string>

#include "game/app/GameOptions.h"

namespace engine {
class App;
class SceneManager;
class Templates;
}  // namespace engine

namespace quill {
namespace platform {
class Platform;
}

// The whole program; returns the exit code.
int GameMain(int argc, const char* const* argv);

// Points the game's shared services at the app: preferences, the request
// channel, the server address, and the platform bundle (kept alive by the
// returned pointer, which must go before the app does). Null when the
// platform layer could not be made; the game then runs without it.
std::shared_ptr<platform::Platform> WireServices(engine::App& app, const GameOptions& options);
// Drops what WireServices pointed at the app's services.
void UnwireServices();

// Every popup and part template of the game, in the registry given.
void RegisterAllTemplates(engine::Templates& t);

// Every scene and template of the game, plus the engine showcase.
void RegisterScenes(engine::App& app);

}  // namespace quill
