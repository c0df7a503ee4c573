#pragma once
// The layouts of the settings popup (POPUP_SETTING) and the system popups
// (POPUP_QUIT, POPUP_UPDATE, POPUP_INTERNET, POPUP_RATE_US, POPUP_LIKE_PAGE,
// POPUP_LEAVE_GAME and the seasonal POPUP_HALLOWEEN), from the art in
// assets/art/settings and the shared popup frame.
namespace engine {
class Templates;
}

namespace quill {

void RegisterSettingsTemplates(engine::Templates& templates);

}  // namespace quill
