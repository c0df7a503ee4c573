#pragma once
// The top bar's layout on the 1136 x 640 reference screen (the art of
// assets/art/round: bar, avatar ring, level star, experience groove, four
// balance pills) and its earn and spend animation states.
namespace engine {
class Node;
class Templates;
}  // namespace engine

namespace quill {

class UserDisplay;

// Builds the bar under root (root is placed along the top edge) and returns
// its component with every field wired.
UserDisplay* BuildUserDisplay(engine::Node& root);
// Registers the "USER_DISPLAY" template.
void RegisterUserDisplayTemplate(engine::Templates& templates);

}  // namespace quill
