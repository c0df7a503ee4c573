/*
 * Looks the button up once in Start and plays the effect through the world's SFXManager; without a
 * world a click stays silent.
 */
#include "game/audio/ButtonClickSound.h"

#include "engine/ui/Button.h"
#include "game/audio/SFXManager.h"

namespace quill {

void ButtonClickSound::Start() {
    button = GetComponent<engine::Button>();
}

void ButtonClickSound::OnPointerClick(engine::PointerEventData&) {
    if (button && !button->IsInteractable()) return;
    engine::World* world = GetWorld();
    if (!world) return;
    SFXManager::Instance(*world).PlayButtonEffect();
}

}  // namespace quill
