#pragma once
// "POPUP_COLLECTION": one classic room's 16 collection pieces (owned ones in
// colour, missing ones as silhouettes) with the count, arrows to the rooms
// before and after it, and a play button that takes the player to that
// room's card selection once the room is open.
#include <array>

#include "common/records/ThemeModel.h"
#include "game/ui/TarnPopup.h"

namespace quill {

class CollectionPopup : public TarnPopup {
  public:
    static constexpr int PIECES = 16;
    // Outline of the play button: open rooms blue, locked ones grey.
    static constexpr engine::Color OUTLINE_OPEN{0.2f, 0.40392157f, 0.74509805f, 1};
    static constexpr engine::Color OUTLINE_LOCKED{0.33333334f, 0.33333334f, 0.33333334f, 1};

    engine::Node* rtPopup = nullptr;
    std::array<engine::Node*, PIECES> imgItems{};
    engine::Node* txtThemeName = nullptr;
    engine::Node* txtItemCount = nullptr;
    engine::Node* grayPlay = nullptr;     // the play button's picture, greyed for locked rooms
    engine::Node* outlinePlay = nullptr;  // node with the play button's outline
    int themeId = 0;

    static constexpr const char* POPUP_COLLECTION = "POPUP_COLLECTION";

    // Opens the popup under parent showing the classic room with that id
    // (the lobby's room cards and the profile's tiles); nullptr without the
    // template.
    static CollectionPopup* Open(engine::Node& parent, int themeId);

    // Grows the panel in.
    void Start() override;
    // A room the collection does not hold is ignored (the popup keeps what it showed).
    void SetTheme(const ThemeModel& theme);
    void ShowPastTheme();
    void ShowNextTheme();
    void PlayTheme();
    void OnBackButtonPressed() override { Close(); }

    // "{0}/16" with the room's owned pieces.
    static std::string CountText(int owned);

  private:
    // Position of the shown room in normalThemes; -1 when absent.
    int CurrentIndex() const;
};

}  // namespace quill
