#pragma once
// "POPUP_UNLOCK_THEME": the classic room the new level has just opened, with
// the platform's room-unlock achievements. Play switches to that room;
// closing (button or back key) keeps the room just played. Either way card
// selection follows, after the next room the same level-up opened, if any.
#include <optional>
#include <vector>

#include "common/records/ThemeModel.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class UnlockThemePopup : public TarnPopup {
  public:
    engine::Node* imgThumbnail = nullptr;
    engine::Node* txtThemeName = nullptr;
    std::optional<ThemeModel> theme;  // empty until SetTheme
    // Rooms the same level-up opened after this one: closing shows the next.
    std::vector<ThemeModel> queued;

    void SetTheme(const ThemeModel& room);
    void Start() override;
    void OnClickPlay();
    // Fades to card selection, then closes through the popup base.
    void Close() override;
    void OnBackButtonPressed() override { Close(); }
};

}  // namespace quill
