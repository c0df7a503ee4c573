#pragma once
// The layouts of the social popup (POPUP_SOCIAL), its cells (SOCIAL_CELL) and
// the be-social popup (POPUP_BE_SOCIAL), from the art in assets/art/social,
// and the opener the lobby reaches through its host.
#include <functional>

namespace engine {
class Node;
class Templates;
}  // namespace engine

namespace quill {

void RegisterSocialTemplates(engine::Templates& templates);
// The social popup under parent; done runs once when it closes. False
// without the template.
bool OpenSocialPopup(engine::Node& parent, std::function<void()> done);
bool OpenInvitePopup(engine::Node& parent, std::function<void()> done);

}  // namespace quill
