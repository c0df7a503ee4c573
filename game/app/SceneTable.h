#pragma once
// The game's nine scenes by name, and their registration with the engine's
// scenes. A scene whose screen is not part of this build yet is left out, so
// loading it fails loudly instead of showing an empty screen.
#include <array>
#include <string>

namespace engine {
class SceneManager;
}

namespace quill {

class SceneTable {
  public:
    static const std::array<const char*, 9> NAMES;

    // Registers every scene the build has a screen for.
    static void RegisterAll(engine::SceneManager& scenes);
    static bool IsGameScene(const std::string& name);
};

}  // namespace quill
