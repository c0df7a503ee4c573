#pragma once
// "POPUP_UNLOCK_THEME": the classic room the new level has just opened, with
// the platform's room-unlock achievements. Play switches to that room;
// closing (button or back key) keeps the room just played. Either way card
// selection follows.
#include <optional>

#include "common/records/ThemeModel.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class UnlockThemePopup : public TarnPopup {
  public:
    engine::Node* imgThumbnail = nullptr;
    engine::Node* txtThemeName = nullptr;
    std::optional<ThemeModel> theme;  // empty until SetTheme

    void SetTheme(const ThemeModel& room);
    void Start() override;
    void OnClickPlay();
    // Fades to card selection, then closes through the popup base.
    void Close() override;
    void OnBackButtonPressed() override { Close(); }
};

}  // namespace quill
