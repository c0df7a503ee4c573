#pragma once
// How the bots touch the game: through the headless back end's input queue,
// as a finger would, never by calling handlers. A tap lands on the next frame.
#include <string>

#include "engine/math/Vec2.h"

namespace engine {
class App;

class Node;
}  // namespace engine

namespace quill::taps {

// The centre of the node's rectangle in world units.
engine::Vec2 Centre(const engine::Node& node);
// Active, on screen, and the topmost thing under its centre is the node or
// inside it (no popup or mask covers it).
bool Reachable(engine::App& app, const engine::Node& node);
// Presses and releases at the node's centre; false when it is not Reachable.
bool Tap(engine::App& app, const engine::Node& node);
// Presses and releases at a world point where no control takes the press
// (an empty spot of the screen); false when one would.
bool TapEmpty(engine::App& app, engine::Vec2 at);
// The first active descendant of that name (depth first), or nullptr.
engine::Node* FindActive(const engine::Node& root, const std::string& name);

}  // namespace quill::taps
