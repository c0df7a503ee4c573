#pragma once
// The layouts of the profile popup (POPUP_USER_SUMMARY) and its avatar cells
// (AVATAR_SELECTOR).
namespace engine {
class Node;
class Templates;
}  // namespace engine

namespace quill {

class UserSummaryPopup;

void RegisterProfileTemplates(engine::Templates& templates);
// The popup under parent; nullptr without its template.
UserSummaryPopup* OpenUserSummaryPopup(engine::Node& parent);

}  // namespace quill
