#pragma once
// A small scene that exercises the engine end to end: pictures from SVG,
// labels with size markup, a button, a running tween and a routine. The game
// opens it until its own scenes exist; tests render it offscreen.
namespace engine {

class SceneManager;

inline constexpr const char* SHOWCASE_SCENE = "Showcase";

// Registers the scene under SHOWCASE_SCENE.
void RegisterShowcase(SceneManager& scenes);

}  // namespace engine
