#pragma once
// Base of every popup. A popup is made from its named template under a parent
// (normally the scene's popup layer), joins the stack of open popups on its
// first frame, and leaves it when closed or destroyed with its scene.
//
// Close() runs onClose exactly once, while the popup still exists but is no
// longer on the stack, then hides and destroys it. A popup destroyed without
// Close (its scene unloads) never runs onClose.
#include <functional>
#include <string>
#include <vector>

#include "engine/node/Component.h"
#include "engine/node/Node.h"
#include "engine/node/World.h"
#include "game/ui/Analytics.h"
#include "game/ui/TypeName.h"

namespace quill {

class TarnPopup : public engine::Component {
  public:
    // Open popups in the order they started; the last one is on top.
    static inline std::vector<TarnPopup*> listPopup;

    std::function<void()> onClose;

    // Makes a T from the template under parent. nullptr (and nothing left
    // behind) when the template is unknown or carries no T.
    template <class T>
    static T* Create(const std::string& templateName, engine::Node& parent);

    static int GetPopupCount() { return static_cast<int>(listPopup.size()); }
    // Sends the back key to the top popup; nothing without one.
    static void BackButtonPressed();

    ~TarnPopup() override { Leave(); }

    bool IsClosed() const { return _isClosed; }

    // First-frame step: fill the parent and join the stack. Popups that
    // extend it run this first.
    void Start() override;
    // Destruction step: leave the stack without onClose.
    void OnDestroy() override;
    virtual void Close();
    // What the back key does while this popup is on top.
    virtual void OnBackButtonPressed() = 0;

  private:
    static engine::Node* Instantiate(const std::string& templateName, engine::Node& parent);
    void Leave();

    bool _isClosed = false;
};

template <class T>
T* TarnPopup::Create(const std::string& templateName, engine::Node& parent) {
    engine::Node* node = Instantiate(templateName, parent);
    if (!node) return nullptr;
    T* popup = node->GetComponent<T>();
    if (!popup) {
        node->SetActive(false);
        node->Destroy();
        return nullptr;
    }
    Analytics::LogEvent("ShowPopup_" + TypeName<T>());
    return popup;
}

}  // namespace quill
