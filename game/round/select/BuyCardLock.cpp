/*
 * Shows or hides the lock over a card button and, when locking, blocks its presses and greys its
 * pictures and outline.
 */
#include "game/round/select/BuyCardLock.h"

#include "engine/node/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace quill {

void BuyCardLock::SetLock(bool isLocked) {
    _isLocked = isLocked;
    if (imgLock) imgLock->SetActive(isLocked);
    // Unlocking ends here, having changed only the flag and imgLock.
    if (!isLocked) return;
    if (button) {
        if (auto* b = button->GetComponent<engine::Button>()) b->SetInteractable(false);
        for (engine::Graphic* g : button->GetComponentsInChildren<engine::Graphic>(true))
            g->grayscale = true;
    }
    if (outline) {
        if (auto* o = outline->GetComponent<engine::Outline>()) {
            o->effectColor = {LOCKED_GREY, LOCKED_GREY, LOCKED_GREY, 1};
        }
    }
}

}  // namespace quill
