#pragma once
// The offer of the practice round, the first step of the lobby's popup chain
// for a new account. Either answer is remembered on this device, so the offer
// is made once; a finished practice round is remembered by the server.
#include <functional>

#include "game/ui/TarnPopup.h"

namespace engine {
class Templates;
}

namespace quill {

class TutorialPopup : public TarnPopup {
  public:
    static constexpr const char* TERM_TITLE = "Tutorial_Title";
    static constexpr const char* TERM_TEXT = "Tutorial_Text";
    static constexpr const char* TERM_CONTINUE = "Tutorial_Continue";

    engine::Node* anim = nullptr;          // the animated panel
    std::function<void()> onSkipCallback;  // the lobby's chain goes on

    void Start() override;
    // Accept: straight to the practice round's card selection, no fade.
    void OnClickContinue();
    // Decline (close button and back key).
    void Close() override;
    void OnBackButtonPressed() override { Close(); }

  private:
    bool _closing = false;
    bool _answered = false;
};

// The popup's template, PrefabPool::POPUP_TUTORIAL.
void RegisterTutorialTemplates(engine::Templates& templates);

}  // namespace quill
