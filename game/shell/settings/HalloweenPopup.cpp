/*
 * Shows a seasonal offer, in a Korean picture where the device language asks for it, and leads to
 * card selection for its room.
 */
#include "game/shell/settings/HalloweenPopup.h"

#include "common/records/Define.h"
#include "engine/app/App.h"
#include "engine/device/DeviceInfo.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/shell/SceneFlow.h"
#include "game/ui/PopupParts.h"

namespace quill {

void HalloweenPopup::Start() {
    TarnPopup::Start();
    engine::App* app = engine::App::Current();
    // The picture is swapped before the opening animation, so the other one never appears.
    if (app && app->Device().Facts().language == "ko" && !spKorean.empty())
        parts::SetPicture(imgPopup, spKorean);
    parts::PlayOpen(imgPopup);
}

void HalloweenPopup::OnClickPlay() {
    GameData& data = GameData::Instance();
    for (const ThemeModel& theme : data.normalThemes) {
        if (theme.id != THEME_ID) continue;
        // Card selection works on the current theme, so it is set before the fade. When no normal
        // theme has the id, nothing happens and the popup stays open.
        data.currentTheme = theme;
        SceneFlow::FadeScene(Define::SCENE_CARD_SELECT);
        return;
    }
}

void HalloweenPopup::OnClickClose() {
    if (Indicator* indicator = Indicator::Instance()) indicator->Hide();
    Close();
}

}  // namespace quill
