#pragma once
// The player's achievements and best leaderboard scores as the games service
// keeps them on this device (the desktop has no screens of the service's
// own), one row each, named after their rooms where they have one.
#include <string>

#include "game/ui/TarnPopup.h"

namespace engine {
class Templates;
}

namespace quill {

class AchievementsPopup : public TarnPopup {
  public:
    static constexpr const char* TEMPLATE_NAME = "POPUP_ACHIEVEMENTS";

    engine::Node* anim = nullptr;
    engine::Node* list = nullptr;
    engine::Node* txtEmpty = nullptr;

    void Start() override;
    void OnClickClose();
    void OnBackButtonPressed() override { OnClickClose(); }
    int RowCount() const;

    // "Played Ski", "Opened Ski", or the id itself.
    static std::string AchievementName(const std::string& id);

  private:
    bool _closing = false;
};

void RegisterAchievementsTemplate(engine::Templates& templates);
AchievementsPopup* OpenAchievementsPopup(engine::Node& parent);

}  // namespace quill
