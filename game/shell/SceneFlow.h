#pragma once
// Moving between the game's scenes: behind the black fade layer of the busy
// overlay (0.5 s to black, load, 0.5 s back), or at once for the few
// immediate changes (leaving a round from its leave popup, the tutorial's
// start, the lobby without a signed-in player).
//
// A fade runs as a step routine on the overlay's service node, so it outlives
// the scene it leaves. It cannot be cancelled; a second fade started during
// the first runs its own steps independently.
#include <functional>
#include <string>

namespace engine {
class App;
class CanvasGroup;
class Node;
class SceneManager;
}  // namespace engine

namespace quill {

class SceneFlow {
  public:
    static constexpr double FADE_SECONDS = 0.5;

    // Waits delay seconds, fades to black, loads the scene, then fades back;
    // callback runs right after the load is asked for, before the fade-in ends.
    static void FadeScene(const std::string& sceneName, float delay = 0,
                          std::function<void()> callback = nullptr);
    // The same steps on a given host node (a service) and fade layer.
    static void FadeScene(engine::SceneManager& scenes, engine::Node& host,
                          engine::CanvasGroup& fade, const std::string& sceneName, float delay,
                          std::function<void()> callback);

    // Replaces the scene at the next frame, without a fade.
    static void LoadScene(const std::string& sceneName);
};

}  // namespace quill
