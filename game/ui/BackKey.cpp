/*
 * Polls the current app's input each frame and turns a released back key into one Press; without
 * an app nothing happens.
 */
#include "game/ui/BackKey.h"

#include "engine/app/App.h"
#include "game/ui/TarnPopup.h"

namespace quill {

void BackKey::Update(double) {
    engine::App* app = engine::App::Current();
    if (app && app->GetInput().BackKeyReleased()) Press();
}

void BackKey::Press() {
    if (TarnPopup::GetPopupCount() > 0) {
        TarnPopup::BackButtonPressed();
        return;
    }
    if (onBackWithoutPopup) onBackWithoutPopup();
}

}  // namespace quill
