#pragma once
// The desktop's share sheet: the shared link has gone to the clipboard, and
// the player may mail it through the desktop's mail program. Stands where a
// phone's own share sheet would, over everything like the store's sheet.
#include <string>

#include "game/ui/TarnPopup.h"

namespace engine {
class Templates;
}

namespace quill {
namespace platform {
class DeviceShare;
}

class ShareSheet : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE_NAME = "POPUP_SHARE_SHEET";

    engine::Node* rtPopup = nullptr;
    engine::Node* txtCopied = nullptr;
    engine::Node* txtLink = nullptr;

    // Opens the sheet for shared text; one at a time (a second share shows
    // its text on the open one). Null without a running app.
    static ShareSheet* Show(const std::string& text, bool copied);

    void Start() override;
    // The mail program with the text as the body; the sheet closes.
    void OnClickMail();
    void OnClickDone() { CloseSheet(); }
    void OnBackButtonPressed() override { CloseSheet(); }

    const std::string& Text() const { return _text; }
    void SetText(const std::string& text, bool copied);
    // Where mail goes; the invite popup's device unless a test sets one.
    static inline platform::DeviceShare* device = nullptr;

  private:
    void CloseSheet();
    std::string _text;
    bool _closing = false;
};

void RegisterShareSheetTemplate(engine::Templates& templates);

}  // namespace quill
